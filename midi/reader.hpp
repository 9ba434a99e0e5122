#pragma once

#include "midi/rows.hpp"

#include <cstdint>
#include <span>

namespace midi {

// One pass over raw MIDI bytes: running status, real-time bytes anywhere, system bytes that
// end running status, incomplete messages dropped. Any bytes are accepted.
RowList parseMidiData(std::span<const std::uint8_t> data);

// One complete message: a status value 128..239 followed by its one or two data values.
CommandRow parseMidiMessage(std::span<const std::uint8_t> msg);
CommandRow parseMidiMessage(std::span<const std::uint8_t> msg, TitleWriter& titles);

} // namespace midi
