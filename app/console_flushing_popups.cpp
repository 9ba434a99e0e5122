/*
 * Empties the console's buffer before handing a popup call on to the wrapped popups, and returns
 * their answer unchanged. The flush has to come first, since the wrapped call returns only once
 * the popup is answered, and until then the pending lines would stay unseen.
 */
#include "app/console_flushing_popups.hpp"

namespace app {

void ConsoleFlushingPopups::message(std::string_view text, core::PopupLook look) {
    console_.flush();
    popups_.message(text, look);
}

std::optional<std::string> ConsoleFlushingPopups::prompt(std::string_view text) {
    console_.flush();
    return popups_.prompt(text);
}

std::optional<std::string> ConsoleFlushingPopups::chooseFolder(std::string_view text,
                                                               std::string_view start,
                                                               core::PopupLook look) {
    console_.flush();
    return popups_.chooseFolder(text, start, look);
}

std::string ConsoleFlushingPopups::yesNo(std::string_view text) {
    console_.flush();
    return popups_.yesNo(text);
}

std::optional<midi::CommandRow>
ConsoleFlushingPopups::editRow(std::string_view title, int cmd,
                               const core::RowEditorPrefill& prefill) {
    console_.flush();
    return popups_.editRow(title, cmd, prefill);
}

} // namespace app
