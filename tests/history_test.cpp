/*
 * Checks the undo history from two sides. The HistoryTest cases press the editor's commands
 * through the harness and compare the list's rows as text, and the later tests call
 * core::RowHistory directly on a plain RowList. There the list is changed first and the change
 * recorded after it, and undo and redo are then given that same list to work on. The remaining
 * cases measure how much memory a recorded step holds, and check the runs that steps use to name
 * rows lying apart.
 */
#include "command_harness.hpp"
#include "core/history.hpp"
#include "midi/reader.hpp"
#include "midi/title.hpp"
#include "midi_test_support.hpp"
#include "rows/row_commands.hpp"
#include "rows/row_editor.hpp"
#include "scripted_popups.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

// A file of five notes numbered 1 to 5, open.
class HistoryTest : public testing::Test, protected CommandHarness {
protected:
    // The number goes into the first data byte, which note() reads back, so a test can tell the
    // rows apart after they have moved.
    void SetUp() override {
        midi::RowList notes;
        for (int i = 1; i <= 5; ++i) {
            notes.emplace_back(midi::makeCommandRow("", 144, i, 64, 0));
        }
        open(notes);
    }
    std::vector<std::string> rows() const { return describe(state.listbox_data); }
    // Holds for command rows alone: std::get throws on a marker row, so it suits tests whose rows
    // are all notes.
    int note(std::size_t row) const {
        return std::get<midi::CommandRow>(state.listbox_data[row]).data1;
    }
};

