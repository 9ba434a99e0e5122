#pragma once

#include "midi/reader.hpp"
#include "midi/rows.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace midi {

// One complete channel message, its bytes and where they stand in the input: under running
// status its status byte stands before an earlier message, and real-time bytes may stand between
// any two of its bytes.
struct ScannedMessage {
    std::array<std::uint8_t, 3> msg{};    // the status byte, then the data bytes
    std::size_t num_data_bytes = 0;       // 1 or 2
    std::size_t status_at = 0;            // in the input
    std::array<std::size_t, 2> data_at{}; // in the input; the second only with 2 data bytes
};

// The reader's one pass over raw MIDI bytes, for every caller that must find the rows where
// parseMidiData finds them: on_marker(Marker) for each marker row, on_message(ScannedMessage) for
// each channel message row, in the order the rows stand. on_message returns false to end the
// pass. Kept in a header so that each caller's callables inline into the loop: it is the
// editor's hot path.
template <class OnMarker, class OnMessage>
void scanMidiData(std::span<const std::uint8_t> data, OnMarker&& on_marker,
                  OnMessage&& on_message) {
    bool ignore_data = true;
    ScannedMessage message;
    std::size_t data_byte_counter = 0;

    for (std::size_t at = 0; at < data.size(); ++at) {
        const std::uint8_t byte = data[at];
        if (byte >= 248) {
            // Real-time bytes may stand anywhere, even inside a message, and change no state.
            if (const auto marker = realTimeMarker(byte)) {
                on_marker(*marker);
            }
        } else if (byte == 242) {
            // Song position pointer: its two data bytes are skipped, not kept.
            on_marker(Marker::SPP);
            ignore_data = true;
        } else if (byte >= 240) {
            // System exclusive, its end and system common bytes end running status.
            ignore_data = true;
        } else if (byte >= 128) {
            ignore_data = false;
            message.msg = {byte, 0, 0};
            message.num_data_bytes = static_cast<std::size_t>(dataByteCount(byte & 0xF0));
            message.status_at = at;
            data_byte_counter = 0;
        } else if (!ignore_data) {
            message.data_at[data_byte_counter] = at;
            ++data_byte_counter;
            message.msg[data_byte_counter] = byte;
            if (data_byte_counter == message.num_data_bytes) {
                // Running status: the next data bytes form another message with this status.
                data_byte_counter = 0;
                if (!on_message(static_cast<const ScannedMessage&>(message))) {
                    return;
                }
            }
        }
    }
}

} // namespace midi
