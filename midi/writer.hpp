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

// Messages back to back in one buffer, each row's as encodeRows writes it, with where each
// ends: what a send hands to a port one message at a time.
struct EncodedMessages {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> ends; // one for each message, after its last byte

    void append(const Row& row) {
        appendEncodedRow(bytes, row);
        ends.push_back(bytes.size());
    }
    std::size_t size() const { return ends.size(); }
    bool empty() const { return ends.empty(); }
    std::span<const std::uint8_t> operator[](std::size_t message) const {
        const std::size_t begin = message == 0 ? 0 : ends[message - 1];
        return std::span(bytes).subspan(begin, ends[message] - begin);
    }
};

} // namespace midi
