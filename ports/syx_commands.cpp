#include "ports/syx_commands.hpp"

#include "core/files.hpp"
#include "midi/sysex.hpp"
#include "ports/sending.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ports {

void sendSyxFile(core::Context& context, const core::Event& /*event*/) {
    const core::EditorState& state = context.state;
    if (!core::isFileSelected(state) || !core::isSysexDumpName(state.selected_path)) {
        context.popups.message("You must first select a .syx file.");
        return;
    }
    const core::TreeKey path = state.selected_path;
    if (!chosenOutput(context)) {
        return;
    }
    auto content = core::readWholeFile(path);
    if (const auto* error = std::get_if<core::FileError>(&content)) {
        context.popups.message(error->text());
        return;
    }
    midi::SysexDump dump = midi::splitSysex(std::get<core::FileBytes>(content));
    if (dump.messages.empty()) {
        context.popups.message("No system exclusive message in " + path);
        return;
    }
    context.console << "Send SYX file " << path << '\n';
    const std::vector<std::size_t> ends = dump.messages.ends;
    const std::string text =
        "Sending " + std::to_string(ends.size()) +
        (ends.size() == 1 ? " system exclusive message" : " system exclusive messages") + " to " +
        state.midi.chosen.output;
    const SendOutcome outcome =
        sendMessages(context, std::move(dump.messages), text, state.midi.send_timings.sysex_pause);
    context.console << "Sent: " << outcome.sent << " system exclusive messages, "
                    << (outcome.sent == 0 ? 0 : ends[outcome.sent - 1]) << " bytes\n";
    if (dump.left_out > 0) {
        context.console << "Left out: " << dump.left_out
                        << " bytes outside system exclusive messages\n";
    }
    if (outcome.popup) {
        context.popups.message(*outcome.popup);
    }
}

} // namespace ports
