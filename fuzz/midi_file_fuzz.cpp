// Any bytes as a MIDI file: a refusal says why in a short lower-case reason; an accepted file
// gives only channel rows in range, as many as its bytes can hold, each read as the same message
// from a command file reads, and those rows written out as a MIDI file and read back come back
// unchanged, with no damage and nothing else in the file but the writer's own three meta events.
#include "midi/midi_file.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <variant>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "midi_file_fuzz: %s\n", what);
        std::abort();
    }
}

void checkRefusal(const midi::MidiFileRefusal& refusal) {
    const std::string& reason = refusal.reason;
    check(!reason.empty() && reason.size() < 80, "a refusal's reason is empty or long");
    check(reason.front() >= 'a' && reason.front() <= 'z', "a reason starts with a capital");
    check(reason.find('\n') == std::string::npos, "a reason holds a line break");
}

void checkRows(const midi::RowList& rows) {
    for (const auto& row : rows) {
        const auto* command = std::get_if<midi::CommandRow>(&row);
        check(command != nullptr, "a marker row read from a MIDI file");
        check(command->cmd >= 128 && command->cmd <= 224 && command->cmd % 16 == 0,
              "command value out of range");
        check(command->data1 <= 127 && command->data2 <= 127, "data value out of range");
        check(command->channel <= 15, "channel out of range");
        if (command->cmd == midi::PROGRAM_CHANGE || command->cmd == midi::CHANNEL_PRESSURE) {
            check(command->data2 == 0, "second data value on a one-byte message");
        }
    }
    // The rows, titles included, are those a command file of the same messages reads as.
    check(midi::parseMidiData(midi::encodeRows(rows)) == rows,
          "a row differs from the same message read from a command file");
}

void checkRoundTrip(const midi::RowList& rows) {
    const auto written = midi::writeMidiFile(rows, "fuzz");
    check(written.marker_rows_left_out == 0, "markers counted where there were none");
    const auto again = midi::readMidiFile(written.bytes);
    const auto* content = std::get_if<midi::MidiFileContent>(&again);
    check(content != nullptr, "a written file is refused");
    check(!content->damage, "a written file reads as damaged");
    check(content->rows == rows, "write and read changed the rows");
    check(content->meta_events == 3, "a written file's meta events are not name, tempo, end");
    check(content->sysex_messages == 0, "a written file holds sysex");
    check(midi::writeMidiFile(content->rows, "fuzz").bytes == written.bytes,
          "writing is not stable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = midi::readMidiFile(std::span(data, size));
    if (const auto* refusal = std::get_if<midi::MidiFileRefusal>(&result)) {
        checkRefusal(*refusal);
        return 0;
    }
    const auto& content = std::get<midi::MidiFileContent>(result);
    // Every event takes at least two bytes: a delta time and one more.
    check(content.rows.size() + content.meta_events + content.sysex_messages <= size / 2,
          "more events than the bytes can hold");
    check(!content.damage || !content.damage->empty(), "damage without a text");
    checkRows(content.rows);
    checkRoundTrip(content.rows);
    return 0;
}
