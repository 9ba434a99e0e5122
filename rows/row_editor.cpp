/*
 * Turns what is typed in the row editor into a command row, and the other way describes a row or a
 * number for the person. Typed text goes through readWholeNumber and then inRange before
 * composeRow or numberHint uses it, so both treat the same text as valid. Nothing is stored
 * between calls: each result depends on the arguments alone.
 */
#include "rows/row_editor.hpp"

#include "midi/names.hpp"

#include <charconv>

namespace rows {

// The low four bits drop out in the division, so 144 and 145 both give 144 / 16 - 8 = 1, NoteOff
// being 0 and NoteOn 1. The value is not checked: below 128 the result is negative.
int commandIndexOf(int cmd) {
    return cmd / 16 - 8;
}

int commandValueOf(int command_index) {
    return (command_index + 8) * 16;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The view still points into the caller's text, so it must not outlive it. Text of blanks alone
// comes back empty.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// An empty value counts as out of range, so unreadable text and too large a number end in the same
// error.
bool inRange(std::optional<long long> value) {
    return value && *value >= 0 && *value <= 127;
}

} // namespace

std::optional<long long> readWholeNumber(std::string_view text) {
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign fails here, since nothing is left after it, and so does "- 5", because the blank
    // is not a digit.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Leading zeros are allowed ("007"); past them, more than four digits is out of range anyway.
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    long long value = 0;
    // "00064" has become "64" by now and is parsed, while "12345" is replaced by 100000 without
    // parsing, so no length of input can overflow. With either sign that lies outside 0..127.
    if (text.size() > 4) {
        value = 100'000;
    } else if (!text.empty()) {
        std::from_chars(text.data(), text.data() + text.size(), value);
    }
    return negative ? -value : value;
}

// The error string is the other alternative of the result, so a caller must test which one it
// holds. The command index is checked before a command value is computed from it.
std::variant<midi::CommandRow, std::string> composeRow(const EditorInputs& inputs) {
    if (inputs.command_index < 0 || inputs.command_index >= static_cast<int>(command_list.size()) ||
        inputs.channel < 1 || inputs.channel > 16) {
        return std::string(RANGE_ERROR);
    }
    const int cmd = commandValueOf(inputs.command_index);
    const bool reads_data1 = cmd != midi::CHANNEL_PRESSURE;
    const bool reads_data2 = cmd != midi::PROGRAM_CHANGE;
    // A field the command does not read counts as 0, so leftover text in it cannot cause an error.
    const auto first = reads_data1 ? readWholeNumber(inputs.data1_text) : std::optional(0LL);
    const auto second = reads_data2 ? readWholeNumber(inputs.data2_text) : std::optional(0LL);
    if (!inRange(first) || !inRange(second)) {
        return std::string(RANGE_ERROR);
    }
    int data1 = static_cast<int>(*first);
    int data2 = static_cast<int>(*second);
    const std::string channel = std::to_string(inputs.channel);
    std::string title;
    switch (cmd) {
    case midi::NOTE_OFF:
        // Titles quote the text as typed, so "064" stays "064" in the title while the data byte is
        // 64.
        title = "NoteOFF: " + inputs.data1_text + " V:" + inputs.data2_text + " CH:" + channel;
        break;
    case midi::NOTE_ON:
        title = "NoteON: " + inputs.data1_text + " V:" + inputs.data2_text + " CH:" + channel;
        break;
    case midi::POLY_AFTERTOUCH:
        title = "Aftertouch: " + inputs.data1_text + " V:" + inputs.data2_text + " CH:" + channel;
        break;
    case midi::CONTROL_CHANGE:
        // The range test above keeps this index within 0..127.
        title = "CC" + inputs.data1_text + ": " +
                std::string(midi::CC_names[static_cast<std::size_t>(data1)]);
        break;
    case midi::PROGRAM_CHANGE:
        title = "Program Change: " + inputs.data1_text + " CH:" + channel;
        break;
    case midi::CHANNEL_PRESSURE:
        // The pressure is typed under Velocity/Value but stored as the first data byte.
        title = "Channel pressure: " + inputs.data2_text + " CH:" + channel;
        data1 = data2;
        data2 = 0;
        break;
    default: // PITCH_BEND
        // The second data byte is the high part: data1 0 and data2 64 give 64 * 128 + 0 = 8192.
        title = "Pitchbend:" + std::to_string(data2 * 128 + data1) + " CH:" + channel;
        break;
    }
    // Rows count channels from 0, the editor from 1.
    return midi::makeCommandRow(title, cmd, data1, data2, inputs.channel - 1);
}

std::string numberHint(const EditorInputs& inputs) {
    const auto number = readWholeNumber(inputs.data1_text);
    if (inputs.command_index < 0 || inputs.command_index >= static_cast<int>(command_list.size()) ||
        !inRange(number)) {
        return {};
    }
    const int cmd = commandValueOf(inputs.command_index);
    const int data1 = static_cast<int>(*number);
    // Channel 0 is the dialog's channel left unchosen; it names no drum.
    const std::string sound = midi::gmSoundLine(cmd, inputs.channel - 1, data1);
    // For a program the sound line is the whole hint; for notes it is only an addition below the
    // note's name.
    if (cmd == midi::PROGRAM_CHANGE) {
        return sound;
    }
    if (cmd != midi::NOTE_OFF && cmd != midi::NOTE_ON && cmd != midi::POLY_AFTERTOUCH) {
        return {};
    }
    std::string hint = "Note name: " + midi::noteName(data1);
    if (!sound.empty()) {
        hint += '\n' + sound;
    }
    return hint;
}

// The channel is printed as the row stores it, from 0, and the title is put between the quotes
// unchanged.
std::string editWindowResultLine(const midi::CommandRow& row) {
    return "EDIT WINDOW RESULT: ('" + std::string(row.title.view()) + "', " +
           std::to_string(row.cmd) + ", " + std::to_string(row.data1) + ", " +
           std::to_string(row.data2) + ", " + std::to_string(row.channel) + ")";
}

} // namespace rows
