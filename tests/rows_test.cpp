/*
 * Checks how typed values become command rows, how typed row numbers are read, and how the row
 * commands change an open list. The two parsing functions run on tables of cases. The commands run
 * through a harness: a test opens a list, queues the popup answers, sends a key or an event, then
 * looks at the list, the recorded popups, the refreshes and the undo history. Answers must be
 * queued before the command that asks for them. Selections and drop positions count from 0, while
 * row numbers typed or shown in popups count from 1.
 */
#include "app/dispatch.hpp"
#include "command_harness.hpp"
#include "midi/reader.hpp"
#include "midi_test_support.hpp"
#include "rows/row_commands.hpp"
#include "rows/row_editor.hpp"
#include "scripted_popups.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace {

// ---- the row editor's composition

struct ComposeCase {
    std::string name;
    // In order: the kind of message from 0 to 6, the text for the first value, the text for the
    // second value, and the channel counted from 1. The values stay text so that a case can hold
    // what a person might mistype.
    rows::EditorInputs inputs;
    std::string expected; // describe() of the row, or the inline error text
};

// The kind fixes the status number in steps of 16 from 128, so kind 2 gives 160 and kind 6 gives
// 224. The last number in brackets is the channel less one. Pitch bend joins its two values as
// first + 128 * second: 0 and 64 give 8192, 127 and 127 give 16383. The first huge number is 2^64
// + 60 and would pass as note 60 if it wrapped; the negative one is -2^32, which would become 0 in
// 32 bits.
const ComposeCase COMPOSE_CASES[] = {
    {"note_on_worked_example", {1, "60", "100", 1}, "NoteON: 60 V:100 CH:1 [144 60 100 0]"},
    {"note_off", {0, "62", "0", 2}, "NoteOFF: 62 V:0 CH:2 [128 62 0 1]"},
    {"aftertouch", {2, "60", "30", 16}, "Aftertouch: 60 V:30 CH:16 [160 60 30 15]"},
    {"controller_title_has_no_value_or_channel", {3, "7", "99", 5}, "CC7: Volume [176 7 99 4]"},
    {"controller_127", {3, "127", "0", 1}, "CC127: Poly Mode [176 127 0 0]"},
    {"program_change_ignores_velocity", {4, "5", "500", 3}, "Program Change: 5 CH:3 [192 5 0 2]"},
    {"program_change_empty_velocity", {4, "5", "", 1}, "Program Change: 5 CH:1 [192 5 0 0]"},
    {"channel_pressure_reads_velocity_only",
     {5, "", "90", 1},
     "Channel pressure: 90 CH:1 [208 90 0 0]"},
    {"channel_pressure_ignores_note",
     {5, "junk", "90", 4},
     "Channel pressure: 90 CH:4 [208 90 0 3]"},
    {"pitch_bend_centre", {6, "0", "64", 1}, "Pitchbend:8192 CH:1 [224 0 64 0]"},
    {"pitch_bend_highest", {6, "127", "127", 16}, "Pitchbend:16383 CH:16 [224 127 127 15]"},
    {"leading_zeros_kept_in_title", {1, "007", "100", 1}, "NoteON: 007 V:100 CH:1 [144 7 100 0]"},
    {"blanks_and_sign_accepted", {1, " +60 ", "100", 1}, "NoteON:  +60  V:100 CH:1 [144 60 100 0]"},
    {"note_128_out_of_range", {1, "128", "100", 1}, "must be between 0 and 127"},
    {"negative_controller", {3, "-1", "0", 1}, "must be between 0 and 127"},
    {"controller_128_no_name_looked_up", {3, "128", "0", 1}, "must be between 0 and 127"},
    {"velocity_out_of_range", {0, "60", "200", 1}, "must be between 0 and 127"},
    {"empty_note", {1, "", "100", 1}, "must be between 0 and 127"},
    {"not_a_number", {1, "6O", "100", 1}, "must be between 0 and 127"},
    {"point_is_no_whole_number", {1, "60.0", "100", 1}, "must be between 0 and 127"},
    {"sign_alone", {1, "-", "100", 1}, "must be between 0 and 127"},
    {"huge_number_never_wraps", {1, "18446744073709551676", "100", 1}, "must be between 0 and 127"},
    {"huge_negative_never_wraps", {1, "-4294967296", "100", 1}, "must be between 0 and 127"},
};

class ComposeRowTest : public testing::TestWithParam<ComposeCase> {};

