#pragma once

#include "midi/rows.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace midi {

// One pass over raw MIDI bytes: running status, real-time bytes anywhere, system bytes that
// end running status, incomplete messages dropped. Any bytes are accepted.
RowList parseMidiData(std::span<const std::uint8_t> data);

// The real-time bytes the reader keeps as rows; the others (249, 253 to 255) it drops.
constexpr std::optional<Marker> realTimeMarker(std::uint8_t byte) noexcept {
    switch (byte) {
    case 248:
        return Marker::Clock;
    case 250:
        return Marker::Start;
    case 251:
        return Marker::Continue;
    case 252:
        return Marker::Stop;
    default:
        return std::nullopt;
    }
}

// One complete message: a status value 128..239 followed by its one or two data values.
CommandRow parseMidiMessage(std::span<const std::uint8_t> msg);
CommandRow parseMidiMessage(std::span<const std::uint8_t> msg, TitleWriter& titles);

} // namespace midi
