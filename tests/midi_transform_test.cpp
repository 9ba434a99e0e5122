/*
 * Checks transposing, channel moves and velocity changes on MIDI data in two forms: transformRows
 * works on parsed rows, transformBytes on the raw bytes. The first gives back a refusal or a run
 * of replacement rows, which the caller copies over its own list; the second gives a refusal or a
 * whole byte string as long as its input. The row form is checked against a table, then serves as
 * the reference for the byte form, on fixed cases and on 4000 random streams.
 */
#include "midi/reader.hpp"
#include "midi/transform.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"

#include <gtest/gtest.h>
#include <random>

namespace {

using midi::ChannelMove;
using midi::RowTransform;
using midi::ScaleVelocity;
using midi::SetVelocity;

// A from of nullopt takes in every channel. The other two parts stay neutral, so a case built with
// this helper tests the channel move alone.
RowTransform moveChannel(std::optional<int> from, int to) {
    return {ChannelMove{from, to}, 0, {}};
}
RowTransform transposeBy(int semitones) {
    return {std::nullopt, semitones, {}};
}
RowTransform changeVelocity(midi::VelocityChange change) {
    return {std::nullopt, 0, change};
}

// When refused_at is set, the test returns before it looks at saved and changed, so those two
// fields only fill their places in such a row.
struct TransformCase {
    std::string name;
    Bytes read; // the rows, as the reader reads these bytes
    RowTransform transform;
    Bytes saved;                                          // what Save File writes afterwards
    std::size_t changed;                                  // rows whose bytes changed
    std::optional<std::size_t> refused_at = std::nullopt; // the row named, counted from 0
};

// Channels here as the rows hold them, 0..15.
const TransformCase TRANSFORM_CASES[] = {
    {"channel_any_moves_every_channel_message",
     {0x90, 60, 100, 0xB5, 7, 90, 0xC1, 5, 0xDE, 70, 0xE3, 0, 64},
     moveChannel(std::nullopt, 2),
     {0x92, 60, 100, 0xB2, 7, 90, 0xC2, 5, 0xD2, 70, 0xE2, 0, 64},
     5},
    {"channel_from_one_leaves_the_others",
     {0x90, 60, 100, 0x91, 62, 100, 0x80, 60, 0},
     moveChannel(0, 2),
     {0x92, 60, 100, 0x91, 62, 100, 0x82, 60, 0},
     2},
    {"channel_already_there_is_no_change",
     {0x92, 60, 100},
     moveChannel(std::nullopt, 2),
     {0x92, 60, 100},
     0},
    {"transpose_moves_notes_only",
     {0x90, 60, 100, 0x80, 60, 0, 0xA0, 60, 30, 0xB0, 60, 1, 0xC0, 60, 0xD0, 60, 0xE0, 60, 60},
     transposeBy(12),
     {0x90, 72, 100, 0x80, 72, 0, 0xA0, 72, 30, 0xB0, 60, 1, 0xC0, 60, 0xD0, 60, 0xE0, 60, 60},
     3},
    {"transpose_120_up_7_reaches_127", {0x90, 120, 100}, transposeBy(7), {0x90, 127, 100}, 1},
    {"transpose_120_up_8_refused", {0x90, 120, 100}, transposeBy(8), {0x90, 120, 100}, 0, 0},
    {"transpose_5_down_5_reaches_0", {0x80, 5, 64}, transposeBy(-5), {0x80, 0, 64}, 1},
    {"transpose_5_down_6_refused", {0xA0, 5, 64}, transposeBy(-6), {0xA0, 5, 64}, 0, 0},
    {"refusal_names_the_first_note_out_and_changes_none",
     {0x90, 10, 1, 0x90, 125, 1, 0x90, 126, 1},
     transposeBy(3),
     {0x90, 10, 1, 0x90, 125, 1, 0x90, 126, 1},
     0,
     1},
    {"controller_127_is_no_note",
     {0xB0, 127, 0, 0xC0, 127},
     transposeBy(5),
     {0xB0, 127, 0, 0xC0, 127},
     0},
    {"velocity_set_note_on_and_off",
     {0x90, 60, 100, 0x80, 60, 64, 0xA0, 60, 30},
     changeVelocity(SetVelocity{90}),
     {0x90, 60, 90, 0x80, 60, 90, 0xA0, 60, 30},
     2},
    {"velocity_set_0_keeps_note_on_sounding",
     {0x90, 60, 100, 0x80, 60, 64},
     changeVelocity(SetVelocity{0}),
     {0x90, 60, 1, 0x80, 60, 0},
     2},
    {"velocity_scale_rounds_to_nearest",
     {0x90, 60, 101, 0x90, 61, 99},
     changeVelocity(ScaleVelocity{50}),
     {0x90, 60, 51, 0x90, 61, 50},
     2},
    {"velocity_scale_keeps_note_on_at_1",
     {0x90, 60, 4, 0x80, 60, 4},
     changeVelocity(ScaleVelocity{10}),
     {0x90, 60, 1, 0x80, 60, 0},
     2},
    {"velocity_scale_stops_at_127",
     {0x90, 60, 100},
     changeVelocity(ScaleVelocity{200}),
     {0x90, 60, 127},
     1},
    {"note_on_velocity_0_stays_a_note_off",
     {0x90, 60, 0, 0x90, 61, 0},
     {std::nullopt, 0, SetVelocity{100}},
     {0x90, 60, 0, 0x90, 61, 0},
     0},
    {"markers_untouched",
     {0xF8, 0xFA, 0xF2, 1, 2, 0xFB, 0xFC, 0x90, 60, 100},
     {ChannelMove{std::nullopt, 5}, 1, SetVelocity{9}},
     {0xF8, 0xFA, 0xF2, 0xFB, 0xFC, 0x95, 61, 9},
     1},
    {"every_kind_together",
     {0x90, 60, 100, 0xB0, 7, 90, 0xF8, 0x80, 60, 64},
     {ChannelMove{std::nullopt, 15}, -12, ScaleVelocity{50}},
     {0x9F, 48, 50, 0xBF, 7, 90, 0xF8, 0x8F, 48, 32},
     3},
    {"rows_between_changes_stay",
     {0x91, 60, 100, 0x90, 1, 1, 0xF8, 0x91, 62, 100, 0x90, 2, 2},
     moveChannel(1, 3),
     {0x93, 60, 100, 0x90, 1, 1, 0xF8, 0x93, 62, 100, 0x90, 2, 2},
     2},
};

class TransformRowsTest : public testing::TestWithParam<TransformCase> {};

// Follows the path of a real edit: read bytes to rows, transform, copy the returned run over the
// rows, then write them back to bytes.
TEST_P(TransformRowsTest, ChangesWhatItShouldTitledAsTheReaderTitles) {
    const TransformCase& given = GetParam();
    midi::RowList rows = midi::parseMidiData(given.read);
    // The rows as first read are kept, because the copy below overwrites rows and the later checks
    // need both states.
    const midi::RowList read = rows;
    auto outcome = midi::transformRows(rows, given.transform);

    if (given.refused_at) {
        const auto* refused = std::get_if<midi::NoteOutOfRange>(&outcome);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->offset, *given.refused_at);
        // The refusal gives the note as it was before transposing: 120 moved up by 8 is reported
        // as 120, not 128.
        EXPECT_EQ(refused->note, std::get<midi::CommandRow>(read[*given.refused_at]).data1);
        return;
    }
    auto& run = std::get<midi::TransformedRun>(outcome);
    // changed may be smaller than the run. In rows_between_changes_stay the run spans rows 0 to 3,
    // four rows, but only rows 0 and 3 have new bytes, so changed is 2.
    EXPECT_EQ(run.changed, given.changed);
    // Has to be an ASSERT: if the run reached past the end, the copy below would write outside the
    // vector.
    ASSERT_LE(run.offset + run.rows.size(), rows.size());
    std::copy(run.rows.begin(), run.rows.end(),
              rows.begin() + static_cast<std::ptrdiff_t>(run.offset));
    // Velocity results are rounded and then bounded: 101 at 50 percent is 50.5 and becomes 51. A
    // note-on of 4 at 10 percent would round to 0, which means note off in MIDI, so it stays at 1;
    // a note-off of 4 does become 0.
    EXPECT_EQ(midi::encodeRows(rows), given.saved);
    // Rows and titles alike, as reading the saved bytes makes them.
    EXPECT_EQ(describe(rows), describe(midi::parseMidiData(midi::encodeRows(rows))));
    // The run starts and ends on a changed row.
    if (!run.rows.empty()) {
        // A tight run leaves unchanged rows at both ends out, so its first and last rows must
        // differ from the rows read at the same places.
        EXPECT_NE(run.rows.front(), read[run.offset]);
        EXPECT_NE(run.rows.back(), read[run.offset + run.rows.size() - 1]);
    } else {
        // With no rows in the run, front and back may not be called, and nothing may be counted as
        // changed.
        EXPECT_EQ(run.changed, 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransformRowsTest, testing::ValuesIn(TRANSFORM_CASES),
                         caseName<TransformCase>);

// A row the row editor made keeps its own title while its bytes stay; once they change, it takes
// the reader's title for them.
TEST(TransformRowsTitles, OnlyChangedRowsTakeTheReadersTitle) {
    // Editor titles count channels from 1 and the reader's from 0, so the two styles are easy to
    // tell apart: the second row is CH:2 here while its channel field is 1.
    const midi::RowList rows = {midi::makeCommandRow("NoteON: 60 V:100 CH:1", 144, 60, 100, 0),
                                midi::makeCommandRow("NoteON: 62 V:100 CH:2", 144, 62, 100, 1)};
    // Only the second row is on channel 1, so the run must start at offset 1 and leave the first
    // row, with its editor title, out.
    auto run = std::get<midi::TransformedRun>(midi::transformRows(rows, moveChannel(1, 2)));
    ASSERT_EQ(run.offset, 1U);
    ASSERT_EQ(run.rows.size(), 1U);
    // The command stays 144 after the move, because a row holds its channel in a separate field.
    EXPECT_EQ(describe(run.rows[0]), "NoteOn:62 D3 100 CH:2 [144 62 100 2]");
}

// What transformRows makes of the rows the reader reads from bytes: the rows a file holds after
// Transform Rows, as transformBytes must give them.
std::variant<midi::RowList, midi::NoteOutOfRange>
rowsTransformed(const Bytes& bytes, const RowTransform& transform, std::size_t& changed) {
    // Runs the rows through the same read, transform and copy as the table test above, but hands
    // the result back for comparison.
    midi::RowList rows = midi::parseMidiData(bytes);
    auto outcome = midi::transformRows(rows, transform);
    if (const auto* refused = std::get_if<midi::NoteOutOfRange>(&outcome)) {
        return *refused;
    }
    const auto& run = std::get<midi::TransformedRun>(outcome);
    std::copy(run.rows.begin(), run.rows.end(),
              rows.begin() + static_cast<std::ptrdiff_t>(run.offset));
    // Set only on success. After a refusal the caller's count keeps its old value, which
    // expectAgreesWithRows then doesn't read.
    changed = run.changed;
    return rows;
}

// transformBytes agrees with transformRows on the rows read, titles included; it writes only
// channel status bytes (keeping their command) and data bytes, each of the same kind.
void expectAgreesWithRows(const Bytes& bytes, const RowTransform& transform) {
    // Adds the input bytes to each failure message below; for random streams they are recorded
    // nowhere else.
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::size_t rows_changed = 0;
    const auto expected = rowsTransformed(bytes, transform, rows_changed);
    const auto outcome = midi::transformBytes(bytes, transform);
    // Both forms must refuse the same inputs and name the same row and note. If only the row form
    // refuses, the null check on got fails here; if only the byte form does, the one further down
    // fails.
    if (const auto* refused = std::get_if<midi::NoteOutOfRange>(&expected)) {
        const auto* got = std::get_if<midi::NoteOutOfRange>(&outcome);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->offset, refused->offset);
        EXPECT_EQ(got->note, refused->note);
        return;
    }
    const auto* got = std::get_if<midi::TransformedBytes>(&outcome);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->changed, rows_changed);
    // Compared as rows, since the bytes may rightly differ from what encodeRows writes: 90 3C 64
    // 3E 64 keeps its running status at five bytes, where encodeRows would write the status twice
    // and give six.
    EXPECT_EQ(describe(midi::parseMidiData(got->bytes)),
              describe(std::get<midi::RowList>(expected)));
    // Equal length is a rule of transformBytes, and it also keeps the index into got->bytes below
    // within range.
    ASSERT_EQ(got->bytes.size(), bytes.size());
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (got->bytes[at] != bytes[at]) {
            // Only the low four bits, the channel, may differ: 0x91 may become 0x94 but not 0x84.
            // System bytes, 0xF0 and up, fit neither this test nor the next, so a change to one
            // fails.
            const bool status = bytes[at] >= 0x80 && bytes[at] < 0xF0 &&
                                (got->bytes[at] & 0xF0) == (bytes[at] & 0xF0);
            // A data byte must stay below 0x80, or a reader would take it for a status and split
            // the messages differently.
            const bool data = bytes[at] < 0x80 && got->bytes[at] < 0x80;
            EXPECT_TRUE(status || data) << "byte " << at;
        }
    }
}

