#pragma once

#include "core/popups.hpp"

#include <ostream>

namespace app {

// Forwards every popup after writing out the console's pending lines, so that whoever answers
// a popup can read on the console what led to it. Without this a console that is a file or a
// pipe holds the lines until the handler has ended.
class ConsoleFlushingPopups : public core::Popups {
public:
    ConsoleFlushingPopups(core::Popups& popups, std::ostream& console)
        : popups_(popups), console_(console) {}

    void message(std::string_view text, core::PopupLook look) override;
    std::optional<std::string> prompt(std::string_view text) override;
    std::optional<std::string> chooseFolder(std::string_view text, std::string_view start,
                                            core::PopupLook look) override;
    std::string yesNo(std::string_view text) override;
    std::optional<midi::CommandRow> editRow(std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill) override;

private:
    core::Popups& popups_;
    std::ostream& console_;
};

} // namespace app
