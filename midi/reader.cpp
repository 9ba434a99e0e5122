/*
 * Turns raw MIDI bytes into rows with readable titles. parseMidiData lets scanMidiData find the
 * messages and appends a row in each callback, so rows keep the order in which the scanner reports
 * them. Complete messages go through parseMidiMessage, which splits the status byte, formats the
 * text in a stack buffer and has a TitleWriter make the row's title from it. One TitleWriter
 * serves the whole pass.
 */
#include "midi/reader.hpp"

#include "midi/huge_pages.hpp"
#include "midi/names.hpp"
#include "midi/scanner.hpp"

#include <array>
#include <charconv>

namespace midi {
namespace {

// Builds one title in a fixed buffer; the longest title is well under its size.
class TitleText {
public:
    // Doesn't check the length: all parts of one title together must fit buffer_.
    TitleText& operator<<(std::string_view text) {
        text.copy(end_, text.size());
        end_ += text.size();
        return *this;
    }
    TitleText& operator<<(int number) {
        end_ = std::to_chars(end_, buffer_.data() + buffer_.size(), number).ptr;
        return *this;
    }
    TitleText& note(int number) {
        const NoteParts parts = noteParts(number);
        return *this << parts.letter << parts.octave;
    }
    std::string_view view() const {
        return {buffer_.data(), static_cast<std::size_t>(end_ - buffer_.data())};
    }

private:
    std::array<char, 128> buffer_{};
    // Points into this object's own buffer_, so a copied TitleText would still write into the
    // original.
    char* end_ = buffer_.data();
};

} // namespace

// msg must hold at least the status byte; absent data bytes count as 0.
CommandRow parseMidiMessage(std::span<const std::uint8_t> msg, TitleWriter& titles) {
    const int status = msg[0];
    const int channel = status & 0x0F;
    const int cmd = status & 0xF0;
    const int data1 = msg.size() > 1 ? msg[1] : 0;
    const int data2 =
        cmd == PROGRAM_CHANGE || cmd == CHANNEL_PRESSURE || msg.size() < 3 ? 0 : msg[2];

    TitleText title;
    switch (cmd) {
    case NOTE_ON:
        title << "NoteOn:" << data1 << " ";
        title.note(data1) << " " << data2;
        break;
    case NOTE_OFF:
        title << "NoteOff:" << data1 << " ";
        title.note(data1) << " " << data2;
        break;
    case POLY_AFTERTOUCH:
        title << "Poly Aftertouch:" << data1 << " ";
        title.note(data1) << " " << data2;
        break;
    case CONTROL_CHANGE:
        // The mask keeps the index within the 128 names, while the title shows data1 unmasked.
        title << "CC" << data1 << ": " << CC_names[static_cast<std::size_t>(data1 & 0x7F)] << ": "
              << data2;
        break;
    case PROGRAM_CHANGE:
        title << "ProgramChange:" << data1;
        break;
    case CHANNEL_PRESSURE:
        title << "Channel Pressure:" << data1;
        break;
    default: // PITCH_BEND
        // data2 holds the upper seven bits: data1 0 and data2 64 give 64 * 128 + 0 = 8192, the
        // centre position.
        title << "Pitchbend:" << data2 * 128 + data1;
        break;
    }
    title << " CH:" << channel;
    return CommandRow{titles.make(title.view()), static_cast<std::uint8_t>(cmd),
                      static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(data2),
                      static_cast<std::uint8_t>(channel)};
}

CommandRow parseMidiMessage(std::span<const std::uint8_t> msg) {
    TitleWriter titles;
    return parseMidiMessage(msg, titles);
}

RowList parseMidiData(std::span<const std::uint8_t> data) {
    RowList commands;
    // Most messages take two or three bytes; untouched capacity costs no resident memory.
    commands.reserve(data.size() / 2);
    // Follows reserve, which fixes the address, and precedes the first row written, while the
    // pages are still untouched.
    adviseHugePages(commands.data(), commands.capacity() * sizeof(Row));
    TitleWriter titles;

    scanMidiData(
        data, [&](Marker marker) { commands.emplace_back(MarkerRow{marker}); },
        [&](const ScannedMessage& message) {
            // The added 1 counts the status byte in front of the data bytes.
            commands.emplace_back(
                parseMidiMessage({message.msg.data(), message.num_data_bytes + 1}, titles));
            return true;
        });
    return commands;
}

} // namespace midi