// refused_at and refused_note are set together, since the test reads the note whenever a row is
// named. In a refused case written stays empty and isn't compared.
struct BytesCase {
    std::string name;
    Bytes read;
    RowTransform transform;
    Bytes written;
    std::size_t changed;
    std::optional<std::size_t> refused_at = std::nullopt; // the row named, counted from 0
    std::optional<int> refused_note = std::nullopt;
};

// changed counts messages, not bytes. In 91 3C 64 3E 64 C1 05 06 two status bytes move to channel
// 4, but each serves two messages, so four are changed. Refused rows count markers too: F8, a
// note, F2 and FC come before the note 121, which is therefore row 4.
const BytesCase BYTES_CASES[] = {
    {"running_status_kept",
     {0x90, 60, 100, 62, 100, 64, 0},
     transposeBy(2),
     {0x90, 62, 100, 64, 100, 66, 0},
     3},
    {"status_shared_by_several_messages_moved_once",
     {0x91, 60, 100, 62, 100, 0xC1, 5, 6},
     moveChannel(1, 4),
     {0x94, 60, 100, 62, 100, 0xC4, 5, 6},
     4},
    {"status_of_other_channel_under_running_status_left",
     {0x90, 60, 100, 62, 100, 0x91, 1, 2},
     moveChannel(1, 4),
     {0x90, 60, 100, 62, 100, 0x94, 1, 2},
     1},
    {"real_time_inside_a_message_stays_where_it_is",
     {0x90, 0xF8, 60, 0xFE, 100, 0xF9, 62, 0xFA, 100},
     {ChannelMove{std::nullopt, 3}, 1, SetVelocity{7}},
     {0x93, 0xF8, 61, 0xFE, 7, 0xF9, 63, 0xFA, 7},
     2},
    {"song_position_and_its_data_kept_byte_for_byte",
     {0xF2, 60, 100, 0x90, 60, 100, 0xF2, 1, 2, 3},
     {ChannelMove{std::nullopt, 9}, 12, SetVelocity{50}},
     {0xF2, 60, 100, 0x99, 72, 50, 0xF2, 1, 2, 3},
     1},
    {"sysex_kept_byte_for_byte_and_ends_running_status",
     {0x90, 60, 100, 0xF0, 0x43, 60, 100, 0xF7, 61, 100, 0x80, 60, 0},
     {ChannelMove{std::nullopt, 9}, 12, SetVelocity{50}},
     {0x99, 72, 50, 0xF0, 0x43, 60, 100, 0xF7, 61, 100, 0x89, 72, 50},
     2},
    {"incomplete_messages_kept_as_they_were",
     {0x90, 60, 0xB0, 7, 0x90, 60, 100, 61},
     moveChannel(std::nullopt, 5),
     {0x90, 60, 0xB0, 7, 0x95, 60, 100, 61},
     1},
    {"note_on_velocity_0_kept_0",
     {0x90, 60, 0, 0x90, 61, 64},
     changeVelocity(ScaleVelocity{200}),
     {0x90, 60, 0, 0x90, 61, 127},
     1},
    {"unchanged_bytes_count_nothing",
     {0xB2, 7, 100, 0xC2, 3},
     moveChannel(std::nullopt, 2),
     {0xB2, 7, 100, 0xC2, 3},
     0},
    {"out_of_range_counts_markers_before_it",
     {0xF8, 0x90, 60, 100, 0xF2, 0xFC, 0x80, 121, 0},
     transposeBy(7),
     {},
     0,
     4,
     121},
    {"out_of_range_downwards", {0xA0, 3, 10}, transposeBy(-4), {}, 0, 0, 3},
};

