#pragma once

#include "midi/rows.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rows {

// The row editor's commands; a name's position is its command index, and its command value
// is (index + 8) * 16.
inline constexpr std::array<std::string_view, 7> command_list = {
    "NoteOff",        "NoteOn",           "Aftertouch Poly", "CC Control Change",
    "Program Change", "Channel Pressure", "Pitch Bend",
};

inline constexpr std::string_view RANGE_ERROR = "must be between 0 and 127";

int commandIndexOf(int cmd);
int commandValueOf(int command_index);

// What the dialog holds when Save is pressed.
struct EditorInputs {
    int command_index = 3;
    std::string data1_text; // Note/Number, as typed
    std::string data2_text; // Velocity/Value, as typed
    int channel = 1;        // 1..16, as the user counts channels
};

// A whole number with blanks around it and an optional sign, or nothing. Numbers too long for
// an int come back as a value out of 0..127, never wrapped into it.
std::optional<long long> readWholeNumber(std::string_view text);

// The row the editor returns for these inputs, or the inline error text. Only the inputs the
// command reads are looked at; the range is tested before anything is derived from them.
std::variant<midi::CommandRow, std::string> composeRow(const EditorInputs& inputs);

// What the Note/Number field says of the number typed, as its tooltip and as its description for
// a screen reader: the General MIDI program of a Program Change, the note's name for a note or a
// key's aftertouch ("Note name: D1", and its General MIDI drum on channel 10); empty for the other
// commands and for anything but a number in 0..127.
std::string numberHint(const EditorInputs& inputs);

// "EDIT WINDOW RESULT: ('NoteON: 60 V:100 CH:1', 144, 60, 100, 0)"
std::string editWindowResultLine(const midi::CommandRow& row);

} // namespace rows
