#pragma once

#include "core/input_queue.hpp"
#include "core/state.hpp"
#include "midi/writer.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// What the port commands share: the chosen ports, and a send on a thread of its own.
namespace ports {

inline constexpr std::string_view NO_OUTPUT =
    "No MIDI output port is chosen: choose one in MIDI Ports...";
inline constexpr std::string_view NO_INPUT =
    "No MIDI input port is chosen: choose one in MIDI Ports...";

// The chosen output, opened the first time a send needs it; nothing, after a popup that says
// why, when there is none.
std::shared_ptr<core::MidiOutput> chosenOutput(core::Context& context);

// An open input and the queue it delivers into.
template <class Kept> struct Listening {
    std::unique_ptr<core::MidiInput> input;
    std::shared_ptr<core::InputQueue<Kept>> queue; // shared with the input's thread
};

// The chosen input opened into a new queue of room bytes; nothing, after a popup that says why,
// when it cannot open.
template <class Kept>
std::optional<Listening<Kept>> listenToChosenInput(core::Context& context, std::size_t room) {
    auto queue = std::make_shared<core::InputQueue<Kept>>(room);
    // On the input's thread, JACK's real-time one included: no lock, no allocation, no wake.
    core::InputReceiver receiver{
        [queue](std::span<const std::uint8_t> message) { queue->push(message); },
        [queue](std::string_view reason) { queue->fail(reason); }};
    try {
        auto input = context.ports->openInput(context.state.midi.chosen.input, std::move(receiver));
        return Listening<Kept>{std::move(input), std::move(queue)};
    } catch (const core::PortError& error) {
        context.popups.message(error.what());
        return std::nullopt;
    }
}

struct SendOutcome {
    std::size_t sent = 0;             // the messages the output took
    std::optional<std::string> popup; // why the send ended early, when it did not end by Cancel
};

// Sends the messages to the chosen output, with a pause after each but the last, on a thread of
// their own while the window waits, painted, with text and Cancel once it takes a while. A send
// that failed, or stopped answering, says why in the outcome for the caller to show; the output
// is opened again next time, since a thread may still be inside it.
SendOutcome sendMessages(core::Context& context, midi::EncodedMessages messages,
                         std::string_view text, std::chrono::microseconds pause = {});

} // namespace ports
