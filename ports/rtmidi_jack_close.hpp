#pragma once

#include <memory>

class RtMidiOut;

namespace ports {

// Closes a JACK output so that RtMidi 5.0 frees nothing its JACK client may still read; takes
// a while, so it runs on a closing thread.
void closeJackOutput(std::unique_ptr<RtMidiOut> out);

} // namespace ports
