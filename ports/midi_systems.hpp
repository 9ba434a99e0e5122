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

    // A connection made in JACK takes effect when the server's next cycle begins: messages
    // written before that are handed over in a cycle that does not have it yet, and lost.
    // Returns once a cycle has begun since the call, or after a second when none comes (a
    // server that stopped answering, found out by the send itself).
    void waitForNextCycle() const;

    JackServerWatch(const JackServerWatch&) = delete;
    JackServerWatch& operator=(const JackServerWatch&) = delete;

private:
    struct Client;
    std::unique_ptr<Client> client_;
};

} // namespace ports
