#include "ports/syx_commands.hpp"

#include "core/durable_files.hpp"
#include "core/files.hpp"
#include "core/paths.hpp"
#include "core/sysex_queue.hpp"
#include "midi/sysex.hpp"
#include "ports/sending.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ports {

namespace {

constexpr std::string_view SYX_EXTENSION = ".syx";
constexpr std::string_view PROPOSED_NAME = "dump";

// What a receive took in by the time it ended.
struct Received {
    std::vector<std::uint8_t> bytes; // the complete messages back to back
    std::size_t messages = 0;
    std::size_t cut_short = 0;
    std::size_t lost = 0;
    std::size_t unfinished_bytes = 0; // of a message still arriving when it ended
    std::optional<std::string> failure;

    void add(core::SysexBatch batch) {
        bytes.insert(bytes.end(), batch.bytes.begin(), batch.bytes.end());
        messages += batch.messages;
        cut_short += batch.cut_short;
        lost += batch.lost;
        if (batch.failure) {
            failure = std::move(batch.failure);
        }
    }
    std::string text() const {
        return "Received: " + std::to_string(messages) + " system exclusive messages, " +
               std::to_string(bytes.size()) + " bytes";
    }
};

// Listens to the chosen input while the dialog counts what arrives, until Done (the messages
// are returned) or Cancel; a port that cannot open or that stops says why in a popup.
std::optional<Received> listenForDump(core::Context& context, const core::PathText& path) {
    core::MidiSession& midi = context.state.midi;
    auto queue = std::make_shared<core::SysexQueue>(midi.receive_room);
    // On the input's thread, JACK's real-time one included: no lock, no allocation, no wake.
    core::InputReceiver receiver{
        [queue](std::span<const std::uint8_t> message) { queue->push(message); },
        [queue](std::string_view reason) { queue->fail(reason); }};
    std::unique_ptr<core::MidiInput> input;
    try {
        input = context.ports->openInput(midi.chosen.input, std::move(receiver));
    } catch (const core::PortError& error) {
        context.popups.message(error.what());
        return std::nullopt;
    }
    context.console << "Receive SYX file " << path << '\n';
    Received received;
    // Asked by the dialog a few dozen times a second: takes in what arrived, and says so.
    const auto status = [&]() -> std::optional<std::string> {
        received.add(queue->take());
        if (received.failure) {
            return std::nullopt;
        }
        return received.text();
    };
    const std::string text =
        "Receiving system exclusive messages from " + midi.chosen.input + "\ninto " + path;
    const bool done = context.popups.waitUntilDone(text, status);
    // Closed first: nothing arrives after this, so the last batch is the last one.
    input.reset();
    received.add(queue->take());
    received.unfinished_bytes = queue->unfinishedBytes();
    if (received.failure) {
        context.popups.message(*received.failure);
        return std::nullopt;
    }
    if (!done) {
        return std::nullopt;
    }
    return received;
}

void reportReceived(core::Context& context, const Received& received) {
    context.console << received.text() << '\n';
    if (received.unfinished_bytes > 0) {
        context.console << "Left out: an unfinished system exclusive message, "
                        << received.unfinished_bytes << " bytes\n";
    }
    if (received.cut_short > 0) {
        context.console << "Left out: " << received.cut_short
                        << " system exclusive messages cut short by another message\n";
    }
    if (received.lost > 0) {
        context.console << "Lost: " << received.lost
                        << " system exclusive messages: the receive could not keep up\n";
    }
}

} // namespace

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

void receiveSyxFile(core::Context& context, const core::Event& /*event*/) {
    if (context.state.midi.chosen.input.empty() || context.ports == nullptr) {
        context.popups.message(NO_INPUT);
        return;
    }
    const core::TreeKey folder = core::folderOfSelection(context.state);
    auto name = context.popups.prompt(
        "Name for new SYX file in " + std::string(core::baseName(folder)), PROPOSED_NAME);
    if (!name) {
        return;
    }
    if (name->empty() || !core::isPlainName(*name)) {
        context.popups.message("Not a valid name: " + *name);
        return;
    }
    if (!core::isSysexDumpName(*name)) {
        *name += SYX_EXTENSION;
    }
    const core::PathText path = core::joinPath(folder, *name);
    if (core::nameTaken(path)) {
        context.popups.message(path + " already exists.");
        return;
    }
    const std::optional<Received> received = listenForDump(context, path);
    if (!received) {
        return;
    }
    reportReceived(context, *received);
    if (received->messages == 0) {
        context.popups.message("No system exclusive message was received: nothing was written");
        return;
    }
    if (const auto error = core::writeNewFile(path, received->bytes)) {
        context.popups.message(error->text());
        return;
    }
    // The dump was written, so a folder the rebuild cannot list is no popup.
    for (const auto& error : core::reloadTree(context)) {
        context.console << error.text() << '\n';
    }
    core::selectNewFile(context, core::childKey(folder, *name));
}

} // namespace ports
