#include "ports/rtmidi_jack_close.hpp"

#include <RtMidi.h>
#include <chrono>
#include <thread>

namespace ports {

// Workaround: RtMidi 5.0.0 (Debian's librtmidi-dev 5.0.0-3) frees a JACK output's ring buffer
// in its destructor before it stops the output's JACK client, whose process callback may be
// reading that buffer at that moment. Once the port is closed the callback leaves the buffer
// alone from its next cycle on, so the output is deleted only once a cycle that was under way
// has surely ended. Removing this needs an RtMidi whose JACK output deactivates its client before
// it frees the buffer (read MidiOutJack's destructor), then the JACK port tests under
// AddressSanitizer.
void closeJackOutput(std::unique_ptr<RtMidiOut> out) {
    out->closePort();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    out.reset();
}

} // namespace ports