class TransformBytesTest : public testing::TestWithParam<BytesCase> {};

// Compares with the exact bytes first, which pins down running status, real-time bytes inside
// messages and incomplete messages; a comparison of parsed rows alone could not see these.
TEST_P(TransformBytesTest, WritesTheChangedMessagesWhereTheyStood) {
    const BytesCase& given = GetParam();
    const auto outcome = midi::transformBytes(given.read, given.transform);
    if (given.refused_at) {
        const auto* refused = std::get_if<midi::NoteOutOfRange>(&outcome);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->offset, *given.refused_at);
        EXPECT_EQ(refused->note, *given.refused_note);
    } else {
        // If the transform was refused unexpectedly, std::get throws, and gtest reports that as a
        // failure of this case.
        const auto& done = std::get<midi::TransformedBytes>(outcome);
        EXPECT_EQ(done.bytes, given.written);
        EXPECT_EQ(done.changed, given.changed);
    }
    // The handwritten expectation and the row form must both hold, so a mistake in a table row
    // shows up as a disagreement between the two.
    expectAgreesWithRows(given.read, given.transform);
}

INSTANTIATE_TEST_SUITE_P(Bytes, TransformBytesTest, testing::ValuesIn(BYTES_CASES),
                         caseName<BytesCase>);

TEST(TransformBytes, AgreesWithTransformRowsOnTheirCases) {
    for (const TransformCase& given : TRANSFORM_CASES) {
        // Names the case in failure messages. An ASSERT that fails inside the helper leaves only
        // the helper, so the loop goes on to the next case.
        SCOPED_TRACE(given.name);
        expectAgreesWithRows(given.read, given.transform);
    }
}

