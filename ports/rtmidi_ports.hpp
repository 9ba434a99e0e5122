#pragma once

#include "core/midi_ports.hpp"

#include <memory>

namespace ports {

// The MIDI ports of every system RtMidi was built with that can start here (ALSA, JACK),
// each port named with its system's name, as "system:midi_playback_1 (JACK)". Nothing is
// asked of a system before a method needs it, and every call asks again, so a port or a
// server that came or went since is seen. Errors come back as core::PortError, never printed.
class ClosingThreads;

class RtMidiPorts : public core::MidiPorts {
public:
    RtMidiPorts();
    // Waits, within a time limit, for the ports closed off the window's thread to be closed.
    ~RtMidiPorts() override;
    RtMidiPorts(const RtMidiPorts&) = delete;
    RtMidiPorts& operator=(const RtMidiPorts&) = delete;

    std::vector<std::string> outputNames() override;
    std::vector<std::string> inputNames() override;
    std::unique_ptr<core::MidiOutput> openOutput(const std::string& name) override;
    std::unique_ptr<core::MidiInput> openInput(const std::string& name,
                                               core::InputReceiver receiver) override;

private:
    std::shared_ptr<ClosingThreads> closing_; // shared with the ports it opened
};

} // namespace ports
