/*
 * Supplies a table of byte sequences, each with the row texts expected from reading it. A test
 * that includes it passes the bytes to the reader, turns the resulting rows into text and compares
 * the two lists, order included. The unnamed namespace gives each including source file its own
 * copy, so several can include it without clashing at link time.
 */
#pragma once

#include "midi_test_support.hpp"

#include <string>
#include <vector>

// Command-file bytes and the rows the reader makes of them; the file import's round trips use
// the same table.
namespace {

struct ReadCase {
    std::string name;
    Bytes bytes;
    // A command row is its title plus [cmd data1 data2 channel]; a marker row is its label alone.
    // An empty list means no row comes out.
    std::vector<std::string> rows;
};

// The status byte is split: 129 gives cmd 128 and channel 1. Messages with one data byte leave
// data2 at 0. Pitch bend puts the low half first, so 0, 64 is 64 * 128 + 0 = 8192. A real-time
// byte leaves a pending message intact, and Clock precedes the note it interrupts because the note
// completes later. Bytes 240 to 243 and 246 end running status, so the 62, 90 after them is
// dropped.
const ReadCase READ_CASES[] = {
    {"note_on", {144, 60, 100}, {"NoteOn:60 C3 100 CH:0 [144 60 100 0]"}},
    {"note_off_channel_field_1", {129, 62, 0}, {"NoteOff:62 D3 0 CH:1 [128 62 0 1]"}},
    {"poly_aftertouch", {160, 66, 30}, {"Poly Aftertouch:66 F#3 30 CH:0 [160 66 30 0]"}},
    {"control_change", {176, 7, 100}, {"CC7: Volume: 100 CH:0 [176 7 100 0]"}},
    {"program_change", {194, 5}, {"ProgramChange:5 CH:2 [192 5 0 2]"}},
    {"channel_pressure", {208, 64}, {"Channel Pressure:64 CH:0 [208 64 0 0]"}},
    {"pitch_bend_halves_kept_apart", {239, 0, 64}, {"Pitchbend:8192 CH:15 [224 0 64 15]"}},
    {"pitch_bend_highest", {224, 127, 127}, {"Pitchbend:16383 CH:0 [224 127 127 0]"}},
    {"empty_file", {}, {}},
    {"running_status_notes",
     {144, 60, 100, 62, 90},
     {"NoteOn:60 C3 100 CH:0 [144 60 100 0]", "NoteOn:62 D3 90 CH:0 [144 62 90 0]"}},
    {"running_status_program_changes",
     {192, 1, 2, 3},
     {"ProgramChange:1 CH:0 [192 1 0 0]", "ProgramChange:2 CH:0 [192 2 0 0]",
      "ProgramChange:3 CH:0 [192 3 0 0]"}},
    {"clock_inside_message",
     {144, 60, 248, 100},
     {"Clock", "NoteOn:60 C3 100 CH:0 [144 60 100 0]"}},
    {"start_inside_running_status",
     {144, 60, 100, 250, 62, 90},
     {"NoteOn:60 C3 100 CH:0 [144 60 100 0]", "Start", "NoteOn:62 D3 90 CH:0 [144 62 90 0]"}},
    {"every_kept_real_time_byte", {248, 250, 251, 252}, {"Clock", "Start", "Continue", "Stop"}},
    {"other_real_time_bytes_change_nothing",
     {144, 249, 60, 253, 254, 100, 255},
     {"NoteOn:60 C3 100 CH:0 [144 60 100 0]"}},
    {"sysex_ends_running_status", {240, 1, 2, 3, 247, 60, 100}, {}},
    {"sysex_after_status_drops_following_data",
     {144, 60, 100, 240, 247, 62, 90},
     {"NoteOn:60 C3 100 CH:0 [144 60 100 0]"}},
    {"clock_inside_sysex", {240, 1, 248, 2, 247}, {"Clock"}},
    {"song_position_pointer",
     {144, 60, 100, 242, 0, 8, 62, 90},
     {"NoteOn:60 C3 100 CH:0 [144 60 100 0]", "SPP"}},
    {"system_common_bytes_end_running_status",
     {144, 60, 100, 241, 1, 243, 2, 246, 62, 90},
     {"NoteOn:60 C3 100 CH:0 [144 60 100 0]"}},
    {"data_before_first_status", {60, 100, 144, 62, 90}, {"NoteOn:62 D3 90 CH:0 [144 62 90 0]"}},
    {"message_cut_off_at_end", {144, 60}, {}},
    {"running_status_cut_off_at_end", {144, 60, 100, 62}, {"NoteOn:60 C3 100 CH:0 [144 60 100 0]"}},
    {"status_byte_abandons_message",
     {144, 60, 176, 7, 100},
     {"CC7: Volume: 100 CH:0 [176 7 100 0]"}},
    {"controller_127", {191, 127, 0}, {"CC127: Poly Mode: 0 CH:15 [176 127 0 15]"}},
    {"lowest_note_name", {128, 0, 0}, {"NoteOff:0 C-2 0 CH:0 [128 0 0 0]"}},
};

} // namespace
