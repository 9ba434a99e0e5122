#include "midi/reader.hpp"
#include "midi/transform.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using midi::ChannelMove;
using midi::RowTransform;
using midi::ScaleVelocity;
using midi::SetVelocity;

RowTransform moveChannel(std::optional<int> from, int to) {
    return {ChannelMove{from, to}, 0, {}};
}
RowTransform transposeBy(int semitones) {
    return {std::nullopt, semitones, {}};
}
RowTransform changeVelocity(midi::VelocityChange change) {
    return {std::nullopt, 0, change};
}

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

TEST_P(TransformRowsTest, ChangesWhatItShouldTitledAsTheReaderTitles) {
    const TransformCase& given = GetParam();
    midi::RowList rows = midi::parseMidiData(given.read);
    const midi::RowList read = rows;
    auto outcome = midi::transformRows(rows, given.transform);

    if (given.refused_at) {
        const auto* refused = std::get_if<midi::NoteOutOfRange>(&outcome);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->offset, *given.refused_at);
        EXPECT_EQ(refused->note, std::get<midi::CommandRow>(read[*given.refused_at]).data1);
        return;
    }
    auto& run = std::get<midi::TransformedRun>(outcome);
    EXPECT_EQ(run.changed, given.changed);
    ASSERT_LE(run.offset + run.rows.size(), rows.size());
    std::copy(run.rows.begin(), run.rows.end(),
              rows.begin() + static_cast<std::ptrdiff_t>(run.offset));
    EXPECT_EQ(midi::encodeRows(rows), given.saved);
    // Rows and titles alike, as reading the saved bytes makes them.
    EXPECT_EQ(describe(rows), describe(midi::parseMidiData(midi::encodeRows(rows))));
    // The run starts and ends on a changed row.
    if (!run.rows.empty()) {
        EXPECT_NE(run.rows.front(), read[run.offset]);
        EXPECT_NE(run.rows.back(), read[run.offset + run.rows.size() - 1]);
    } else {
        EXPECT_EQ(run.changed, 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransformRowsTest, testing::ValuesIn(TRANSFORM_CASES),
                         caseName<TransformCase>);

// A row the row editor made keeps its own title while its bytes stay; once they change, it takes
// the reader's title for them.
TEST(TransformRowsTitles, OnlyChangedRowsTakeTheReadersTitle) {
    const midi::RowList rows = {midi::makeCommandRow("NoteON: 60 V:100 CH:1", 144, 60, 100, 0),
                                midi::makeCommandRow("NoteON: 62 V:100 CH:2", 144, 62, 100, 1)};
    auto run = std::get<midi::TransformedRun>(midi::transformRows(rows, moveChannel(1, 2)));
    ASSERT_EQ(run.offset, 1U);
    ASSERT_EQ(run.rows.size(), 1U);
    EXPECT_EQ(describe(run.rows[0]), "NoteOn:62 D3 100 CH:2 [144 62 100 2]");
}

} // namespace
