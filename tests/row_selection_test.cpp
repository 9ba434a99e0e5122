// The commands on several selected rows: Delete Selected Rows, a block moved by one or dragged,
// Select Same Kind, Transform Rows over the selection, and the five row buttons, which act on
// the first selected row alone.
#include "command_harness.hpp"
#include "core/events.hpp"
#include "midi/reader.hpp"
#include "midi_test_support.hpp"
#include "rows/row_commands.hpp"
#include "rows/row_editor.hpp"
#include "scripted_popups.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace events = core::events;

// Eight rows, two markers among the notes: "1 2 C 4 5 S 7 8" (C a Clock, S a Start).
const Bytes EIGHT_ROWS{144, 1, 64, 144, 2,   64, 248, 144, 4, 64,
                       144, 5, 64, 250, 144, 7,  64,  144, 8, 64};

// A note shows as its first data byte and a marker as the first letter of its label. In EIGHT_ROWS
// each note's byte equals its row number counted from 1, so a joined list of labels shows at once
// which rows moved.
std::string label(const midi::Row& row) {
    if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
        return std::to_string(command->data1);
    }
    // std::get throws for a row that is neither kind, so a third kind of row would fail the test
    // here and not pass under a wrong label.
    return std::string(std::get<midi::MarkerRow>(row).label().substr(0, 1));
}

std::vector<std::string> labels(const midi::RowList& rows) {
    std::vector<std::string> all;
    std::transform(rows.begin(), rows.end(), std::back_inserter(all), label);
    return all;
}

class RowSelectionTest : public testing::Test, protected CommandHarness {
protected:
    void SetUp() override {
        // The tests compare popups and refresh counts exactly, so what opening the list records is
        // cleared before the test body runs.
        open(midi::parseMidiData(EIGHT_ROWS));
        forget();
        forgetRefreshes();
    }
    // Builds the labels from the state on each call; a test that compares with an earlier list
    // must keep its own copy.
    std::vector<std::string> rows() const { return labels(state.listbox_data); }
};

// ---- the block commands against a plain list

struct BlockCase {
    std::string name;
    std::string_view key; // Delete Selected Rows, Ctrl+Up, Ctrl+Down, or a drop
    // Positions count from 0 and must be ascending without repeats, because referenceBlock
    // measures a run from the first and last of them.
    std::vector<std::size_t> selection;
    // Counted in the list without the dragged rows: with rows 0 and 1 of eight dragged, 6 is the
    // end of the six that remain.
    std::size_t target = 0; // a drop's: where the first dragged row goes
    // Left empty where the command must ask nothing; the test then expects no popup whatever.
    std::string question;   // Delete Selected Rows': the yes/no popup's text
};

// What a plain list makes of a case: the rows, and the rows selected afterwards. A move that
// cannot be made leaves the list as it is.
struct BlockOutcome {
    std::vector<std::string> rows;
    std::vector<std::size_t> selected;
};

// The expected result, worked out on labels alone and without the editor's code, so that a mistake
// there is not repeated here. Positions past the end are dropped first, as in the case that
// selects 6, 7 and 9 of eight rows.
BlockOutcome referenceBlock(std::vector<std::string> rows, const BlockCase& given) {
    std::vector<std::size_t> chosen;
    for (const std::size_t position : given.selection) {
        if (position < rows.size()) {
            chosen.push_back(position);
        }
    }
    // A run spans as many positions as it has rows: 3, 4, 5 gives 5 - 3 + 1 = 3, while 1 and 3
    // give 3 for two rows. The emptiness test comes first because front and back need an element.
    const bool side_by_side =
        !chosen.empty() && chosen.back() - chosen.front() + 1 == chosen.size();
    std::vector<std::string> taken;
    std::vector<std::string> kept;
    // Splits the rows in two, each part in its old order; that is why rows dragged from apart land
    // together in the order they had.
    for (std::size_t at = 0; at < rows.size(); ++at) {
        (std::find(chosen.begin(), chosen.end(), at) != chosen.end() ? taken : kept)
            .push_back(rows[at]);
    }
    // Puts the taken rows back as one block starting at first, which must not exceed the size of
    // kept. It changes kept itself, so each path calls it once at most.
    const auto blockAt = [&](std::size_t first) {
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(first), taken.begin(), taken.end());
        std::vector<std::size_t> block(taken.size());
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = first + i;
        }
        return BlockOutcome{kept, block};
    };
    if (given.key == events::DELETE_SELECTED_ROWS) {
        // Without this, size() - 1 below would wrap round for a list deleted whole.
        if (kept.empty()) {
            return {kept, {}};
        }
        // The selection goes to the row that moved up into the first deleted place, or to the new
        // last row when there is none: deleting 6 and 7 of eight leaves six rows, and min(6, 5)
        // selects 5.
        return {kept, {std::min(chosen.front(), kept.size() - 1)}};
    }
    if (given.key == events::DROP_ROW) {
        return blockAt(given.target);
    }
    const bool up = given.key == events::MOVE_ROW_UP;
    // Rows apart and a block already at the edge stay put. The check for row 0 also keeps the
    // subtraction below from wrapping round.
    if (!side_by_side || (up && chosen.front() == 0) || (!up && chosen.back() + 1 == rows.size())) {
        return {rows, {}};
    }
    // Moving 3, 4, 5 up leaves "1 2 C 7 8" in kept; inserting at 2 gives "1 2 4 5 S C 7 8", so the
    // marker C has passed below the block.
    return blockAt(up ? chosen.front() - 1 : chosen.front() + 1);
}

