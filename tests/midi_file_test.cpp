/*
 * Tests reading and writing of Standard MIDI Files against files assembled byte by byte. Small
 * helpers build chunks, headers and tracks, including ones that claim a false length, and the
 * tables pair each file with the messages, counts and damage note it should give, or with the
 * reason for its refusal. Reads in the table tests also run under an allocation limit. The writer
 * is checked byte for byte, then by reading its output back. Where the Python library mido is
 * installed, it serves as a second reader and writer to compare with.
 */
#include "allocation_watch.hpp"
#include "midi/midi_file.hpp"
#include "midi/reader.hpp"
#include "midi_read_cases.hpp"
#include "midi_test_support.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <random>
#include <span>
#include <sstream>
#include <unistd.h>

namespace {

// File pieces, byte by byte.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Takes the highest of the wanted bytes first and cuts off anything above them: bigEndian(480, 2)
// gives 01 E0.
Bytes bigEndian(std::uint32_t value, int bytes) {
    Bytes out;
    for (int shift = bytes - 1; shift >= 0; --shift) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * shift)));
    }
    return out;
}

Bytes text(std::string_view letters) {
    return Bytes(letters.begin(), letters.end());
}

// A chunk whose length field says `length`, whatever follows.
Bytes chunkClaiming(std::string_view id, std::uint32_t length, const Bytes& body) {
    // The length is written as given and never checked against the body, which lets a case claim
    // 0xFFFFFFF0 bytes and supply four.
    return cat({text(id), bigEndian(length, 4), body});
}

Bytes chunk(std::string_view id, const Bytes& body) {
    return chunkClaiming(id, static_cast<std::uint32_t>(body.size()), body);
}

constexpr std::uint16_t TICKS_96 = 96;
// 25 frames a second, 40 ticks a frame: the top bit set.
constexpr std::uint16_t SMPTE_25_40 = 0xE728;

// The body is always six bytes, three fields of two. A division with its top bit set counts
// frames: in 0xE728 the high byte is -25 as a signed number and the low byte is 40.
Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division = TICKS_96) {
    return chunk("MThd", cat({bigEndian(format, 2), bigEndian(tracks, 2), bigEndian(division, 2)}));
}

// This counts as one meta event, so a plain track closed by track() already gives meta_events 1.
// It must be defined above the tables, whose initialisers use it through track().
const Bytes END_OF_TRACK{0x00, 0xFF, 0x2F, 0x00};

// A track of these events, closed by an end-of-track event.
Bytes track(const Bytes& events) {
    return chunk("MTrk", cat({events, END_OF_TRACK}));
}

// A little-endian RIFF chunk, padded to an even length.
Bytes riffChunk(std::string_view id, const Bytes& body) {
    // RIFF lengths leave out the padding byte: a body of 1 2 3 is given the length 3 and followed
    // by one zero.
    const auto length = static_cast<std::uint32_t>(body.size());
    Bytes out =
        cat({text(id),
             {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
              static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)},
             body});
    if (length % 2 != 0) {
        out.push_back(0);
    }
    return out;
}

// An RMID file is one RIFF chunk whose body starts with the form type "RMID", followed by the
// inner chunks.
Bytes rmid(const Bytes& chunks) {
    return riffChunk("RIFF", cat({text("RMID"), chunks}));
}

// Channel messages only, one per line, as a command file of the same bytes reads them.
std::vector<std::string> rowsOfCommandBytes(const Bytes& messages) {
    // Expected rows come from the command-file reader, so titles are compared as well as bytes.
    return describe(midi::parseMidiData(messages));
}

// The expected messages spell out each status byte, also where the file uses running status. Only
// one damage note is expected for a file, even if it is cut in more than one way.
struct FileCase {
    std::string name;
    Bytes file;
    Bytes messages; // the channel messages expected, as command-file bytes
    std::size_t meta_events = 0;
    std::size_t sysex_messages = 0;
    std::string damage; // empty: none
};

// These hold the bare message as a command file has it; the _NOW variants put a delta time of 0
// before it for use in a track.
const Bytes NOTE_ON_C{0x90, 60, 100};
const Bytes NOTE_OFF_C{0x80, 60, 0};
// The same messages as track events at delta 0.
const Bytes NOTE_ON_C_NOW{0, 0x90, 60, 100};
const Bytes NOTE_OFF_C_NOW{0, 0x80, 60, 0};

