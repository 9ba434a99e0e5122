#include "app/dispatch.hpp"
#include "handler_harness.hpp"
#include "midi/reader.hpp"
#include "midi_test_support.hpp"
#include "rows/row_commands.hpp"
#include "rows/row_editor.hpp"
#include "scripted_popups.hpp"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

class HistoryTest : public testing::Test, protected HandlerHarness {
protected:
    void SetUp() override {
        state.selected_type = {"file"};
        state.selected_path = core::TreeKey("A:/syx/song.srq");
        for (int i = 1; i <= 5; ++i) {
            state.listbox_data.emplace_back(midi::makeCommandRow(std::to_string(i), 144, i, 64, 0));
        }
    }
    void press(const std::string& key, std::vector<std::size_t> selection = {}) {
        app::dispatch(context, {key, {}, std::move(selection)});
    }
    std::vector<std::string> rows() const { return describe(state.listbox_data); }
};

TEST_F(HistoryTest, UndoAndRedoWalkALongRandomSequenceOfRowCommands) {
    std::mt19937 random(9);
    std::vector<std::vector<std::string>> states{rows()};
    for (int step = 0; step < 400; ++step) {
        const int refreshes = views.list_refreshes;
        const std::size_t count = state.listbox_data.size();
        const std::vector<std::size_t> selection =
            count == 0 ? std::vector<std::size_t>{} : std::vector<std::size_t>{random() % count};
        switch (random() % 7) {
        case 0:
            popups.edited = {std::get<midi::CommandRow>(rows::composeRow(
                {static_cast<int>(random() % 7), std::to_string(random() % 128), "1", 1}))};
            press("_NewRow_");
            break;
        case 1:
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
            const std::size_t last = count == 0 ? 1 : first + random() % (count - first + 1);
            const midi::RowTransform transform{
                midi::ChannelMove{std::nullopt, static_cast<int>(random() % 3)},
                static_cast<int>(random() % 7) - 3, midi::ScaleVelocity{50}};
            popups.transforms = {core::TransformChoice{first, last, transform}, std::nullopt};
            press("_TransformRows_", selection);
            break;
        }
        default:
            press(random() % 2 ? "_MoveRowUp_" : "_MoveRowDown_", selection);
            break;
        }
        popups.answers.clear();
        popups.edited.clear();
        popups.transforms.clear();
        // Every change refreshes the list, also one that leaves it looking the same.
        if (views.list_refreshes != refreshes) {
            states.push_back(rows());
        }
    }
    for (std::size_t back = states.size() - 1; back > 0; --back) {
        press("_Undo_");
        ASSERT_EQ(rows(), states[back - 1]) << "undo to state " << back - 1;
    }
    press("_Undo_"); // nothing left to undo: nothing changes
    EXPECT_EQ(rows(), states.front());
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
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_EQ(midi::displayText(state.listbox_data[0]), "1");
}

TEST_F(HistoryTest, MoveUpAndDownByOneThroughTheMoveRule) {
    press("_MoveRowUp_", {0}); // already first: nothing
    press("_MoveRowDown_", {0});
    press("_MoveRowDown_", {4}); // already last: nothing
    press("_MoveRowUp_", {4});
    std::string order;
    for (const auto& row : state.listbox_data) {
        order += midi::displayText(row);
    }
    EXPECT_EQ(order, "21354");
    EXPECT_EQ(views.selected_row, 3u);
    EXPECT_TRUE(popups.calls.empty());
}

TEST_F(HistoryTest, FindSelectsTheNextMatchWrappingAndIgnoringCase) {
    state.listbox_data = midi::parseMidiData(Bytes{176, 7, 100, 144, 60, 100, 176, 7, 90, 248});
    popups.answers = {"volume", "nothing like it"};
    press("_Find_", {0});
    EXPECT_EQ(views.selected_row, 2u);
    press("_FindNext_", {2});
    EXPECT_EQ(views.selected_row, 0u);
    views.selected_row.reset();
    press("_Find_", {0});
    EXPECT_EQ(views.selected_row, std::nullopt);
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
            history.clear();
            break;
        }
        unsaved += history.hasUnsavedChanges() ? '1' : '0';
    }
    EXPECT_EQ(unsaved, GetParam().unsaved);
}

INSTANTIATE_TEST_SUITE_P(Steps, SavedMark, testing::ValuesIn(SAVED_MARK_CASES),
                         caseName<SavedMarkCase>);

} // namespace
