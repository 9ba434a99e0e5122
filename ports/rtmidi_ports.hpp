#pragma once

#include "core/midi_ports.hpp"

namespace ports {

// The MIDI ports of every system RtMidi was built with that can start here (ALSA, JACK),
// each port named with its system's name, as "system:midi_playback_1 (JACK)". Nothing is
// asked of a system before a method needs it, and every call asks again, so a port or a
// server that came or went since is seen. Errors come back as core::PortError, never printed.
class RtMidiPorts : public core::MidiPorts {
public:
    std::vector<std::string> outputNames() override;
    std::vector<std::string> inputNames() override;
    std::unique_ptr<core::MidiOutput> openOutput(const std::string& name) override;
    std::unique_ptr<core::MidiInput> openInput(const std::string& name,
                                               core::InputReceiver receiver) override;
};

} // namespace ports
