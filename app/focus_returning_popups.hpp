#pragma once

#include "core/popups.hpp"

#include <QPointer>
#include <QWidget>

namespace app {

// Forwards every popup, then activates the main window again and gives the keyboard focus back
// to the widget that had it. Without a window manager nobody else does: once a popup closes
// the keys go nowhere, and a keyboard-only user is stuck.
class FocusReturningPopups : public core::Popups {
public:
    FocusReturningPopups(core::Popups& popups, QWidget& window)
        : popups_(popups), window_(&window) {}

    void message(std::string_view text, core::PopupLook look) override;
    std::optional<std::string> prompt(std::string_view text) override;
    std::optional<std::string> chooseFolder(std::string_view text, std::string_view start,
                                            core::PopupLook look) override;
    std::string yesNo(std::string_view text) override;
    std::optional<midi::CommandRow> editRow(std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill) override;

private:
    class FocusReturn;

    core::Popups& popups_;
    QPointer<QWidget> window_;
};

} // namespace app