// Longer tracks, event by event.
const Bytes EVERY_KIND_EVENTS{
    0, 0x80, 1,  2, // note off
    0, 0x91, 3,  4, // note on
    0, 0xA2, 5,  6, // poly aftertouch
    0, 0xB3, 7,  8, // control change
    0, 0xC4, 9,     // program change
    0, 0xD5, 10,    // channel pressure
    0, 0xE6, 11, 12 // pitch bend
};
// With the end of track this makes two meta events, and the F0 and F7 events both count as system
// exclusive. Each note repeats its 0x90 because the event before it cancels running status.
const Bytes META_AND_SYSEX_EVENTS{
    0, 0x90, 60,   100,                   //
    0, 0xFF, 0x01, 3,    'a',  'b',  'c', // text
    0, 0x90, 62,   90,                    //
    0, 0xF0, 3,    0x7E, 0x7F, 0xF7,      // sysex
    0, 0x90, 64,   80,                    //
    0, 0xF7, 2,    0xF8, 0xFA,            // escape: any bytes, even real-time ones
    0, 0xB0, 7,    100,
};
// The first status 0x91 serves three notes and 0xC2 two program changes, so five messages come
// from two status bytes.
const Bytes RUNNING_STATUS_EVENTS{
    0,  0x91, 60, 100, //
    10, 62,   90,      // running status
    10, 64,   80,      //
    0,  0xC2, 5,       //
    3,  6,             // one data byte each
};