// One expected text serves both outcomes, so a row where an error was due, or the reverse, fails
// on the text comparison.
TEST_P(ComposeRowTest, GivesRowOrInlineError) {
    const auto result = rows::composeRow(GetParam().inputs);
    // get_if gives null when the variant holds the error text, which sends the check to the else
    // branch.
    if (const auto* row = std::get_if<midi::CommandRow>(&result)) {
        EXPECT_EQ(describe(*row), GetParam().expected);
    } else {
        EXPECT_EQ(std::get<std::string>(result), GetParam().expected);
    }
}

// GoogleTest needs the generated names to be unique within the suite and made of letters, digits
// and underscores, which limits what a case may be called.
INSTANTIATE_TEST_SUITE_P(Inputs, ComposeRowTest, testing::ValuesIn(COMPOSE_CASES),
                         caseName<ComposeCase>);

// The parameterized tests run as Inputs/ComposeRowTest, so this plain test can use the same suite
// name without mixing with them. std::get throws if the inputs are refused, which fails the test.
TEST(ComposeRowTest, ResultLineQuotesTheTitle) {
    const auto row = std::get<midi::CommandRow>(rows::composeRow({1, "60", "100", 1}));
    EXPECT_EQ(rows::editWindowResultLine(row),
              "EDIT WINDOW RESULT: ('NoteON: 60 V:100 CH:1', 144, 60, 100, 0)");
}

struct RowNumberCase {
    std::string name;
    std::string answer;
    std::optional<std::size_t> number; // with five rows
};

// The count is fixed at five, so 1 to 5 are the valid numbers. The overflow case is 2^64 + 3,
// which would read as row 3 if a 64-bit count wrapped.
const RowNumberCase ROW_NUMBER_CASES[] = {
    {"first", "1", 1},
    {"last", "5", 5},
    {"leading_zeros_count", "003", 3},
    {"zero", "0", std::nullopt},
    {"past_the_end", "6", std::nullopt},
    {"empty", "", std::nullopt},
    {"blank", " 3", std::nullopt},
    {"sign", "+3", std::nullopt},
    {"point", "3.0", std::nullopt},
    {"letter", "3a", std::nullopt},
    {"overflow_never_wraps", "18446744073709551619", std::nullopt},
};

// Stricter than composeRow, which takes " +60 " as 60: here a blank or a sign makes the whole
// answer invalid, and leading zeros are the one freedom left.
class RowNumberTest : public testing::TestWithParam<RowNumberCase> {};