// Must stay above BLOCK_CASES, which copies it: objects in one source file are initialised in the
// order they are defined.
const std::vector<std::size_t> ALL_EIGHT{0, 1, 2, 3, 4, 5, 6, 7};

// Selections count from 0 but the questions name rows from 1, so {2, 3, 4} is asked about as "Rows
// 3-5".
const BlockCase BLOCK_CASES[] = {
    {"delete_a_run", events::DELETE_SELECTED_ROWS, {2, 3, 4}, 0, "Delete Rows 3-5"},
    {"delete_rows_apart", events::DELETE_SELECTED_ROWS, {0, 3, 7}, 0, "Delete 3 Rows"},
    {"delete_the_first_rows", events::DELETE_SELECTED_ROWS, {0, 1}, 0, "Delete Rows 1-2"},
    {"delete_the_last_rows", events::DELETE_SELECTED_ROWS, {6, 7}, 0, "Delete Rows 7-8"},
    {"delete_the_whole_list", events::DELETE_SELECTED_ROWS, ALL_EIGHT, 0, "Delete Rows 1-8"},
    {"delete_the_markers", events::DELETE_SELECTED_ROWS, {2, 5}, 0, "Delete 2 Rows"},
    {"delete_one_row", events::DELETE_SELECTED_ROWS, {5}, 0, "Delete Row 6"},
    {"delete_leaves_out_rows_past_the_end",
     events::DELETE_SELECTED_ROWS,
     {6, 7, 9},
     0,
     "Delete Rows 7-8"},
    {"up_a_run_over_a_marker", events::MOVE_ROW_UP, {3, 4, 5}, 0, ""},
    {"up_the_first_rows_stays", events::MOVE_ROW_UP, {0, 1}, 0, ""},
    {"up_rows_apart_stays", events::MOVE_ROW_UP, {1, 3}, 0, ""},
    {"up_the_whole_list_stays", events::MOVE_ROW_UP, ALL_EIGHT, 0, ""},
    {"down_a_run", events::MOVE_ROW_DOWN, {1, 2}, 0, ""},
    {"down_to_the_end", events::MOVE_ROW_DOWN, {5, 6}, 0, ""},
    {"down_the_last_rows_stays", events::MOVE_ROW_DOWN, {6, 7}, 0, ""},
    {"down_rows_apart_stays", events::MOVE_ROW_DOWN, {4, 6}, 0, ""},
    {"drop_a_run_at_the_top", events::DROP_ROW, {4, 5, 6}, 0, ""},
    {"drop_a_run_at_the_end", events::DROP_ROW, {0, 1}, 6, ""},
    {"drop_rows_apart_in_order", events::DROP_ROW, {0, 2, 7}, 3, ""},
    {"drop_rows_apart_gathered_at_the_first", events::DROP_ROW, {1, 3, 5}, 1, ""},
};

class BlockCommand : public RowSelectionTest, public testing::WithParamInterface<BlockCase> {};

