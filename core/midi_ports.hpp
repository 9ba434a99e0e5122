#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A MIDI port that could not be listed, opened or written; what() is the system's message.
class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A MIDI cable carries 31,250 bits a second, ten bits to a byte.
inline constexpr std::chrono::microseconds CABLE_TIME_PER_BYTE{320};

// The pace of a send and how long it waits for an output that takes nothing. The editor keeps
// these; tests make them short, so that they wait for no cable and no stall.
struct SendTimings {
    // Messages leave no faster on average than a cable carries their bytes, for a port that
    // passes them on to one.
    std::chrono::microseconds per_byte = CABLE_TIME_PER_BYTE;
    // A message the output has not taken for this long ends the send: RtMidi's JACK output waits
    // for room forever once the server stops answering. Only a send call counts: a thread the
    // system has not yet run, on a busy machine, is not an output that stopped answering.
    std::chrono::milliseconds stall_limit = std::chrono::seconds(2);
    // After each message of a system exclusive dump: an instrument stores what one message
    // brought before it reads the next.
    std::chrono::milliseconds sysex_pause{100};
};

// An open output port.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // Sends one complete message. It may wait while the system has no room for it, forever if
    // the system has died; throws PortError when the system refuses it.
    virtual void send(std::span<const std::uint8_t> message) = 0;
};

// Where an open input delivers, on the MIDI system's own thread.
struct InputReceiver {
    std::function<void(std::span<const std::uint8_t> message)> message; // one complete message
    std::function<void(std::string_view reason)> failed;                // the port stopped
};

// An open input port: it delivers to its receiver until it is destroyed, and not after.
class MidiInput {
public:
    virtual ~MidiInput() = default;
};

// The MIDI systems of this machine. Nothing is asked of them before a command needs a port.
class MidiPorts {
public:
    virtual ~MidiPorts() = default;

    // The ports of every system that can start here, each named with its system's name, as
    // "Synth:in 1 (ALSA)"; a system that cannot start is left out without a word.
    virtual std::vector<std::string> outputNames() = 0;
    virtual std::vector<std::string> inputNames() = 0;
    // Opens a port by the name listed; throws PortError when it cannot (gone, refused).
    virtual std::unique_ptr<MidiOutput> openOutput(const std::string& name) = 0;
    // Inputs receive system exclusive messages too, so that they can be counted.
    virtual std::unique_ptr<MidiInput> openInput(const std::string& name,
                                                 InputReceiver receiver) = 0;
};

} // namespace core