TEST_P(RowNumberTest, OnlyDigitsNamingARowCount) {
    EXPECT_EQ(rows::parseRowNumber(GetParam().answer, 5), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Answers, RowNumberTest, testing::ValuesIn(ROW_NUMBER_CASES),
                         caseName<RowNumberCase>);

// With the largest possible count the range check alone cannot stop a wrapped number, since any
// result but 0 would be in range. The parser has to notice the overflow itself.
TEST(RowNumberLimitTest, NumbersPastTheLargestCountNeverWrapIntoRange) {
    constexpr auto most = std::numeric_limits<std::size_t>::max();
    const std::string largest = std::to_string(most);
    std::string wraps_to_one = largest;
    wraps_to_one.back() = static_cast<char>(wraps_to_one.back() + 2); // most + 2, which wraps to 1
    // The upper bound is included, so a guard that gives up one step too early would fail here.
    EXPECT_EQ(rows::parseRowNumber(largest, most), most);
    EXPECT_EQ(rows::parseRowNumber(wraps_to_one, most), std::nullopt);
    // One digit more makes ten times the largest count, which would wrap to a value still within
    // range.
    EXPECT_EQ(rows::parseRowNumber(largest + "0", most), std::nullopt);
}

// ---- the row list commands

class RowCommandsTest : public testing::Test, protected CommandHarness {
protected:
    // Opens a file of notes numbered 1, 2, 3..., so moves are easy to read: "1 2 3". The list's
    // refreshes count from then on.
    void fill(int count) {
        // Only the first data value differs from row to row, and order() reads that value back.
        midi::RowList rows;
        for (int i = 1; i <= count; ++i) {
            rows.emplace_back(midi::makeCommandRow("", 144, i, 64, 0));
        }
        open(rows);
        forgetRefreshes();
    }
    // Each row's note number.
    std::string order() const {
        // std::get throws on a marker row, so lists with markers are compared whole or through
        // describe() instead. An empty list gives an empty string.
        std::string text;
        for (const auto& row : state.listbox_data) {
            text +=
                (text.empty() ? "" : " ") + std::to_string(std::get<midi::CommandRow>(row).data1);
        }
        return text;
    }
};

// The selected position counts from 0 and the answer from 1, so an accepted answer "4" puts the
// row at position 3, which is also the row shown.
struct MoveCase {
    std::string name;
    std::size_t selected;
    std::optional<std::string> answer;
    std::string order;
    // The position the refreshed list selects, even for a move to its own place; none: the list
    // is not refreshed.
    std::optional<std::size_t> shown_row;
};

// RowCommandsTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class MoveRowTest : public RowCommandsTest, public testing::WithParamInterface<MoveCase> {};

const MoveCase MOVE_CASES[] = {
    {"first_to_last", 0, "5", "2 3 4 5 1", 4},
    {"last_to_first", 4, "1", "5 1 2 3 4", 0},
    {"middle_down", 1, "4", "1 3 4 2 5", 3},
    {"to_its_own_place", 2, "3", "1 2 3 4 5", 2},
    {"leading_zeros", 0, "003", "2 3 1 4 5", 2},
    {"zero_ignored", 0, "0", "1 2 3 4 5", std::nullopt},
    {"past_the_end_ignored", 0, "6", "1 2 3 4 5", std::nullopt},
    {"blank_ignored", 0, "2 ", "1 2 3 4 5", std::nullopt},
    {"cancelled", 0, std::nullopt, "1 2 3 4 5", std::nullopt},
};

TEST_P(MoveRowTest, MovesOnlyToARowNumber) {
    fill(5);
    // An answer without a value stands for a cancelled prompt.
    popups.answers = {GetParam().answer};
    press("_MoveRow_", {GetParam().selected});
    EXPECT_EQ(order(), GetParam().order);
    // Comparing the whole list of calls also shows that a refused answer brings neither an error
    // message nor a second prompt.
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{
                                {"prompt", "Move Row " + std::to_string(GetParam().selected + 1) +
                                               " to row number:"}}));
    EXPECT_EQ(views.list_refreshes, GetParam().shown_row ? 1 : 0);
    EXPECT_EQ(views.selected_row, GetParam().shown_row);
}

INSTANTIATE_TEST_SUITE_P(Answers, MoveRowTest, testing::ValuesIn(MOVE_CASES), caseName<MoveCase>);

struct DropRowCase {
    std::string name;
    std::size_t row;
    std::size_t target_row;
    std::string order;
    std::optional<std::size_t> shown_row; // none: the list is not refreshed
    std::vector<PopupCall> popups;
};

// Both positions count from 0, so with five rows position 5 is the first one outside. A bad target
// is ignored silently, while a missing dragged row gives the same message as a move with nothing
// selected. Unlike a move to its own place by number, a drop there does not refresh the list.
const DropRowCase DROP_ROW_CASES[] = {
    {"first_onto_the_third", 0, 2, "2 3 1 4 5", 2, {}},
    {"last_onto_the_first", 4, 0, "5 1 2 3 4", 0, {}},
    {"onto_its_own_place", 2, 2, "1 2 3 4 5", std::nullopt, {}},
    {"past_the_end_ignored", 0, 5, "1 2 3 4 5", std::nullopt, {}},
    {"dragged_row_gone",
     5,
     0,
     "1 2 3 4 5",
     std::nullopt,
     {{"message", "You must select a row to move"}}},
};

class DropRowTest : public RowCommandsTest, public testing::WithParamInterface<DropRowCase> {};

TEST_P(DropRowTest, MovesWithoutAPromptToAPlaceInTheList) {
    fill(5);
    core::Event event{"_DropRow_", {}, {}};
    event.drop.row = GetParam().row;
    event.drop.target_row = GetParam().target_row;
    dispatch(event);
    EXPECT_EQ(order(), GetParam().order);
    EXPECT_EQ(popups.calls, GetParam().popups);
    EXPECT_EQ(views.list_refreshes, GetParam().shown_row ? 1 : 0);
    EXPECT_EQ(views.selected_row, GetParam().shown_row);
    // An undo step may exist only when the row really moved; an ignored drop must not leave an
    // empty one behind.
    EXPECT_EQ(state.history.canUndo(), GetParam().shown_row.has_value());
}

INSTANTIATE_TEST_SUITE_P(Drops, DropRowTest, testing::ValuesIn(DROP_ROW_CASES),
                         caseName<DropRowCase>);