// Each made, undone and made again: the list as the plain list has it each time, and one step.
TEST_P(BlockCommand, MatchesAPlainListAndIsOneUndoStep) {
    const BlockCase& given = GetParam();
    const std::vector<std::string> start = rows();
    const BlockOutcome expected = referenceBlock(start, given);
    // Decides everything checked below: one refresh and one history entry for a change, none for a
    // move that cannot be made.
    const bool changes = expected.rows != start || given.key == events::DELETE_SELECTED_ROWS;
    if (given.key == events::DROP_ROW) {
        // A drop carries its rows and target in the event's own drop fields, so it is built by
        // hand and dispatched, where the other commands go through press.
        core::Event event{std::string(given.key), {}, given.selection};
        event.drop.row = given.selection.front();
        event.drop.rows = given.selection;
        event.drop.target_row = given.target;
        dispatch(event);
    } else {
        if (given.key == events::DELETE_SELECTED_ROWS) {
            popups.answers = {"Yes"};
        }
        press(given.key, given.selection);
    }
    EXPECT_EQ(rows(), expected.rows);
    EXPECT_EQ(views.list_refreshes, changes ? 1 : 0);
    // The model gives no selection for a move that stays, so the selection is compared only after
    // a change.
    if (changes) {
        EXPECT_EQ(views.selected_rows, expected.selected);
    }
    std::vector<PopupCall> asked;
    if (!given.question.empty()) {
        asked.push_back({"yes/no", given.question});
    }
    EXPECT_EQ(popups.calls, asked);
    // Stops the test on a wrong count, since the undo and redo below rely on exactly one step.
    ASSERT_EQ(state.history.changes().size(), changes ? 1U : 0U);
    if (!changes) {
        return;
    }
    const std::vector<std::string> made = rows();
    press(events::UNDO);
    EXPECT_EQ(rows(), start);
    press(events::REDO);
    EXPECT_EQ(rows(), made);
    EXPECT_FALSE(state.history.canRedo());
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockCommand, testing::ValuesIn(BLOCK_CASES), caseName<BlockCase>);

// Undo selects the rows it put back, and redo the block it moved again.
TEST_F(RowSelectionTest, UndoAndRedoSelectTheRowsTheyPutBackOrMove) {
    popups.answers = {"Yes"};
    press(events::DELETE_SELECTED_ROWS, {1, 4, 5});
    press(events::UNDO);
    EXPECT_EQ(views.selected_rows, (std::vector<std::size_t>{1, 4, 5}));
    press(events::REDO);
    EXPECT_EQ(views.selected_rows, (std::vector<std::size_t>{1}));

    // The redone delete left five rows. Taking 0 and 2 out leaves three, so target 3 is the end
    // and the block lies at 3 and 4.
    core::Event drop{std::string(events::DROP_ROW), {}, {0, 2}};
    drop.drop.row = 0;
    drop.drop.rows = {0, 2};
    drop.drop.target_row = 3;
    dispatch(drop);
    press(events::UNDO);
    EXPECT_EQ(views.selected_rows, (std::vector<std::size_t>{0, 2}));
    press(events::REDO);
    EXPECT_EQ(views.selected_rows, (std::vector<std::size_t>{3, 4}));
}

TEST_F(RowSelectionTest, DeleteSelectedRowsChangesNothingUnlessAnsweredYes) {
    // One answer for each of the first two presses. The other two, with nothing selected and with
    // only position 8 of a list that ends at 7, must show the message without asking.
    popups.answers = {"No", std::nullopt};
    press(events::DELETE_SELECTED_ROWS, {1, 2});
    press(events::DELETE_SELECTED_ROWS, {1, 2});
    press(events::DELETE_SELECTED_ROWS);
    press(events::DELETE_SELECTED_ROWS, {8});
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"yes/no", "Delete Rows 2-3"},
                                      {"yes/no", "Delete Rows 2-3"},
                                      {"message", "You must select a row to delete"},
                                      {"message", "You must select a row to delete"}}));
    EXPECT_EQ(rows(), labels(midi::parseMidiData(EIGHT_ROWS)));
    EXPECT_FALSE(state.history.canUndo());
    EXPECT_EQ(views.list_refreshes, 0);
}

