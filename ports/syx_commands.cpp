#include "ports/syx_commands.hpp"

#include "core/durable_files.hpp"
#include "core/files.hpp"
#include "core/input_queue.hpp"
#include "core/paths.hpp"
#include "core/typed_names.hpp"
#include "midi/sysex.hpp"
#include "ports/sending.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace ports {

namespace {

constexpr std::string_view PROPOSED_NAME = "dump";
constexpr std::string_view SYX_FILTER = "SYX files (*.syx)";

// "1 received system exclusive message", "2 received system exclusive messages".
std::string receivedMessages(std::size_t count) {
    return std::to_string(count) + " received system exclusive message" + (count == 1 ? "" : "s");
}

// Whether path holds an empty file, as the one made to reserve a name stays until the dump is
// written into it.
bool holdsEmptyFile(const core::PathText& path) {
    const std::filesystem::path at = core::pathFromText(path);
    std::error_code code;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(at, code))) {
        return false;
    }
    const auto size = std::filesystem::file_size(at, code);
    return !code && size == 0;
}

// The empty file that holds a dump's name while the instrument plays, made by an exclusive create
// and so ours: removed again, unless the dump went into it, as long as it is still empty (what
// another program put there meanwhile stays).
class ReservedName {
public:
    explicit ReservedName(core::PathText path) : path_(std::move(path)) {}
    ~ReservedName() { release(); }
    ReservedName(ReservedName&& other) noexcept
        : path_(std::move(other.path_)), held_(std::exchange(other.held_, false)) {}
    ReservedName& operator=(ReservedName&& other) noexcept {
        if (this != &other) {
            release();
            path_ = std::move(other.path_);
            held_ = std::exchange(other.held_, false);
        }
        return *this;
    }
    ReservedName(const ReservedName&) = delete;
    ReservedName& operator=(const ReservedName&) = delete;

    void keep() { held_ = false; }
    void release() {
        if (std::exchange(held_, false) && holdsEmptyFile(path_)) {
            core::removeEntry(core::pathFromText(path_));
        }
    }

private:
    core::PathText path_;
    bool held_ = true;
};

// Takes the dump's name before anything is played: a name the card cannot hold (too long, a
// character FAT refuses) or one taken is refused while nothing is lost.
std::optional<ReservedName> reserveName(core::Context& context, const core::PathText& path) {
    if (const auto error = core::writeNewFile(path, {})) {
        context.popups.message(core::nameTaken(path) ? path + " already exists." : error->text());
        return std::nullopt;
    }
    return ReservedName(path);
}

// Where a dump goes: its path, and the tree's key of its folder with its name, for the tree to
// select it.
struct Destination {
    core::PathText path;
    core::TreeKey folder;
    std::string name;
};

// What a receive took in by the time it ended.
struct Received {
    std::vector<std::uint8_t> bytes; // the complete messages back to back
    std::size_t messages = 0;
    std::size_t cut_short = 0;
    std::size_t lost = 0;
    std::size_t unfinished_bytes = 0; // of a message still arriving when it ended
    std::optional<std::string> failure;

    void add(core::InputBatch batch) {
        bytes.insert(bytes.end(), batch.bytes.begin(), batch.bytes.end());
        messages += batch.messages;
        cut_short += batch.left_out;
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
// are returned) or Cancel; a port that cannot open or that stops says why in a popup. The
// complete messages received before a port stopped are returned when the person wants them saved.
std::optional<Received> listenForDump(core::Context& context, const core::PathText& path) {
    core::MidiSession& midi = context.state.midi;
    auto listening = listenToChosenInput<core::SysexMessages>(context, midi.receive_room);
    if (!listening) {
        return std::nullopt;
    }
    const auto& queue = listening->queue;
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
    listening->input.reset();
    received.add(queue->take());
    received.unfinished_bytes = queue->unfinishedBytes();
    if (received.failure) {
        context.popups.message(*received.failure);
        if (received.messages == 0 ||
            context.popups.yesNo("Save the " + receivedMessages(received.messages) + "?") !=
                "Yes") {
            return std::nullopt;
        }
    } else if (!done) {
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

// Another place for a dump its place did not take, asked until one is taken; nothing once the
// person discards the dump.
std::optional<std::pair<Destination, ReservedName>>
askForAnotherPlace(core::Context& context, const core::PathText& proposed, std::size_t messages) {
    core::PathText last = proposed;
    for (;;) {
        const auto chosen =
            context.popups.chooseFileToSave("Save the received SYX file", last, SYX_FILTER);
        if (!chosen) {
            if (context.popups.yesNo("Discard the " + receivedMessages(messages) + "?") == "Yes") {
                return std::nullopt;
            }
            continue;
        }
        // The folder as the system parts it, so that a drive's root keys as the tree keys it.
        const std::filesystem::path at = core::pathFromText(*chosen);
        Destination destination{core::PathText(*chosen),
                                core::TreeKey(core::textFromPath(at.parent_path())),
                                core::textFromPath(at.filename())};
        if (!core::isSysexDumpName(destination.name)) {
            destination.name += core::SYSEX_DUMP_EXTENSION;
            destination.path = core::PathText(*chosen + std::string(core::SYSEX_DUMP_EXTENSION));
        }
        last = destination.path;
        if (auto reserved = reserveName(context, destination.path)) {
            return std::pair{std::move(destination), std::move(*reserved)};
        }
    }
}

// Writes the dump into its reserved name. Where that fails the bytes stay here, and another place
// is asked for until one takes them or the person discards them: where it was written, if it was.
std::optional<Destination> saveDump(core::Context& context, Destination destination,
                                    ReservedName reserved, const Received& received) {
    for (;;) {
        // Never over what another program put in the reserved file meanwhile.
        const bool taken = !holdsEmptyFile(destination.path) && core::nameTaken(destination.path);
        const auto error =
            taken ? std::nullopt : core::replaceFile(destination.path, received.bytes);
        if (!taken && !error) {
            reserved.keep();
            return destination;
        }
        reserved.release();
        context.popups.message(taken ? destination.path + " already exists." : error->text());
        auto place = askForAnotherPlace(context, destination.path, received.messages);
        if (!place) {
            return std::nullopt;
        }
        destination = std::move(place->first);
        reserved = std::move(place->second);
        context.console << "Save SYX file " << destination.path << '\n';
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
    const auto typed = context.popups.prompt(
        "Name for new SYX file in " + std::string(core::baseName(folder)), PROPOSED_NAME);
    if (!typed) {
        return;
    }
    const auto name = core::acceptName(context.popups, *typed, core::NameFor::SysexDump);
    if (!name) {
        return;
    }
    const core::PathText path = core::joinPath(folder, *name);
    std::optional<ReservedName> reserved = reserveName(context, path);
    if (!reserved) {
        return;
    }
    const std::optional<Received> received = listenForDump(context, path);
    if (!received) {
        return;
    }
    reportReceived(context, *received);
    if (received->messages == 0) {
        reserved->release();
        context.popups.message("No system exclusive message was received: nothing was written");
        return;
    }
    const auto written =
        saveDump(context, Destination{path, folder, *name}, std::move(*reserved), *received);
    if (!written) {
        return;
    }
    // The dump was written, so a folder the rebuild cannot list is no popup.
    for (const auto& error : core::reloadTree(context)) {
        context.console << error.text() << '\n';
    }
    core::selectNewFile(context, core::childKey(written->folder, written->name));
}

} // namespace ports