// Markers among the rows move like any other row.
TEST_F(RowCommandsTest, DropIsMoveRowToThatNumberAndOneUndoStep) {
    open(midi::parseMidiData(Bytes{144, 60, 100, 248, 176, 7, 90, 250}));
    const midi::RowList start = state.listbox_data;
    // Tries each ordered pair of different positions, so moves up and down, and past both notes
    // and markers, are compared with the prompted move.
    for (std::size_t from = 0; from < start.size(); ++from) {
        for (std::size_t to = 0; to < start.size(); ++to) {
            // A drop onto its own place records no step, so there would be nothing for the undo
            // below to take back.
            if (from == to) {
                continue;
            }
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            // The prompt takes the number counted from 1, the drop the position counted from 0: a
            // target at position 2 is typed as "3".
            popups.answers = {std::to_string(to + 1)};
            press("_MoveRow_", {from});
            const midi::RowList moved = state.listbox_data;
            press("_Undo_");
            // Both commands must start from the same list, so the test stops here if the undo did
            // not restore it.
            ASSERT_EQ(state.listbox_data, start);

            core::Event event{"_DropRow_", {}, {}};
            event.drop.row = from;
            event.drop.target_row = to;
            dispatch(event);
            EXPECT_EQ(state.listbox_data, moved);
            EXPECT_EQ(views.selected_row, to);
            press("_Undo_");
            EXPECT_EQ(state.listbox_data, start);
            // A single undo has emptied the history, so the drop recorded exactly one step.
            EXPECT_FALSE(state.history.canUndo());
        }
    }
}

TEST_F(RowCommandsTest, EveryCommandButNewNeedsASelectedRow) {
    fill(2);
    // Pressing without a selection must stop at the message: no answers are queued, and the four
    // messages are the only popups expected.
    for (const char* key : {"_MoveRow_", "_CopyRow_", "_DeleteRow_", "_EditRow_"}) {
        press(key);
    }
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"message", "You must select a row to move"},
                                                    {"message", "You must select a row to copy"},
                                                    {"message", "You must select a row to delete"},
                                                    {"message", "You must select a row to edit"}}));
    EXPECT_EQ(order(), "1 2");
}

TEST_F(RowCommandsTest, CopyAppendsAtTheEndOnlyOnYes) {
    fill(5);
    // The refused copy comes first, so the final order shows one added row rather than two.
    popups.answers = {"No", "Yes"};
    press("_CopyRow_", {1});
    // With two rows selected the copy takes the first, position 1, and the question names Row 2
    // alone.
    press("_CopyRow_", {1, 3});
    EXPECT_EQ(order(), "1 2 3 4 5 2");
    EXPECT_EQ(popups.calls[1], (PopupCall{"yes/no", "Copy Row 2"}));
    EXPECT_EQ(views.selected_row, 5u);
    // The copy is a row of its own: replacing it leaves the original alone.
    state.listbox_data[5] = midi::makeCommandRow("changed", 128, 0, 0, 0);
    EXPECT_EQ(order(), "1 2 3 4 5 0");
}

TEST_F(RowCommandsTest, DeleteRemovesOnYesDownToAnEmptyList) {
    fill(1);
    // Closing the question without an answer counts as a no, so the row survives the first press.
    popups.answers = {std::nullopt, "Yes"};
    press("_DeleteRow_", {0});
    EXPECT_EQ(order(), "1");
    press("_DeleteRow_", {0});
    EXPECT_TRUE(state.listbox_data.empty());
    EXPECT_EQ(popups.calls.back(), (PopupCall{"yes/no", "Delete Row 1"}));
    // Only the delete that happened refreshes the list; the declined one leaves the view alone.
    EXPECT_EQ(views.list_refreshes, 1);
}

TEST_F(RowCommandsTest, NewRowNeedsACommandFileAndAppends) {
    card.file("song.srq");
    start();
    select("");
    press("_NewRow_");
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"message", "You must first select a .srq file."}}));

    // With the file chosen the same key opens the editor. Earlier records are dropped first, so
    // that calls[0] below is the editor and not the message.
    select("song.srq");
    forget();
    // The first editor saves a row and the second is closed without saving, hence one row after
    // two presses.
    popups.edited = {std::get<midi::CommandRow>(rows::composeRow({1, "60", "100", 1})),
                     std::nullopt};
    press("_NewRow_");
    press("_NewRow_");
    ASSERT_EQ(state.listbox_data.size(), 1U);
    EXPECT_EQ(midi::displayText(state.listbox_data[0]), "NoteON: 60 V:100 CH:1");
    EXPECT_EQ(popups.calls[0], (PopupCall{"editor", "new 176"}));
    EXPECT_EQ(popups.prefills[0].data1, 0);
    EXPECT_EQ(popups.prefills[0].data2, 0);
    EXPECT_EQ(popups.prefills[0].channel, 1);
    // Just one line is printed for the two presses, as the closed editor has no result to report.
    EXPECT_EQ(console.str(), "EDIT WINDOW RESULT: ('NoteON: 60 V:100 CH:1', 144, 60, 100, 0)\n");
}