// Bytes drawn mostly from what a card holds (data bytes, channel status) with some of every
// system byte; transforms of every part, some taking notes out of range.
TEST(TransformBytes, AgreesWithTransformRowsOnRandomBytes) {
    // The fixed seed repeats the same streams on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(20240611);
    // Both ends are included, so draw(0, 2) gives 0, 1 or 2.
    const auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 4000; ++round) {
        // Length 0 is among the possible draws, so empty input gets tested as well.
        Bytes bytes(static_cast<std::size_t>(draw(0, 40)));
        for (auto& byte : bytes) {
            // Out of 100 values, 60 give a data byte, 25 a channel status and 15 a system byte.
            // Data has to dominate, or few messages would ever be completed.
            const int kind = draw(0, 99);
            byte = static_cast<std::uint8_t>(kind < 60   ? draw(0, 127)
                                             : kind < 85 ? draw(0x80, 0xEF)
                                                         : draw(0xF0, 0xFF));
        }
        RowTransform transform;
        // Two rounds in three move channels; the others leave the channel part unset.
        if (draw(0, 2) > 0) {
            // Half of the moves take every channel. The braces evaluate their parts from left to
            // right, which keeps the order of the draws fixed.
            transform.channel = ChannelMove{
                draw(0, 1) == 0 ? std::nullopt : std::optional<int>(draw(0, 15)), draw(0, 15)};
        }
        // One round in four draws from the full range and can easily push notes below 0 or above
        // 127. The others stay within 3 semitones, so that long streams often get through
        // unrefused; 0 leaves the notes alone.
        transform.transpose = draw(0, 3) == 0 ? draw(-127, 127) : draw(-3, 3);
        switch (draw(0, 2)) {
        case 0:
            transform.velocity = midi::KeepVelocity{};
            break;
        case 1:
            transform.velocity = SetVelocity{draw(0, 127)};
            break;
        default:
            transform.velocity = ScaleVelocity{draw(0, midi::VELOCITY_PERCENT_LIMIT)};
            break;
        }
        expectAgreesWithRows(bytes, transform);
        // Stops at the first round that disagrees and adds its number; otherwise one fault could
        // repeat through thousands of rounds.
        if (HasFailure()) {
            FAIL() << "round " << round;
        }
    }
}

} // namespace
