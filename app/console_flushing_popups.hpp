#pragma once

#include "ui/popups.hpp"

#include <ostream>

namespace app {

// Forwards every popup after writing out the console's pending lines, so that whoever answers
// a popup can read on the console what led to it. Without this a console that is a file or a
// pipe holds the lines until the handler has ended.
class ConsoleFlushingPopups : public ui::Popups {
public:
    ConsoleFlushingPopups(ui::Popups& popups, std::ostream& console)
        : popups_(popups), console_(console) {}

    void message(std::string_view text, ui::PopupLook look) override;
    std::optional<std::string> prompt(std::string_view text) override;
    std::optional<std::string> chooseFolder(std::string_view text, std::string_view start,
                                            ui::PopupLook look) override;
    std::string yesNo(std::string_view text) override;
    std::optional<midi::CommandRow> editRow(std::string_view title, int cmd,
                                            const ui::RowEditorPrefill& prefill) override;

private:
    ui::Popups& popups_;
    std::ostream& console_;
};

} // namespace app