// A drop made from a list that has changed since names rows that are gone.
TEST_F(RowSelectionTest, ADropOfRowsNoLongerThereMovesNothing) {
    core::Event drop{std::string(events::DROP_ROW), {}, {}};
    drop.drop.row = 6;
    // Row 6 still exists and row 8 does not. One missing row stops the whole drop, whereas Delete
    // Selected Rows leaves such rows out and deletes the rest.
    drop.drop.rows = {6, 8};
    drop.drop.target_row = 0;
    dispatch(drop);
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"message", "You must select a row to move"}}));
    EXPECT_FALSE(state.history.canUndo());
}

TEST(DeleteQuestion, NamesOneRowARunOrHowManyRowsApart) {
    EXPECT_EQ(rows::deleteQuestion(std::vector<std::size_t>{2}), "Delete Row 3");
    EXPECT_EQ(rows::deleteQuestion(std::vector<std::size_t>{2, 3, 4}), "Delete Rows 3-5");
    // Rows apart are only counted, since a range from first to last would name rows that stay.
    EXPECT_EQ(rows::deleteQuestion(std::vector<std::size_t>{0, 2, 4, 6}), "Delete 4 Rows");
}

// ---- the five buttons: the first selected row alone

struct ButtonCase {
    std::string name;
    std::string_view key;
    std::optional<std::string> answer;      // the prompt's or the question's, if it asks
    std::optional<midi::CommandRow> edited; // the row editor's, if it opens
    // The one popup expected; the whole list of calls is compared, so a second popup fails the
    // case.
    PopupCall popup;
    std::string order;
};

const ButtonCase BUTTON_CASES[] = {
    {"new_row_still_at_the_end",
     events::NEW_ROW,
     std::nullopt,
     midi::makeCommandRow("new", 144, 77, 1, 0),
     {"editor", "new 176"},
     "1 2 C 4 5 S 7 8 77"},
    {"move_row",
     events::MOVE_ROW,
     "1",
     std::nullopt,
     {"prompt", "Move Row 2 to row number:"},
     "2 1 C 4 5 S 7 8"},
    {"copy_row",
     events::COPY_ROW,
     "Yes",
     std::nullopt,
     {"yes/no", "Copy Row 2"},
     "1 2 C 4 5 S 7 8 2"},
    {"delete_row",
     events::DELETE_ROW,
     "Yes",
     std::nullopt,
     {"yes/no", "Delete Row 2"},
     "1 C 4 5 S 7 8"},
    {"edit_row",
     events::EDIT_ROW,
     std::nullopt,
     midi::makeCommandRow("edited", 144, 99, 1, 0),
     {"editor", "NoteOn:2 D-2 64 CH:0 144"},
     "1 99 C 4 5 S 7 8"},
};

class FirstSelectedRow : public RowSelectionTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(FirstSelectedRow, IsTheOneRowTheButtonActsOnAndNames) {
    const ButtonCase& given = GetParam();
    if (given.answer) {
        popups.answers = {given.answer};
    }
    if (given.edited) {
        popups.edited = {given.edited};
    }
    // Position 1 is the row the popups call Row 2. Were 3 or 4 acted on too, the order or the
    // single history entry would show it.
    press(given.key, {1, 3, 4});
    EXPECT_EQ(popups.calls, std::vector<PopupCall>{given.popup});
    std::string order;
    for (const std::string& row : rows()) {
        order += (order.empty() ? "" : " ") + row;
    }
    EXPECT_EQ(order, given.order);
    EXPECT_EQ(state.history.changes().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Buttons, FirstSelectedRow, testing::ValuesIn(BUTTON_CASES),
                         caseName<ButtonCase>);

// ---- Select Same Kind

struct SameKindCase {
    std::string name;
    // The first selected row is the lowest position, not the first listed: {3, 1, 8} lists the
    // controller row first, yet the rows matched are those of row 1, the channel 10 notes at 1 and
    // 6.
    std::vector<std::size_t> selection;
    std::vector<std::size_t> selected;
};

// Notes on channels 1 and 10, a controller on channel 1, and markers.
const Bytes KINDS{0x90, 60, 100,  0x99, 36, 100, 0xF8, 0xB0, 7,  100, 0x90,
                  62,   90, 0xFA, 0x99, 38, 90,  0xF8, 0x80, 60, 0};

const SameKindCase SAME_KIND_CASES[] = {
    {"notes_of_one_channel", {0}, {0, 4}},
    {"notes_of_channel_10_from_the_first_selected", {3, 1, 8}, {1, 6}},
    {"the_same_marker", {2}, {2, 7}},
    {"a_marker_of_its_own", {5}, {5}},
    {"note_off_is_a_kind_of_its_own", {8}, {8}},
};

class SelectSameKind : public RowSelectionTest, public testing::WithParamInterface<SameKindCase> {};

TEST_P(SelectSameKind, SelectsEveryRowOfTheFirstSelectedRowsCommandAndChannel) {
    open(midi::parseMidiData(KINDS), "kinds.srq");
    // Opening a second list over the one from SetUp may refresh the views again, and the test
    // expects a count of 0.
    forgetRefreshes();
    press(events::SELECT_SAME_KIND, GetParam().selection);
    EXPECT_EQ(views.selected_rows, GetParam().selected);
    EXPECT_EQ(views.list_refreshes, 0) << "the list itself stays as it is";
    EXPECT_FALSE(state.history.canUndo());
}

INSTANTIATE_TEST_SUITE_P(Rows, SelectSameKind, testing::ValuesIn(SAME_KIND_CASES),
                         caseName<SameKindCase>);

TEST_F(RowSelectionTest, SelectSameKindNeedsASelectedRow) {
    press(events::SELECT_SAME_KIND);
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"message", "You must select a row to match"}}));
}

