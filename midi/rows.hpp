#pragma once

#include "midi/title.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace midi {

// Command values: a status byte with its low four bits (the channel) cleared.
inline constexpr int NOTE_OFF = 128;
inline constexpr int NOTE_ON = 144;
inline constexpr int POLY_AFTERTOUCH = 160;
inline constexpr int CONTROL_CHANGE = 176;
inline constexpr int PROGRAM_CHANGE = 192;
inline constexpr int CHANNEL_PRESSURE = 208;
inline constexpr int PITCH_BEND = 224;

// One MIDI channel message. The fields are bytes so that a million rows stay small;
// read them as integers (they print as characters through an ostream otherwise).
struct CommandRow {
    Title title;
    std::uint8_t cmd = NOTE_ON; // 128, 144, ..., 224
    std::uint8_t data1 = 0;     // 0..127
    std::uint8_t data2 = 0;     // 0..127; always 0 for program change and channel pressure
    std::uint8_t channel = 0;   // 0..15, the status byte's low four bits

    int statusByte() const noexcept { return cmd + channel; }
    friend bool operator==(const CommandRow&, const CommandRow&) = default;
};

// The system bytes that the reader keeps as rows of their own.
enum class Marker : std::uint8_t { Clock, Start, Continue, Stop, SPP };

struct MarkerRow {
    Marker marker = Marker::Clock;

    std::string_view label() const noexcept;
    // The one byte this row stands for, as read and as written.
    std::uint8_t byte() const noexcept;
    friend bool operator==(const MarkerRow&, const MarkerRow&) = default;
};

using Row = std::variant<CommandRow, MarkerRow>;
using RowList = std::vector<Row>;

// The text that leads the row's line in the list box.
std::string_view displayText(const Row& row) noexcept;

// Gives the rows' titles one block of their own, sized to their text, where the blocks they use
// keep more than twice that alive: rows kept apart from the list (an undo step) then keep no
// block of the list's alive for the sake of a few titles. The texts stay as they are.
void compactTitles(std::span<Row> rows);

// Makes a CommandRow from integers already checked to be in range.
CommandRow makeCommandRow(std::string_view title, int cmd, int data1, int data2, int channel);

// The marker row for a label ("Clock", "Start", "Continue", "Stop", "SPP"), or nothing.
std::optional<MarkerRow> markerFromLabel(std::string_view label) noexcept;

// Number of data bytes a message with this command value carries: 1 or 2.
inline int dataByteCount(int cmd) noexcept {
    return cmd == PROGRAM_CHANGE || cmd == CHANNEL_PRESSURE ? 1 : 2;
}

} // namespace midi
