#pragma once

#include "midi/files.hpp"
#include "midi/rows.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace midi {

// One pass over raw MIDI bytes: running status, real-time bytes anywhere, system bytes that
// end running status, incomplete messages dropped. Any bytes are accepted.
RowList parseMidiData(std::span<const std::uint8_t> data);

// One complete message: a status value 128..239 followed by its one or two data values.
CommandRow parseMidiMessage(std::span<const std::uint8_t> msg);
CommandRow parseMidiMessage(std::span<const std::uint8_t> msg, TitleWriter& titles);

struct ReadResult {
    RowList rows;                   // empty when the file could not be read
    std::optional<FileError> error; // set when the file could not be read
};

// Reads the whole file and parses it. A file that cannot be read gives no rows and the reason.
// The caller logs the number of rows read, marker rows included.
ReadResult parseMidiFile(const std::string& path);

} // namespace midi
