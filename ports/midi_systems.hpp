#pragma once

namespace ports {

// The name the editor's MIDI clients go by in every system.
inline constexpr const char* CLIENT_NAME = "Sorvane Editor";

// Whether the system can start here, asked of the system itself before RtMidi is: RtMidi
// prints to the standard error when it cannot, before an error callback can be set. The
// system's own messages are silenced for the run the first time, since a machine without it
// would otherwise print them on every listing (and JACK prints more when its server dies).
bool alsaSequencerOpens();
bool jackServerAnswers(); // never starts a server

} // namespace ports