// ---- Transform Rows over the selection

struct TransformSelectionCase {
    std::string name;
    std::vector<std::size_t> selection;
    // The range counts from 1 and includes both ends: the selection {3, 4, 5} proposes rows 4 to
    // 6. None or one selected row proposes all eight.
    core::TransformChoice proposed;
    bool offered = false;       // "Selected rows only"
    // For rows 0, 4 and 6, true changes only the notes 1, 5 and 7, and false changes every note in
    // rows 1 to 7, leaving 8 alone. Markers in the range keep their labels either way.
    bool selected_only = false; // the answer's
    std::string order;          // notes transposed by 10
};

const TransformSelectionCase TRANSFORM_SELECTION_CASES[] = {
    {"no_selection_every_row", {}, {1, 8, {}}, false, false, "11 12 C 14 15 S 17 18"},
    {"one_row_every_row", {3}, {1, 8, {}}, false, false, "11 12 C 14 15 S 17 18"},
    {"a_run_is_the_range", {3, 4, 5}, {4, 6, {}}, false, false, "1 2 C 14 15 S 7 8"},
    {"rows_apart_offer_themselves", {0, 4, 6}, {1, 7, {}, true}, true, true, "11 2 C 4 15 S 17 8"},
    {"rows_apart_or_their_range", {0, 4, 6}, {1, 7, {}, true}, true, false, "11 12 C 14 15 S 17 8"},
};

class TransformSelection : public RowSelectionTest,
                           public testing::WithParamInterface<TransformSelectionCase> {};

TEST_P(TransformSelection, StartsOnTheSelectionAndChangesTheRowsChosen) {
    const TransformSelectionCase& given = GetParam();
    // Starts from the proposal, so the range applied is the one the command should have offered,
    // and only the transpose and the tick are the user's.
    core::TransformChoice answer = given.proposed;
    answer.transform.transpose = 10;
    answer.selected_only = given.selected_only;
    popups.transforms = {answer};
    press(events::TRANSFORM_ROWS, given.selection);
    EXPECT_EQ(popups.transform_proposals, std::vector<core::TransformChoice>{given.proposed});
    EXPECT_EQ(popups.selected_only_offers, std::vector<bool>{given.offered});
    std::string order;
    for (const std::string& row : rows()) {
        order += (order.empty() ? "" : " ") + row;
    }
    EXPECT_EQ(order, given.order);
    if (given.selection.size() > 1) {
        EXPECT_EQ(views.selected_rows, given.selection) << "the selection stays";
    }
    // A single undo must bring every row back, however many the transform changed.
    press(events::UNDO);
    EXPECT_EQ(rows(), labels(midi::parseMidiData(EIGHT_ROWS)));
}

INSTANTIATE_TEST_SUITE_P(Selections, TransformSelection,
                         testing::ValuesIn(TRANSFORM_SELECTION_CASES),
                         caseName<TransformSelectionCase>);

} // namespace