// Merging goes by absolute time. In two_tracks_interleave_in_time the first track plays at ticks 0
// and 20 and the second at 10 and 30, so their messages alternate. At equal times the earlier
// track goes first, and within a track the file's order holds. Format 2 tracks are not merged: the
// message at tick 100 of the first still comes before the second track's tick 0.
const FileCase FILE_CASES[] = {
    {"format_0", cat({header(0, 1), track(cat({NOTE_ON_C_NOW, {0x60, 0x80, 60, 0}}))}),
     cat({NOTE_ON_C, NOTE_OFF_C}), 1, 0, ""},
    {"format_1_smpte_division",
     cat({header(1, 1, SMPTE_25_40), track(cat({NOTE_ON_C_NOW, {0x60, 0x80, 60, 0}}))}),
     cat({NOTE_ON_C, NOTE_OFF_C}), 1, 0, ""},
    {"running_status_across_events",
     cat({header(0, 1), track(RUNNING_STATUS_EVENTS)}),
     {0x91, 60, 100, 0x91, 62, 90, 0x91, 64, 80, 0xC2, 5, 0xC2, 6},
     1,
     0,
     ""},
    {"every_channel_message_kind",
     cat({header(0, 1), track(EVERY_KIND_EVENTS)}),
     {0x80, 1, 2, 0x91, 3, 4, 0xA2, 5, 6, 0xB3, 7, 8, 0xC4, 9, 0xD5, 10, 0xE6, 11, 12},
     1,
     0,
     ""},
    {"meta_and_sysex_between_messages",
     cat({header(0, 1), track(META_AND_SYSEX_EVENTS)}),
     {0x90, 60, 100, 0x90, 62, 90, 0x90, 64, 80, 0xB0, 7, 100},
     2,
     2,
     ""},
    {"meta_length_of_two_bytes",
     cat({header(0, 1), track(cat({{0, 0xFF, 0x01, 0x81, 0x00}, Bytes(128, 'x'), NOTE_ON_C_NOW}))}),
     NOTE_ON_C, 2, 0, ""},
    {"delta_time_of_four_bytes",
     cat({header(0, 1), track({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100})}), NOTE_ON_C, 1, 0, ""},
    {"two_tracks_interleave_in_time",
     cat({header(1, 2), track({0, 0x90, 60, 100, 20, 0x80, 60, 0}),
          track({10, 0xB1, 7, 90, 20, 0xC1, 4})}),
     {0x90, 60, 100, 0xB1, 7, 90, 0x80, 60, 0, 0xC1, 4},
     2,
     0,
     ""},
    {"ties_keep_track_order_then_file_order",
     cat({header(1, 3), track({10, 0x90, 1, 1, 0, 0x90, 2, 2}),
          track({0, 0x91, 3, 3, 10, 0x91, 4, 4, 0, 0x91, 5, 5}), track({10, 0x92, 6, 6})}),
     {0x91, 3, 3, 0x90, 1, 1, 0x90, 2, 2, 0x91, 4, 4, 0x91, 5, 5, 0x92, 6, 6},
     3,
     0,
     ""},
    {"format_2_tracks_follow_one_another",
     cat({header(2, 2), track({0, 0x90, 1, 1, 100, 0x90, 2, 2}),
          track({0, 0x91, 3, 3, 10, 0x91, 4, 4})}),
     {0x90, 1, 1, 0x90, 2, 2, 0x91, 3, 3, 0x91, 4, 4},
     2,
     0,
     ""},
    {"format_0_with_two_tracks_merged",
     cat({header(0, 1), track({20, 0x90, 1, 1}), track({10, 0x91, 2, 2})}),
     {0x91, 2, 2, 0x90, 1, 1},
     2,
     0,
     ""},
    {"longer_header_skipped",
     cat({chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB}), track(NOTE_ON_C_NOW)}), NOTE_ON_C, 1, 0,
     ""},
    {"unknown_chunk_skipped",
     cat({header(1, 1), chunk("XFIH", {0x90, 1, 2, 3}), track(NOTE_ON_C_NOW)}), NOTE_ON_C, 1, 0,
     ""},
    {"fewer_tracks_than_the_header_says", cat({header(1, 3), track(NOTE_ON_C_NOW)}), NOTE_ON_C, 1,
     0, ""},
    {"more_tracks_than_the_header_says",
     cat({header(1, 1), track(NOTE_ON_C_NOW), track(NOTE_OFF_C_NOW)}), cat({NOTE_ON_C, NOTE_OFF_C}),
     2, 0, ""},
    {"no_tracks", header(1, 0), {}, 0, 0, ""},
    {"bytes_after_end_of_track_not_read",
     cat({header(0, 1), chunk("MTrk", cat({NOTE_ON_C_NOW, END_OF_TRACK, {0, 0x90, 62, 90}}))}),
     NOTE_ON_C, 1, 0, ""},
    {"padding_after_last_chunk", cat({header(0, 1), track(NOTE_ON_C_NOW), {0, 0, 0, 0}}), NOTE_ON_C,
     1, 0, ""},
    {"rmid",
     rmid(cat({riffChunk("INFO", {1, 2, 3}),
               riffChunk("data", cat({header(0, 1), track(NOTE_ON_C_NOW)}))})),
     NOTE_ON_C, 1, 0, ""},
    // Damage players accept: what is complete is kept.
    {"last_track_runs_past_the_end",
     cat({header(1, 2), track(NOTE_OFF_C_NOW),
          chunkClaiming("MTrk", 0x100, {0, 0x90, 60, 100, 0, 0x90, 62})}),
     cat({NOTE_OFF_C, NOTE_ON_C}), 1, 0, "the last track runs past the end of the file"},
    {"last_track_length_far_past_the_end",
     cat({header(0, 1), chunkClaiming("MTrk", 0xFFFF'FFF0, cat({NOTE_ON_C_NOW, END_OF_TRACK}))}),
     NOTE_ON_C, 1, 0, "the last track runs past the end of the file"},
    {"no_end_of_track", cat({header(0, 1), chunk("MTrk", NOTE_ON_C_NOW)}), NOTE_ON_C, 0, 0,
     "track 1 has no end-of-track event"},
    {"no_end_of_track_in_first_of_two",
     cat({header(1, 2), chunk("MTrk", NOTE_ON_C_NOW), track(NOTE_OFF_C_NOW)}),
     cat({NOTE_ON_C, NOTE_OFF_C}), 1, 0, "track 1 has no end-of-track event"},
    {"message_cut_off", cat({header(0, 1), chunk("MTrk", cat({NOTE_ON_C_NOW, {0, 0x90, 62}}))}),
     NOTE_ON_C, 0, 0, "a message cut off at the end of track 1"},
    {"running_status_message_cut_off",
     cat({header(0, 1), chunk("MTrk", cat({NOTE_ON_C_NOW, {0, 62}}))}), NOTE_ON_C, 0, 0,
     "a message cut off at the end of track 1"},
    {"status_byte_alone_at_the_end",
     cat({header(0, 1), chunk("MTrk", {0, 0x90})}),
     {},
     0,
     0,
     "a message cut off at the end of track 1"},
    {"delta_time_cut_off", cat({header(0, 1), chunk("MTrk", cat({NOTE_ON_C_NOW, {0x81}}))}),
     NOTE_ON_C, 0, 0, "an event cut off at the end of track 1"},
    {"meta_length_past_the_track",
     cat({header(0, 1), chunk("MTrk", cat({NOTE_ON_C_NOW, {0, 0xFF, 0x01, 0x7F, 'a'}})),
          track(NOTE_OFF_C_NOW)}),
     cat({NOTE_ON_C, NOTE_OFF_C}), 1, 0, "an event cut off at the end of track 1"},
    {"sysex_cut_off_by_a_short_file",
     cat({header(0, 1), chunkClaiming("MTrk", 50, cat({NOTE_ON_C_NOW, {0, 0xF0, 10, 1, 2}}))}),
     NOTE_ON_C, 0, 0, "the last track runs past the end of the file"},
};

// Damage is not a refusal: these cases give content along with a note. A message cut off at the
// end is dropped, the complete ones before it stay, and an event that was cut off is not counted.
class ReadMidiFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(ReadMidiFileTest, KeepsTheChannelMessagesInTimeOrder) {
    const FileCase& expected = GetParam();
    const AllocationWatch watch;
    const auto result = midi::readMidiFile(expected.file);
    // Rows, titles and the merge take room by what the file holds, never by what it claims.
    EXPECT_LE(watch.largest(), std::size_t{1} << 20);
    // The assertion has to stop the test on a refusal, since the std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<midi::MidiFileContent>(result))
        << std::get<midi::MidiFileRefusal>(result).reason;
    const auto& content = std::get<midi::MidiFileContent>(result);
    EXPECT_EQ(describe(content.rows), rowsOfCommandBytes(expected.messages));
    EXPECT_EQ(content.meta_events, expected.meta_events);
    EXPECT_EQ(content.sysex_messages, expected.sysex_messages);
    // An undamaged file has no damage value, which value_or turns into the empty string that the
    // table uses for none.
    EXPECT_EQ(content.damage.value_or(""), expected.damage);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadMidiFileTest, testing::ValuesIn(FILE_CASES),
                         caseName<FileCase>);

// A file can be large and hold no channel message at all: the reader's room follows the
// messages, never the file's size.
TEST(ReadMidiFileTest, ALargeFileOfSystemExclusiveTakesRoomByItsMessages) {
    constexpr std::uint32_t PAYLOAD = 4U << 20;
    // Seven bits a byte, high ones first: 0x82 0x80 0x80 0x00 is 2 * 2^21 = 4194304, the same as
    // PAYLOAD. A change to one needs a change to the other.
    Bytes dump = {0, 0xF0, 0x82, 0x80, 0x80, 0x00}; // a variable-length length of 4 MiB
    dump.resize(dump.size() + PAYLOAD, 0x01);
    // The closing F7 belongs to the counted payload, so it replaces the last filler byte instead
    // of being added.
    dump.back() = 0xF7;
    const Bytes file = cat({header(0, 1), track(cat({dump, NOTE_ON_C_NOW}))});

    // The watch starts after the file has been built, as the file's own 4 MiB would break the 1
    // MiB limit.
    const AllocationWatch watch;
    const auto result = midi::readMidiFile(file);
    EXPECT_LE(watch.largest(), std::size_t{1} << 20);
    ASSERT_TRUE(std::holds_alternative<midi::MidiFileContent>(result));
    EXPECT_EQ(std::get<midi::MidiFileContent>(result).sysex_messages, 1U);
    EXPECT_EQ(describe(std::get<midi::MidiFileContent>(result).rows),
              rowsOfCommandBytes(NOTE_ON_C));
}

// The reason is compared as a whole, so a change of wording in the reader shows up here.
struct RefusedCase {
    std::string name;
    Bytes file;
    std::string reason;
};

// Position decides whether a short track is refused: with a later track still announced, a length
// past the end is refused, while on the last track it is only damage. Numbers of variable length
// may have four bytes; in 81 80 80 80 00 the fourth still announces another, so the file is
// refused. Running status does not survive a meta event, a system exclusive event or the start of
// a track.
const RefusedCase REFUSED_CASES[] = {
    {"empty_file", {}, "no MThd header"},
    {"command_file", NOTE_ON_C, "no MThd header"},
    {"track_before_header", cat({track(NOTE_ON_C_NOW), header(0, 1)}), "no MThd header"},
    {"header_length_4", chunk("MThd", {0, 0, 0, 1}), "a header length of 4 is less than 6"},
    {"header_past_the_end", chunkClaiming("MThd", 6, {0, 0, 0, 1}),
     "the header runs past the end of the file"},
    {"header_length_far_past_the_end", chunkClaiming("MThd", 0xFFFF'FFF0, {0, 0, 0, 1, 0, 96}),
     "the header runs past the end of the file"},
    {"format_3", cat({header(3, 1), track(NOTE_ON_C_NOW)}), "format 3 is not 0, 1 or 2"},
    {"data_byte_at_the_start_of_a_track", cat({header(0, 1), track({0, 60, 100})}),
     "a data byte with no running status in track 1"},
    {"running_status_reset_at_each_track",
     cat({header(1, 2), track(NOTE_ON_C_NOW), track({0, 62, 90})}),
     "a data byte with no running status in track 2"},
    {"meta_event_cancels_running_status",
     cat({header(0, 1), track({0, 0x90, 60, 100, 0, 0xFF, 0x06, 1, 'm', 0, 62, 90})}),
     "a data byte with no running status in track 1"},
    {"sysex_cancels_running_status",
     cat({header(0, 1), track({0, 0x90, 60, 100, 0, 0xF0, 1, 0xF7, 0, 62, 90})}),
     "a data byte with no running status in track 1"},
    {"escape_cancels_running_status",
     cat({header(0, 1), track({0, 0x90, 60, 100, 0, 0xF7, 1, 0xF8, 0, 62, 90})}),
     "a data byte with no running status in track 1"},
    {"delta_time_of_five_bytes",
     cat({header(0, 1), track({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 1, 2})}),
     "a variable-length number longer than 4 bytes in track 1"},
    {"meta_length_of_five_bytes",
     cat({header(1, 2), track(NOTE_ON_C_NOW),
          track({0, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x01})}),
     "a variable-length number longer than 4 bytes in track 2"},
    {"sysex_length_of_five_bytes",
     cat({header(0, 1), track({0, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})}),
     "a variable-length number longer than 4 bytes in track 1"},
    {"clock_in_a_track", cat({header(0, 1), track({0, 0xF8, 0, 0x90, 60, 100})}),
     "a system status byte F8 in track 1"},
    {"song_position_in_a_track", cat({header(0, 1), track({0, 0xF2, 0, 8})}),
     "a system status byte F2 in track 1"},
    {"status_byte_inside_a_message", cat({header(0, 1), track({0, 0x90, 60, 0x80, 60, 0})}),
     "a status byte 80 where a data byte belongs in track 1"},
    {"track_past_the_end_not_the_last",
     cat({header(1, 2), chunkClaiming("MTrk", 0xFFFF'FFF0, NOTE_ON_C_NOW)}),
     "track 1 of 2 runs past the end of the file"},
    {"unknown_chunk_past_the_end",
     cat({header(1, 1), track(NOTE_ON_C_NOW), chunkClaiming("XFIH", 0xFFFF'FFF0, {1, 2})}),
     "a chunk runs past the end of the file"},
    {"riff_not_rmid", riffChunk("RIFF", cat({text("WAVE"), riffChunk("data", {})})),
     "a RIFF file that is not RMID"},
    {"rmid_without_data", rmid(riffChunk("INFO", {1, 2, 3})), "an RMID file with no data chunk"},
    {"rmid_data_not_a_midi_file", rmid(riffChunk("data", {1, 2, 3})), "no MThd header"},
};

class RefuseMidiFileTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefuseMidiFileTest, SaysWhy) {
    const AllocationWatch watch;
    const auto result = midi::readMidiFile(GetParam().file);
    // Refused files are held to the same limit, so a claimed length near 4 GiB may not lead to a
    // buffer of that size before the refusal.
    EXPECT_LE(watch.largest(), std::size_t{1} << 20);
    ASSERT_TRUE(std::holds_alternative<midi::MidiFileRefusal>(result));
    EXPECT_EQ(std::get<midi::MidiFileRefusal>(result).reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Files, RefuseMidiFileTest, testing::ValuesIn(REFUSED_CASES),
                         caseName<RefusedCase>);

TEST(WriteMidiFileTest, WritesFormat0WithNameTempoAndASixteenthBetweenMessages) {
    // The four markers F8, FA, F2 and FC stand before, between and after three channel messages,
    // and the two data bytes after F2 belong to no row.
    const Bytes command_bytes{0xF8, 0x90, 60, 100, 0xFA, 0xC3, 5, 0xF2, 0, 0, 0xE1, 0, 64, 0xFC};
    const auto written = midi::writeMidiFile(midi::parseMidiData(command_bytes), "Song");
    // At 480 ticks a quarter note a sixteenth is 120. The first message comes at delta 0 and the
    // others 120 later; the markers between them take no time. The tempo bytes 07 A1 20 are 500000
    // microseconds a quarter note.
    const Bytes expected =
        cat({header(0, 1, 480), chunk("MTrk", cat({{0, 0xFF, 0x03, 4},
                                                   text("Song"),
                                                   {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20},
                                                   {0, 0x90, 60, 100},
                                                   {120, 0xC3, 5},
                                                   {120, 0xE1, 0, 64},
                                                   END_OF_TRACK}))});
    EXPECT_EQ(written.bytes, expected);
    EXPECT_EQ(written.marker_rows_left_out, 4u);
}

// An empty name is still written as a track name event of length 0, so the events before the
// messages are the same in every written file tested here.
TEST(WriteMidiFileTest, NoRowsGiveNameTempoAndEndOnly) {
    const auto written = midi::writeMidiFile({}, "");
    const Bytes expected =
        cat({header(0, 1, 480),
             chunk("MTrk",
                   cat({{0, 0xFF, 0x03, 0}, {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}, END_OF_TRACK}))});
    EXPECT_EQ(written.bytes, expected);
    EXPECT_EQ(written.marker_rows_left_out, 0u);
}

TEST(WriteMidiFileTest, LongTrackNameTakesAVariableLengthLength) {
    const std::string name(200, 'n');
    const auto written = midi::writeMidiFile({}, name);
    // The events start at byte 22, after the 14-byte header chunk and the 8 bytes of the track's
    // id and length. The name's length 200 is 1 * 128 + 72, written as 81 48.
    const Bytes name_event(written.bytes.begin() + 22, written.bytes.begin() + 27);
    EXPECT_EQ(name_event, (Bytes{0, 0xFF, 0x03, 0x81, 0x48}));
    // 22 bytes before the events, 5 for the head of the name event, 200 for the name, 7 for the
    // tempo and 4 for the end of track, 238 in all.
    EXPECT_EQ(written.bytes.size(), 22u + 5 + 200 + 7 + 4);
}

// Gives the described rows that an export keeps, in their order, with the marker rows passed over.
std::vector<std::string> commandRowsOf(const midi::RowList& rows) {
    midi::RowList commands;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(commands), [](const midi::Row& row) {
        return std::holds_alternative<midi::CommandRow>(row);
    });
    return describe(commands);
}

// ASSERT_TRUE leaves only this function, which must return void for it, and the calling test goes
// on after it.
void expectRoundTrip(const midi::RowList& rows, const std::string& name) {
    const auto written = midi::writeMidiFile(rows, name);
    const auto read = midi::readMidiFile(written.bytes);
    ASSERT_TRUE(std::holds_alternative<midi::MidiFileContent>(read))
        << std::get<midi::MidiFileRefusal>(read).reason;
    const auto& content = std::get<midi::MidiFileContent>(read);
    const auto commands = commandRowsOf(rows);
    EXPECT_EQ(describe(content.rows), commands);
    // Rows are commands or markers, so those that are not commands must be the number the writer
    // says it left out.
    EXPECT_EQ(written.marker_rows_left_out, rows.size() - commands.size());
    EXPECT_EQ(content.meta_events, 3u); // track name, tempo, end of track
    EXPECT_EQ(content.sysex_messages, 0u);
    // The damage text is read only if the expectation fails, that is, only when there is one.
    EXPECT_FALSE(content.damage) << *content.damage;
}

class MidiFileRoundTripTest : public testing::TestWithParam<ReadCase> {};

TEST_P(MidiFileRoundTripTest, ExportedRowsImportAsTheSameChannelRows) {
    // The case's name also serves as the track name, so names of several lengths go through the
    // writer.
    expectRoundTrip(midi::parseMidiData(GetParam().bytes), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(CommandFiles, MidiFileRoundTripTest, testing::ValuesIn(READ_CASES),
                         caseName<ReadCase>);

TEST(MidiFileRoundTripTest, RowsFromEditorTitlesAreRetitledAsTheReaderTitlesThem) {
    const midi::RowList rows{midi::makeCommandRow("NoteON: 60 V:100 CH:1", 144, 60, 100, 0)};
    // The file stores no row titles, so the one given here is lost on writing and the reader makes
    // its own from the bytes.
    const auto read = midi::readMidiFile(midi::writeMidiFile(rows, "x").bytes);
    EXPECT_EQ(describe(std::get<midi::MidiFileContent>(read).rows),
              (std::vector<std::string>{"NoteOn:60 C3 100 CH:0 [144 60 100 0]"}));
}

// mido, the Python MIDI library Debian packages as python3-mido, as the peer on both sides.
constexpr const char* PYTHON = "/usr/bin/python3";

// Each test gets a folder of its own for the script and the MIDI file. Without Python or mido the
// tests are skipped, not failed.
class MidoTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(PYTHON)) {
            GTEST_SKIP() << PYTHON << " is not installed";
        }
        // Importing the module in a separate process tells whether it is installed; the exit
        // status is non-zero if it is not, and the error text is thrown away.
        if (std::system((std::string(PYTHON) + " -c 'import mido' 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "python3-mido is not installed";
        }
        // The process id and the test's name keep apart test programs that run at the same time.
        // Whatever an earlier run left under the same name is removed before the folder is made.
        folder_ = std::filesystem::temp_directory_path() /
                  ("midi_file_test_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when the folder has not been named yet.
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        }
    }

    // Runs the script with the arguments and gives what it printed; fails on a non-zero exit.
    std::string runPython(const std::string& script, const std::string& argument) {
        const auto script_path = folder_ / "script.py";
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before Python starts.
        std::ofstream(script_path) << script;
        const std::string command =
            std::string(PYTHON) + " " + script_path.string() + " " + argument;
        std::string output;
        if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer{};
            std::size_t got = 0;
            // The output is read to its end before pclose, so the script cannot be left waiting on
            // a full pipe. Errors go to the test's own error output, as popen captures only
            // standard output.
            while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
                output.append(buffer.data(), got);
            }
            // pclose gives the child's wait status, which is 0 only for a normal exit with code 0.
            EXPECT_EQ(::pclose(pipe), 0) << "python3 failed:\n" << output;
        } else {
            ADD_FAILURE() << "cannot run " << command;
        }
        return output;
    }

    std::filesystem::path folder_;
};

Bytes readBytes(const std::filesystem::path& path) {
    // Binary mode and the stream buffer iterators keep every byte, including blanks and line ends.
    // A file that cannot be opened gives no bytes, which the caller has to check.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes two lower-case digits a byte with single blanks between them, the same as '%02x' joined
// by ' ' in the scripts, because the lines are compared as text.
std::string hexLine(std::span<const std::uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string line;
    for (const std::uint8_t byte : bytes) {
        if (!line.empty()) {
            line += ' ';
        }
        line += DIGITS[byte >> 4];
        line += DIGITS[byte & 0x0F];
    }
    return line;
}

std::string hexLine(const midi::CommandRow& row) {
    // All three bytes are filled in and the span is then cut to the command's length: a program
    // change gives "c2 05", without its unused second data byte.
    const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(row.statusByte()), row.data1,
                                            row.data2};
    return hexLine({bytes.data(), static_cast<std::size_t>(1 + midi::dataByteCount(row.cmd))});
}

// Three tracks of seeded random channel messages, many at the same time, with meta and sysex
// events among them; mido writes running status wherever a status repeats.
constexpr const char* MIDO_WRITES = R"PY(
import random, sys
import mido
random.seed(7)
kinds = ['note_on', 'note_off', 'control_change', 'program_change', 'pitchwheel', 'aftertouch',
         'polytouch']
song = mido.MidiFile(type=1, ticks_per_beat=96)
for number in range(3):
    track = song.add_track('track %d' % number)
    track.append(mido.MetaMessage('set_tempo', tempo=400000 + number, time=0))
    channel = number
    for _ in range(300):
        time = random.choice([0, 0, 0, 1, 2, 5])
        roll = random.random()
        if roll < 0.05:
            track.append(mido.Message('sysex', data=[random.randrange(128) for _ in range(4)],
                                      time=time))
        elif roll < 0.1:
            track.append(mido.MetaMessage('marker', text='m', time=time))
        else:
            kind = random.choice(kinds) if random.random() < 0.3 else 'note_on'
            if random.random() < 0.2:
                channel = random.randrange(16)
            fields = {'channel': channel, 'time': time}
            if kind in ('note_on', 'note_off', 'polytouch'):
                fields['note'] = random.randrange(128)
            if kind in ('note_on', 'note_off'):
                fields['velocity'] = random.randrange(128)
            if kind == 'polytouch':
                fields['value'] = random.randrange(128)
            if kind == 'control_change':
                fields['control'] = random.randrange(128)
                fields['value'] = random.randrange(128)
            if kind == 'program_change':
                fields['program'] = random.randrange(128)
            if kind == 'aftertouch':
                fields['value'] = random.randrange(128)
            if kind == 'pitchwheel':
                fields['pitch'] = random.randrange(-8192, 8192)
            track.append(mido.Message(kind, **fields))
song.save(sys.argv[1])
loaded = mido.MidiFile(sys.argv[1])
for message in loaded:
    if not message.is_meta and message.type != 'sysex':
        print(' '.join('%02x' % byte for byte in message.bytes()))
print('meta', sum(message.is_meta for track in loaded.tracks for message in track))
print('sysex', sum(message.type == 'sysex' for track in loaded.tracks for message in track))
)PY";

// The script saves its song, loads it again and prints the channel messages in play order, one per
// line, then the meta and system exclusive counts taken over the tracks. The loop below has to
// print in exactly that layout.
TEST_F(MidoTest, AFileMidoWritesImportsToTheMessagesMidoReads) {
    const auto path = folder_ / "mido.mid";
    const std::string mido_says = runPython(MIDO_WRITES, path.string());
    const Bytes file = readBytes(path);
    // An empty file means that the script wrote nothing, and the reader's refusal would only hide
    // that.
    ASSERT_FALSE(file.empty());

    const auto read = midi::readMidiFile(file);
    ASSERT_TRUE(std::holds_alternative<midi::MidiFileContent>(read))
        << std::get<midi::MidiFileRefusal>(read).reason;
    const auto& content = std::get<midi::MidiFileContent>(read);
    std::ostringstream we_say;
    for (const midi::Row& row : content.rows) {
        // std::get throws on a marker row, so the test also fails if an import ever gives one.
        we_say << hexLine(std::get<midi::CommandRow>(row)) << '\n';
    }
    we_say << "meta " << content.meta_events << "\nsysex " << content.sysex_messages << '\n';
    EXPECT_EQ(we_say.str(), mido_says);
    EXPECT_FALSE(content.damage);
    // The script makes 900 random events and turns about one in ten into a meta or system
    // exclusive event, so some 800 messages are expected. The bound keeps the comparison from
    // passing on almost nothing.
    EXPECT_GT(content.rows.size(), 700u);
}

constexpr const char* MIDO_READS = R"PY(
import sys
import mido
song = mido.MidiFile(sys.argv[1])
print('type', song.type, 'ticks', song.ticks_per_beat, 'tracks', len(song.tracks))
for message in song.tracks[0]:
    if message.is_meta:
        print(message.time, message.type, getattr(message, 'name', getattr(message, 'tempo', '')))
    else:
        print(message.time, ' '.join('%02x' % byte for byte in message.bytes()))
)PY";

TEST_F(MidoTest, AFileWeWriteLoadsInMidoWithTheSameMessagesInOrder) {
    // The standard fixes the output of mt19937 for a seed, and no distribution is used here, so
    // the bytes are the same with every library.
    std::mt19937 random(99);
    Bytes command_bytes;
    for (int i = 0; i < 2000; ++i) {
        command_bytes.push_back(static_cast<std::uint8_t>(random() % 256));
    }
    const midi::RowList rows = midi::parseMidiData(command_bytes);
    const auto written = midi::writeMidiFile(rows, "Bass line");
    const auto path = folder_ / "ours.mid";
    // The temporary stream is closed at the end of the statement, so mido later finds the complete
    // file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.bytes.data()),
               static_cast<std::streamsize>(written.bytes.size()));

    std::ostringstream expected;
    // These are the first three lines of the script's output: the header's values, then the name
    // and tempo events, both at delta 0.
    expected << "type 0 ticks 480 tracks 1\n0 track_name Bass line\n0 set_tempo 500000\n";
    int delta = 0;
    std::size_t commands = 0;
    for (const midi::Row& row : rows) {
        if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
            expected << delta << ' ' << hexLine(*command) << '\n';
            // The first command stands at delta 0 and each later one 120 ticks after the one
            // before, however many markers lie between them.
            delta = 120;
            ++commands;
        }
    }
    // The blank before the line end is intended: the script prints an empty last field for an
    // event with neither name nor tempo.
    expected << "0 end_of_track \n";
    // Both bounds check the random input itself: enough commands to compare, and at least one
    // marker that the export has to leave out.
    ASSERT_GT(commands, 100u);
    ASSERT_LT(commands, rows.size()); // markers among them, left out
    EXPECT_EQ(runPython(MIDO_READS, path.string()), expected.str());
}

} // namespace
