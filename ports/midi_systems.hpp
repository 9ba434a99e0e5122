#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace ports {

// The name the editor's MIDI clients go by in every system.
inline constexpr const char* CLIENT_NAME = "Sorvane Editor";

// Whether the system can start here, asked of the system itself before RtMidi is: RtMidi
// prints to the standard error when it cannot, before an error callback can be set. The
// system's own messages are silenced for the run the first time, since a machine without it
// would otherwise print them on every listing (and JACK prints more when its server dies).
bool alsaSequencerOpens();
bool jackServerAnswers(); // never starts a server

// Tells once, on JACK's own thread, with JACK's message, that the JACK server went away:
// RtMidi's JACK clients are never told, so an output would wait for room forever and an input
// would stay silent. Watches through a client of its own; tells nothing if no server answers.
class JackServerWatch {
public:
    explicit JackServerWatch(std::function<void(std::string_view reason)> stopped);
    ~JackServerWatch();
    JackServerWatch(const JackServerWatch&) = delete;
    JackServerWatch& operator=(const JackServerWatch&) = delete;

private:
    struct Client;
    std::unique_ptr<Client> client_;
};

} // namespace ports