TEST_F(HistoryTest, UndoAndRedoWalkALongRandomSequenceOfRowCommands) {
    // A fixed seed gives the same commands on every run, so a failure can be repeated.
    std::mt19937 random(9);
    // One picture of the list for each recorded step, with the loaded list at index 0. An
    // iteration may therefore make one step at most, or the pictures and the undo steps would no
    // longer pair up.
    std::vector<std::vector<std::string>> states{rows()};
    for (int step = 0; step < 400; ++step) {
        const int refreshes = views.list_refreshes;
        const std::size_t count = state.listbox_data.size();
        // The list can run empty through the deletes and cuts; the check keeps the remainder from
        // dividing by zero, and the command is then pressed with nothing selected.
        const std::vector<std::size_t> selection =
            count == 0 ? std::vector<std::size_t>{} : std::vector<std::size_t>{random() % count};
        // Several rows, side by side or apart, for the commands on the whole selection.
        std::vector<std::size_t> several;
        if (count > 0) {
            // Both ends stay inside the list. With 5 rows and first at 1, last is 1 to 4; if it is
            // 4, the rows chosen are 1, 2, 3, 4 side by side, or 1 and 3 apart.
            const std::size_t first = random() % count;
            const std::size_t last = first + random() % (count - first);
            const bool apart = random() % 2 == 0;
            for (std::size_t row = first; row <= last; row += apart ? 2 : 1) {
                several.push_back(row);
            }
        }
        switch (random() % 12) {
        case 0:
            popups.edited = {std::get<midi::CommandRow>(rows::composeRow(
                {static_cast<int>(random() % 7), std::to_string(random() % 128), "1", 1}))};
            press("_NewRow_");
            break;
        case 1:
            // With 5 rows the answer is anything from 0 to 6, so a number greater than the count
            // of rows is tried too.
            popups.answers = {std::to_string(random() % (count + 2))};
            press("_MoveRow_", selection);
            break;
        case 2:
            popups.answers = {"Yes"};
            press("_CopyRow_", selection);
            break;
        case 3:
            popups.answers = {"Yes"};
            press("_DeleteRow_", selection);
            break;
        case 4:
            popups.edited = {std::get<midi::CommandRow>(rows::composeRow({3, "7", "5", 2}))};
            press("_EditRow_", selection);
            break;
        case 5: {
            // Over a range, Transform Rows changes some rows and not others, or refuses and is
            // cancelled when asked again.
            const std::size_t first = count == 0 ? 1 : 1 + random() % count;
            // Both ends count from 1 and last is never before first: with 5 rows and first at 4,
            // last is 4 or 5. An empty list still gets the range 1 to 1.
            const std::size_t last = count == 0 ? 1 : first + random() % (count - first + 1);
            const midi::RowTransform transform{
                midi::ChannelMove{std::nullopt, static_cast<int>(random() % 3)},
                static_cast<int>(random() % 7) - 3, midi::ScaleVelocity{50}};
            popups.transforms = {core::TransformChoice{first, last, transform}, std::nullopt};
            press("_TransformRows_", selection);
            break;
        }
        case 6:
            press(random() % 2 ? "_MoveRowUp_" : "_MoveRowDown_", selection);
            break;
        case 7:
            popups.answers = {"Yes"};
            press("_DeleteSelectedRows_", several);
            break;
        case 8: {
            // An empty selection has no front row to drag.
            if (several.empty()) {
                break;
            }
            core::Event drop{"_DropRow_", {}, several};
            drop.drop.row = several.front();
            drop.drop.rows = several;
            // As many targets as there are gaps around the rows that stay: with 5 rows and 2
            // dragged, 0 to 3. The selection is never larger than the list, so the subtraction
            // can't wrap around.
            drop.drop.target_row = random() % (count - several.size() + 1);
            dispatch(drop);
            break;
        }
        case 9:
            press("_CutRows_", several);
            break;
        case 10:
            // Copy Rows changes no row and is no step; now and then another program copies
            // text in between, hex or words.
            press("_CopyRows_", several);
            if (random() % 4 == 0) {
                // The text replaces the rows just copied, so the paste finds text alone on the
                // clipboard.
                clipboard.putText(random() % 2 ? "B0 07 64\r\nC0 05\r\n" : "volume up");
            }
            press("_PasteRows_", selection);
            break;
        default:
            // A block by one; also Select Same Kind, which changes no row and is no step.
            press("_SelectSameKind_", selection);
            press(random() % 2 ? "_MoveRowUp_" : "_MoveRowDown_", several);
            break;
        }
        // A command that asks nothing leaves its scripted answers unused, and the next command
        // would be given them.
        popups.answers.clear();
        popups.edited.clear();
        popups.transforms.clear();
        // Every change refreshes the list, also one that leaves it looking the same.
        if (views.list_refreshes != refreshes) {
            states.push_back(rows());
        }
    }
    // Walks back from the newest picture. The first mismatch ends the test, since every comparison
    // after it would start from a wrong list.
    for (std::size_t back = states.size() - 1; back > 0; --back) {
        press("_Undo_");
        ASSERT_EQ(rows(), states[back - 1]) << "undo to state " << back - 1;
    }
    press("_Undo_"); // nothing left to undo: nothing changes
    EXPECT_EQ(rows(), states.front());
    // Starts from the loaded list, so this also shows that the undo with nothing left did not
    // disturb what can be redone.
    for (std::size_t forward = 1; forward < states.size(); ++forward) {
        press("_Redo_");
        ASSERT_EQ(rows(), states[forward]) << "redo to state " << forward;
    }
}

TEST_F(HistoryTest, NewChangeDropsWhatCouldBeRedone) {
    popups.answers = {"Yes", "Yes"};
    press("_DeleteRow_", {0});
    press("_Undo_");
    press("_CopyRow_", {4});
    press("_Redo_");
    // Five rows and the copy make six. Had the delete still been there to redo, five would be left
    // and the first note would be 2.
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_EQ(note(0), 1);
}

TEST_F(HistoryTest, MoveUpAndDownByOneThroughTheMoveRule) {
    press("_MoveRowUp_", {0}); // already first: nothing
    press("_MoveRowDown_", {0});
    press("_MoveRowDown_", {4}); // already last: nothing
    press("_MoveRowUp_", {4});
    std::string order;
    for (std::size_t row = 0; row < state.listbox_data.size(); ++row) {
        order += std::to_string(note(row));
    }
    // 12345 becomes 21345 when the first row goes down, then 21354 when the last goes up. That row
    // ends at index 3, and the selection goes with it.
    EXPECT_EQ(order, "21354");
    EXPECT_EQ(views.selected_row, 3u);
    EXPECT_TRUE(popups.calls.empty());
}

