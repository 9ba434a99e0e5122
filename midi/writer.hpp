#pragma once

#include "midi/rows.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace midi {

// Raw MIDI bytes for the rows, in order: every CommandRow as one complete message with its
// own status byte (never running status), every marker row as the one byte it stands for.
std::vector<std::uint8_t> encodeRows(std::span<const Row> rows);

// Appends the bytes of one row.
void appendEncodedRow(std::vector<std::uint8_t>& out, const Row& row);

} // namespace midi
