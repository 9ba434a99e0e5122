// Transform Rows through the dispatch, its dialog scripted.
#include "command_harness.hpp"
#include "core/events.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"

#include <gtest/gtest.h>

namespace {

namespace events = core::events;

class TransformRowsCommand : public testing::Test, protected CommandHarness {
protected:
    // Opens a file of these bytes; the console, the popups and the list's refreshes count from
    // then on.
    void openBytes(const Bytes& bytes) {
        open(midi::parseMidiData(bytes));
        forget();
        forgetRefreshes();
    }
    Bytes saved() const { return midi::encodeRows(state.listbox_data); }
};

// Five notes on channel 0 (the user's 1), one a row apart: 90 3C 64, 90 3D 64, ...
const Bytes FIVE_NOTES = {0x90, 60,   100, 0x90, 61,   100, 0x90, 62,
                          100,  0x90, 63,  100,  0x90, 64,  100};

struct RangeCase {
    std::string name;
    std::size_t from_row; // as the list numbers rows, from 1
    std::size_t to_row;
    Bytes saved; // after moving every channel to the user's channel 3
    std::string console;
};

const RangeCase RANGE_CASES[] = {
    {"every_row",
     1,
     5,
     {0x92, 60, 100, 0x92, 61, 100, 0x92, 62, 100, 0x92, 63, 100, 0x92, 64, 100},
     "Transform rows 1-5: 5 rows changed\n"},
    {"middle_rows",
     2,
     4,
     {0x90, 60, 100, 0x92, 61, 100, 0x92, 62, 100, 0x92, 63, 100, 0x90, 64, 100},
     "Transform rows 2-4: 3 rows changed\n"},
    {"first_row_alone",
     1,
     1,
     {0x92, 60, 100, 0x90, 61, 100, 0x90, 62, 100, 0x90, 63, 100, 0x90, 64, 100},
     "Transform rows 1-1: 1 rows changed\n"},
    {"last_row_alone",
     5,
     5,
     {0x90, 60, 100, 0x90, 61, 100, 0x90, 62, 100, 0x90, 63, 100, 0x92, 64, 100},
     "Transform rows 5-5: 1 rows changed\n"},
};

class TransformRowsRange : public TransformRowsCommand,
                           public testing::WithParamInterface<RangeCase> {};

TEST_P(TransformRowsRange, ChangesTheRowsNumberedAsTheListShowsThem) {
    openBytes(FIVE_NOTES);
    popups.transforms = {core::TransformChoice{
        GetParam().from_row, GetParam().to_row, {midi::ChannelMove{std::nullopt, 2}, 0, {}}}};
    press(events::TRANSFORM_ROWS, {2});
    EXPECT_EQ(saved(), GetParam().saved);
    EXPECT_EQ(console.str(), GetParam().console);
    EXPECT_EQ(views.selected_row, 2U) << "the selection stays on its row";
}

INSTANTIATE_TEST_SUITE_P(Rows, TransformRowsRange, testing::ValuesIn(RANGE_CASES),
                         caseName<RangeCase>);

TEST_F(TransformRowsCommand, OpensOnEveryRowWithNothingChosen) {
    openBytes(FIVE_NOTES);
    popups.transforms = {std::nullopt};
    press(events::TRANSFORM_ROWS);
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"transform", "5 rows"}}));
    EXPECT_EQ(popups.transform_proposals, (std::vector<core::TransformChoice>{{1, 5, {}}}));
}

// Markers among them, rows of every kind: one Ctrl+Z gives every byte and title back.
TEST_F(TransformRowsCommand, IsOneUndoStepThatRestoresEveryByte) {
    openBytes(Bytes{0xC0, 5,    0x90, 60, 100,  0xF8, 0xB1, 7,    90, 0x80, 60,
                    0,    0xF2, 1,    2,  0xE0, 0,    64,   0xA3, 60, 9});
    const midi::RowList loaded = state.listbox_data;
    const Bytes loaded_bytes = saved();
    popups.transforms = {core::TransformChoice{
        1, loaded.size(), {midi::ChannelMove{std::nullopt, 9}, 12, midi::ScaleVelocity{150}}}};
    press(events::TRANSFORM_ROWS, {3});
    const midi::RowList transformed = state.listbox_data;
    EXPECT_EQ(saved(), (Bytes{0xC9, 5, 0x99, 72, 127, 0xF8, 0xB9, 7, 90, 0x89, 72, 0, 0xF2, 0xE9, 0,
                              64, 0xA9, 72, 9}));
    EXPECT_EQ(views.unsaved_changes, "Unsaved changes: " + card.path("song.srq"));

    press(events::UNDO);
    EXPECT_EQ(saved(), loaded_bytes);
    EXPECT_EQ(state.listbox_data, loaded);
    EXPECT_FALSE(state.history.canUndo());
    EXPECT_EQ(views.unsaved_changes, "");

    press(events::REDO);
    EXPECT_EQ(state.listbox_data, transformed);
}