TEST_F(HistoryTest, FindSelectsTheNextMatchWrappingAndIgnoringCase) {
    open(midi::parseMidiData(Bytes{176, 7, 100, 144, 60, 100, 176, 7, 90, 248}), "find.srq");
    popups.answers = {"volume", "nothing like it"};
    press("_Find_", {0});
    // The search begins after the selected row: row 0 matches as well, but row 2 is found first.
    // Find Next from row 2 passes the clock at row 3 and wraps to row 0.
    EXPECT_EQ(views.selected_row, 2u);
    press("_FindNext_", {2});
    EXPECT_EQ(views.selected_row, 0u);
    // Emptied so that a selection left by the search before can't pass for a new one.
    views.selected_row.reset();
    press("_Find_", {0});
    EXPECT_EQ(views.selected_row, std::nullopt);
    // Only the two Finds asked for text: Find Next reuses the last one, and a search without a
    // match opens no popup.
    EXPECT_EQ(popups.calls.size(), 2u);
    EXPECT_EQ(rows::findRowContaining(state.listbox_data, "CLOCK", std::nullopt), 3u);
}

struct SavedMarkCase {
    std::string name;
    // c: a change recorded, u: undo, r: redo, s: saved, l: another list loaded
    std::string steps;
    // Unsaved changes (1) or none (0) before the first step and after each.
    std::string unsaved;
};

// In "curu" the digits are 0 as loaded, 1 after the change, 0 undone, 1 redone, 0 undone. In
// "csucuur" the change made after the undo drops the saved step, so the list stays unsaved even
// where it again holds the same single row as when saved: the history goes by steps and doesn't
// compare rows.
const SavedMarkCase SAVED_MARK_CASES[] = {
    {"undo_back_to_the_loaded_list", "curu", "01010"},
    {"nothing_to_undo_changes_nothing", "uu", "000"},
    {"save_moves_the_mark", "csur", "01010"},
    {"undo_before_the_save_is_unsaved", "cscuu", "010101"},
    {"loading_another_list_clears", "ccl", "0110"},
    {"change_after_undoing_past_the_save_loses_it_for_good", "csucuur", "01011111"},
    {"change_at_the_save_keeps_it_reachable", "cscu", "01010"},
};

class SavedMark : public testing::TestWithParam<SavedMarkCase> {};

TEST_P(SavedMark, UnsavedWhileUndoStandsAwayFromTheLoadedOrSavedList) {
    core::RowHistory history;
    midi::RowList rows;
    std::string unsaved(1, history.hasUnsavedChanges() ? '1' : '0');
    for (const char step : GetParam().steps) {
        switch (step) {
        case 'c':
            rows.emplace_back(midi::makeCommandRow("n", 144, 60, 64, 0));
            // The row is already in the list when it is recorded, so its position is the last
            // index and not the size.
            history.record(core::row_change::Insert{rows.size() - 1, rows.back()});
            break;
        case 'u':
            history.undo(rows);
            break;
        case 'r':
            history.redo(rows);
            break;
        case 's':
            history.markSaved();
            break;
        default:
            rows.clear();
            // The old steps name positions in the list that is gone, so they go with it.
            history.clear();
            break;
        }
        unsaved += history.hasUnsavedChanges() ? '1' : '0';
    }
    EXPECT_EQ(unsaved, GetParam().unsaved);
}

INSTANTIATE_TEST_SUITE_P(Steps, SavedMark, testing::ValuesIn(SAVED_MARK_CASES),
                         caseName<SavedMarkCase>);

// The first block a writer makes, as the reader's titles and Transform Rows' are made.
constexpr std::size_t WRITER_BLOCK = 64 * 1024;

midi::Row titled(midi::Title title) {
    return midi::CommandRow{std::move(title), 176, 7, 100, 0};
}

// The change comes from a function so that it is built afresh inside the test. A title writer
// local to that function is gone by the time the bytes are counted, and what remains of its block
// is held by the change. Both bounds are inclusive, and equal ones demand an exact count.
struct HeldBytesCase {
    std::string name;
    std::function<core::RowChange()> change;
    std::size_t at_least;
    std::size_t at_most;
};

