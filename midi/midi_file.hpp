#pragma once

#include "midi/rows.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace midi {

// The channel messages of a Standard MIDI File, as rows, and what was left out of it.
struct MidiFileContent {
    // Every channel message of every track, merged by absolute time (ties keep track order,
    // then file order; format 2 tracks follow one another), each row made by parseMidiMessage.
    RowList rows;
    std::size_t meta_events = 0;    // every FF event, each track's end included
    std::size_t sysex_messages = 0; // F0 and F7 events
    // Damage players accept, whose complete events were kept: the first thing found
    // incomplete, to say on the console ("the last track runs past the end of the file",
    // "track 2 has no end-of-track event", "a message cut off at the end of track 1"); nothing
    // for a sound file.
    std::optional<std::string> damage;
};

// A file refused whole: the reason, as "Not a readable MIDI file: " + reason + ": " + path
// says it ("no MThd header", "a variable-length number longer than 4 bytes in track 2", ...).
struct MidiFileRefusal {
    std::string reason;
};

// Reads a Standard MIDI File (format 0, 1 or 2, bare or RIFF-wrapped as RMID). Every length is
// checked against the bytes that remain before anything is allocated or read. Running status
// holds within a track and ends at each meta and sysex event; a system common or real-time
// status byte (F1..FE but FF) inside a track is refused, as a file cannot hold one.
std::variant<MidiFileContent, MidiFileRefusal> readMidiFile(std::span<const std::uint8_t> bytes);

// A Standard MIDI File of the rows, and the marker rows that cannot stand in one.
struct MidiFileBytes {
    std::vector<std::uint8_t> bytes;
    std::size_t marker_rows_left_out = 0;
};

// Format 0, 480 ticks per quarter note, a tempo of 120 bpm and the track name at time 0, then
// the complete message of each CommandRow, each 120 ticks after the one before (the first at
// 0), and the end of the track. Marker rows are left out, take no time, and are counted.
MidiFileBytes writeMidiFile(std::span<const Row> rows, std::string_view track_name);

} // namespace midi
