#include "ports/midi_systems.hpp"

// Windows (WinMM) and macOS (CoreMIDI) always answer and print nothing when they cannot: RtMidi
// asks them itself. ALSA and JACK are Linux's.
namespace ports {

bool alsaSequencerOpens() {
    return false;
}

bool jackServerAnswers() {
    return false;
}

struct JackServerWatch::Client {};

JackServerWatch::JackServerWatch(std::function<void(std::string_view reason)>) {}

JackServerWatch::~JackServerWatch() = default;

void JackServerWatch::waitForNextCycle() const {}

} // namespace ports