const HeldBytesCase HELD_BYTES_CASES[] = {
    {"move_holds_nothing",
     [] {
         return core::RowChange{core::row_change::Move{1, 3}};
     },
     0, 0},
    {"titles_of_their_own_count_about_their_text",
     [] {
         return core::RowChange{
             core::row_change::Replace{0, titled(midi::Title("a")), titled(midi::Title("bb"))}};
     },
     3, 64},
    {"a_title_counts_the_whole_block_it_was_made_in",
     [] {
         // A title of some twenty characters is charged with 64 KiB, because the block can't be
         // freed while the title lives.
         midi::TitleWriter titles;
         return core::RowChange{
             core::row_change::Erase{0, titled(titles.make("CC7: Volume: 100 CH:0"))}};
     },
     WRITER_BLOCK, 2 * WRITER_BLOCK},
    {"a_run_counts_the_room_its_rows_were_given",
     [] {
         midi::RowList rows;
         rows.reserve(10'000);
         rows.emplace_back(midi::MarkerRow{});
         // Moved, since a copy need not keep the spare room that this case is about: one row is
         // held, but 10,000 places are counted.
         return core::RowChange{core::row_change::ReplaceRun{0, std::move(rows)}};
     },
     10'000 * sizeof(midi::Row), 10'000 * sizeof(midi::Row)},
    {"erased_rows_count_their_room_and_their_runs",
     [] {
         midi::RowList rows;
         rows.reserve(3);
         for (int i = 0; i < 3; ++i) {
             rows.emplace_back(midi::MarkerRow{});
         }
         core::RowRuns runs{{1, 2}, {5, 1}};
         // The exact bound counts two runs, so the vector should have no room beyond them.
         runs.shrink_to_fit();
         return core::RowChange{core::row_change::EraseRows{std::move(runs), std::move(rows)}};
     },
     3 * sizeof(midi::Row) + 2 * sizeof(core::RowRun),
     3 * sizeof(midi::Row) + 2 * sizeof(core::RowRun)},
    {"a_move_of_rows_holds_its_runs_alone",
     [] {
         // Four rows move, yet only the two runs are counted: the rows themselves stay in the
         // list.
         core::RowRuns runs{{0, 1}, {4, 3}};
         runs.shrink_to_fit();
         return core::RowChange{core::row_change::MoveRows{std::move(runs), 2}};
     },
     2 * sizeof(core::RowRun), 2 * sizeof(core::RowRun)},
    {"titles_sharing_a_block_count_it_once",
     [] {
         midi::TitleWriter titles;
         midi::RowList rows;
         rows.reserve(100);
         // The hundred short titles come to 590 characters and fit one block. Counted once for
         // each title, it would come to a hundred blocks.
         for (int i = 0; i < 100; ++i) {
             rows.push_back(titled(titles.make("row " + std::to_string(i))));
         }
         return core::RowChange{core::row_change::InsertRun{0, 100, std::move(rows)}};
     },
     WRITER_BLOCK + 100 * sizeof(midi::Row), WRITER_BLOCK + 100 * sizeof(midi::Row) + 64},
};

class HeldBytes : public testing::TestWithParam<HeldBytesCase> {};

// What a step keeps alive, whoever else shares it: a step that pins a big buffer for a few
// rows shows it.
TEST_P(HeldBytes, CountsTheRoomAndEveryTitleBlockAStepKeepsAlive) {
    const std::size_t held = core::heldBytes(GetParam().change());
    EXPECT_GE(held, GetParam().at_least);
    EXPECT_LE(held, GetParam().at_most);
}

INSTANTIATE_TEST_SUITE_P(Changes, HeldBytes, testing::ValuesIn(HELD_BYTES_CASES),
                         caseName<HeldBytesCase>);

// A run recorded in room made for many more rows, its title in a block shared with the list,
// is kept in storage of its own; undo and redo swap it with the list's rows.
TEST(RowHistoryTest, RecordedRunHoldsItsRowsInStorageOfItsOwn) {
    midi::TitleWriter list_titles;
    midi::RowList rows;
    for (int i = 0; i < 1000; ++i) {
        rows.push_back(titled(list_titles.make("CC7: Volume: " + std::to_string(i % 128))));
    }
    const midi::RowList loaded = rows;
    midi::RowList run;
    run.reserve(rows.size());
    run.push_back(titled(midi::Title("CC7: Volume: 5")));
    // Leaves the new row in the list and the old one in the run, which is what a replace step
    // keeps: the rows to bring back.
    std::swap(run[0], rows[1]);
    const midi::RowList changed = rows;

    core::RowHistory history;
    history.record(core::row_change::ReplaceRun{1, std::move(run)});
    // Room for two rows with their text. The run as handed over has room for 1000 rows and a title
    // in a 64 KiB block, so the bound is met only if the history made a smaller copy.
    const std::size_t bound = 2 * (sizeof(midi::Row) + midi::displayText(loaded[1]).size());
    EXPECT_LE(core::heldBytes(history.changes().back()), bound);
    // Each undo or redo leaves the step holding the other row, so the bound is checked for the old
    // row and the new one. The second round shows that the swapping can be repeated.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(history.undo(rows), 1U);
        EXPECT_EQ(rows, loaded) << "undone, round " << round;
        EXPECT_LE(core::heldBytes(history.changes().back()), bound);
        EXPECT_EQ(history.redo(rows), 1U);
        EXPECT_EQ(rows, changed) << "made again, round " << round;
        EXPECT_LE(core::heldBytes(history.changes().back()), bound);
    }
}