// One row changed near the top of a long list: its undo step holds that row, not the room the
// transform made for the rest of the list nor the title block the list was read into, whether
// the change stands or is undone; every title comes back as it was each time.
TEST_F(TransformRowsCommand, OneRowChangedNearTheTopIsAllItsUndoStepHolds) {
    Bytes bytes;
    for (int i = 0; i < 10'000; ++i) {
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i == 2 ? 0xB1 : 0xB0), 7,
                                   static_cast<std::uint8_t>(i % 128)});
    }
    openBytes(bytes);
    const midi::RowList loaded = state.listbox_data;
    popups.transforms = {core::TransformChoice{1, loaded.size(), {midi::ChannelMove{1, 5}, 0, {}}}};
    press(events::TRANSFORM_ROWS);
    ASSERT_EQ(console.str(), "Transform rows 1-10000: 1 rows changed\n");
    const midi::RowList transformed = state.listbox_data;
    const std::size_t row_bytes = sizeof(midi::Row) + midi::displayText(transformed[2]).size();
    const auto step_bytes = [this] { return core::heldBytes(state.history.changes().back()); };
    for (int round = 0; round < 2; ++round) {
        EXPECT_LE(step_bytes(), 2 * row_bytes) << "made, round " << round;
        press(events::UNDO);
        EXPECT_EQ(state.listbox_data, loaded) << "round " << round;
        EXPECT_LE(step_bytes(), 2 * row_bytes) << "undone, round " << round;
        press(events::REDO);
        EXPECT_EQ(state.listbox_data, transformed) << "round " << round;
    }
}

TEST_F(TransformRowsCommand, CancelChangesNothing) {
    openBytes(FIVE_NOTES);
    popups.transforms = {std::nullopt};
    press(events::TRANSFORM_ROWS, {0});
    EXPECT_EQ(saved(), FIVE_NOTES);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(views.list_refreshes, 0);
    EXPECT_FALSE(state.history.canUndo());
}

// The popup names the first note out of range by its row number; the dialog then opens again
// on the same choice, to be mended or cancelled.
TEST_F(TransformRowsCommand, NoteOutOfRangeRefusesNamingItsRowAndAsksAgain) {
    openBytes(Bytes{0x90, 100, 1, 0xF8, 0x90, 120, 1, 0x80, 119, 0});
    const core::TransformChoice up_8{1, 4, {std::nullopt, 8, {}}};
    const core::TransformChoice up_7{1, 4, {std::nullopt, 7, {}}};
    popups.transforms = {up_8, up_7};
    press(events::TRANSFORM_ROWS);
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"transform", "4 rows"},
                  {"message", "Row 3: note 120 transposed by +8 is outside 0..127; no row changed"},
                  {"transform", "4 rows"}}));
    EXPECT_EQ(popups.transform_proposals[1], up_8);
    EXPECT_EQ(saved(), (Bytes{0x90, 107, 1, 0xF8, 0x90, 127, 1, 0x80, 126, 0}));
    EXPECT_EQ(console.str(), "Transform rows 1-4: 3 rows changed\n");
}

TEST_F(TransformRowsCommand, NothingChangedIsSaidButNoUndoStep) {
    openBytes(Bytes{0x92, 60, 100, 0xF8});
    popups.transforms = {core::TransformChoice{1, 2, {midi::ChannelMove{std::nullopt, 2}, 0, {}}}};
    press(events::TRANSFORM_ROWS);
    EXPECT_EQ(console.str(), "Transform rows 1-2: 0 rows changed\n");
    EXPECT_FALSE(state.history.canUndo());
    EXPECT_EQ(views.list_refreshes, 0);
}

// As Save File refuses: with no command file, then with nothing in it.
TEST_F(TransformRowsCommand, NoRowsRefusesBeforeTheDialog) {
    card.file("song.srq");
    start();
    select("");
    press(events::TRANSFORM_ROWS);
    select("song.srq");
    press(events::TRANSFORM_ROWS);
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"message", "You must first select a .srq file."},
                                      {"message", "Nothing to transform."}}));
}

struct OutOfRangeCase {
    std::string name;
    core::TransformChoice choice; // over five rows
};

const OutOfRangeCase OUT_OF_RANGE_CASES[] = {
    {"row_zero", {0, 5, {std::nullopt, 1, {}}}},
    {"past_the_last_row", {1, 6, {std::nullopt, 1, {}}}},
    {"first_after_last", {4, 3, {std::nullopt, 1, {}}}},
    {"channel_16", {1, 5, {midi::ChannelMove{std::nullopt, 16}, 0, {}}}},
    {"from_channel_negative", {1, 5, {midi::ChannelMove{-2, 3}, 0, {}}}},
    {"transpose_past_127", {1, 5, {std::nullopt, -128, {}}}},
    {"velocity_128", {1, 5, {std::nullopt, 0, midi::SetVelocity{128}}}},
    {"scale_past_the_limit", {1, 5, {std::nullopt, 0, midi::ScaleVelocity{401}}}},
};

class TransformRowsOutOfRange : public TransformRowsCommand,
                                public testing::WithParamInterface<OutOfRangeCase> {};

// The dialog offers no such value; a choice with one is refused whole.
TEST_P(TransformRowsOutOfRange, IsRefusedAndChangesNothing) {
    openBytes(FIVE_NOTES);
    popups.transforms = {GetParam().choice};
    press(events::TRANSFORM_ROWS);
    EXPECT_EQ(popups.calls.back(),
              (PopupCall{"message", "Transform Rows: a value is out of range"}));
    EXPECT_EQ(saved(), FIVE_NOTES);
    EXPECT_FALSE(state.history.canUndo());
}

INSTANTIATE_TEST_SUITE_P(Choices, TransformRowsOutOfRange, testing::ValuesIn(OUT_OF_RANGE_CASES),
                         caseName<OutOfRangeCase>);

} // namespace