struct PrefillCase {
    std::string name;
    Bytes message; // one message, as the reader reads it
    std::optional<int> data1;
    std::optional<int> data2;
    int channel;
};

// A missing value means the editor field starts empty. The channel sits in the low four bits of
// the status number and is shown from 1: 145 is 144 + 1, so channel 2, and 223 is 208 + 15, so
// channel 16.
const PrefillCase PREFILL_CASES[] = {
    {"note", {145, 60, 100}, 60, 100, 2},
    {"program_change_leaves_velocity_empty", {192, 5}, 5, std::nullopt, 1},
    {"channel_pressure_puts_pressure_in_velocity", {223, 90}, std::nullopt, 90, 16},
    {"pitch_bend_halves", {224, 0, 64}, 0, 64, 1},
};

class EditPrefillTest : public RowCommandsTest, public testing::WithParamInterface<PrefillCase> {};

TEST_P(EditPrefillTest, OpensTheEditorWithTheRowsValues) {
    open(midi::parseMidiData(GetParam().message));
    forgetRefreshes();
    const std::string title(midi::displayText(state.listbox_data[0]));
    popups.edited = {std::nullopt};
    press("_EditRow_", {0});
    // Stops the test before prefills[0] is read if the editor did not open.
    ASSERT_EQ(popups.prefills.size(), 1u);
    EXPECT_EQ(popups.prefills[0].data1, GetParam().data1);
    EXPECT_EQ(popups.prefills[0].data2, GetParam().data2);
    EXPECT_EQ(popups.prefills[0].channel, GetParam().channel);
    EXPECT_EQ(popups.calls[0].text,
              title + " " + std::to_string(std::get<midi::CommandRow>(state.listbox_data[0]).cmd));
    // Closed without saving: the row, its title included, stays as it was.
    EXPECT_EQ(midi::displayText(state.listbox_data[0]), title);
    EXPECT_EQ(views.list_refreshes, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, EditPrefillTest, testing::ValuesIn(PREFILL_CASES),
                         caseName<PrefillCase>);

// The second note, 62 90, has no status number of its own and reuses the 144 before it (running
// status). Saving swaps the title the reader made for the editor's form, while the stored channel
// stays 0 and the rows around it keep their titles.
TEST_F(RowCommandsTest, EditReplacesTheRowInPlaceKeepingItsChannel) {
    open(midi::parseMidiData(Bytes{144, 60, 100, 62, 90, 176, 7, 100}));
    // The editor saved without changes: channel shown as 1, stored as 0 again.
    const auto& prefill_channel = 1;
    popups.edited = {
        std::get<midi::CommandRow>(rows::composeRow({1, "62", "90", prefill_channel}))};
    press("_EditRow_", {1});
    EXPECT_EQ(describe(state.listbox_data),
              (std::vector<std::string>{"NoteOn:60 C3 100 CH:0 [144 60 100 0]",
                                        "NoteON: 62 V:90 CH:1 [144 62 90 0]",
                                        "CC7: Volume: 100 CH:0 [176 7 100 0]"}));
    EXPECT_EQ(views.selected_row, 1u);
}

TEST_F(RowCommandsTest, MarkerRowsAreNotEditedButMoveCopyAndDeleteLikeOthers) {
    open(midi::parseMidiData(Bytes{248, 144, 60, 100}));
    press("_EditRow_", {0});
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"message", "Marker rows cannot be edited"}}));
    // The answers are used in order: "2" for the move, then "Yes" for the copy. The move puts the
    // marker at position 1, which is why the copy selects 1.
    popups.answers = {"2", "Yes"};
    press("_MoveRow_", {0});
    press("_CopyRow_", {1});
    EXPECT_EQ(describe(state.listbox_data),
              (std::vector<std::string>{"NoteOn:60 C3 100 CH:0 [144 60 100 0]", "Clock", "Clock"}));
}

} // namespace