// The whole list deleted goes to the step as it is, storage and all, and comes back the same
// way: the rows are never copied, nor held twice.
TEST(RowHistoryTest, TheWholeListErasedHandsItsStorageOverAndBack) {
    midi::RowList rows = midi::parseMidiData(Bytes{144, 60, 100, 248, 176, 7, 90, 250});
    const midi::RowList loaded = rows;
    // Comparing this address later tells a handover from a copy, which equal rows alone would not.
    const midi::Row* storage = rows.data();
    const core::RowRuns all{{0, rows.size()}};
    core::RowHistory history;
    history.record(core::row_change::EraseRows{all, core::takeRows(rows, all)});
    EXPECT_TRUE(rows.empty());
    // Stays good through the undo and redo below, which keep the step in the history; recording
    // another change could move it.
    const auto& step = std::get<core::row_change::EraseRows>(history.changes().back());
    EXPECT_EQ(step.rows.data(), storage);
    EXPECT_EQ(history.undo(rows), 0U);
    EXPECT_EQ(rows.data(), storage);
    EXPECT_EQ(rows, loaded);
    EXPECT_TRUE(step.rows.empty()) << "while undone the list holds the rows, the step none";
    EXPECT_EQ(core::heldBytes(history.changes().back()), sizeof(core::RowRun));
    // No row is left once the list is empty again, so there is no position to return.
    EXPECT_EQ(history.redo(rows), std::nullopt);
    EXPECT_EQ(step.rows.data(), storage);
}

struct RunsCase {
    std::string name;
    std::vector<std::size_t> positions;
    core::RowRuns runs;
};

// A run is its first position and its length: 0, 2, 3, 7 gives {0, 1}, {2, 2}, {7, 1}, as only 2
// and 3 touch.
const RunsCase RUNS_CASES[] = {
    {"none", {}, {}},
    {"one_row", {4}, {{4, 1}}},
    {"side_by_side", {2, 3, 4}, {{2, 3}}},
    {"apart", {0, 2, 3, 7}, {{0, 1}, {2, 2}, {7, 1}}},
};

class Runs : public testing::TestWithParam<RunsCase> {};

// Rows taken out of the runs of eight and put back: each taken in order, the rest closed up.
TEST_P(Runs, AreThePositionsSideBySideAndComeOutAndBackInOrder) {
    const RunsCase& given = GetParam();
    EXPECT_EQ(core::runsOf(given.positions), given.runs);
    EXPECT_EQ(core::positionsOf(given.runs), given.positions);
    midi::RowList rows;
    for (int i = 0; i < 8; ++i) {
        rows.emplace_back(midi::makeCommandRow(std::to_string(i), 144, i, 64, 0));
    }
    const midi::RowList loaded = rows;
    midi::RowList taken = core::takeRows(rows, given.runs);
    ASSERT_EQ(taken.size(), given.positions.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i], loaded[given.positions[i]]);
    }
    EXPECT_EQ(rows.size() + taken.size(), loaded.size());
    // The runs name positions in the full list. In the last case four rows are left, so position 7
    // exists only after the rows of the earlier runs are back.
    core::putRowsBack(rows, given.runs, taken);
    EXPECT_EQ(rows, loaded);
}

INSTANTIATE_TEST_SUITE_P(Positions, Runs, testing::ValuesIn(RUNS_CASES), caseName<RunsCase>);

} // namespace
