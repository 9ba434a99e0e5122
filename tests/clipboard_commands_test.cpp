// Cut Rows, Copy Rows and Paste Rows through the dispatch, over the tests' clipboard, which does
// what the system's does: within a file, between files, and with text from other programs.
#include "command_harness.hpp"
#include "core/events.hpp"
#include "core/history.hpp"
#include "midi/clipboard.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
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

// Six rows of every kind, two markers among them: a note, a Clock, a controller, a program
// change, an SPP and a pitch bend.
const Bytes SIX_ROWS{0x90, 60, 100, 0xF8, 0xB0, 7, 100, 0xC2, 5, 0xF2, 0xEF, 0, 64};

class ClipboardCommandsTest : public testing::Test, protected CommandHarness {
protected:
    void SetUp() override {
        open(midi::parseMidiData(SIX_ROWS));
        forget();
        forgetRefreshes();
    }
    std::vector<std::string> rows() const { return describe(state.listbox_data); }
    // The rows on the clipboard in the own form, and the text beside them.
    std::vector<std::string> clipboardRows() const {
        const auto own = clipboard.rows();
        if (!own) {
            return {"(no rows)"};
        }
        const auto read = midi::readClipboardRows(*own);
        return read ? describe(*read) : std::vector<std::string>{"(refused)"};
    }
    std::string clipboardText() const { return clipboard.text().value_or("(no text)"); }
};

// ---- the three commands against a plain list

struct ClipboardBlockCase {
    std::string name;
    std::string_view key; // Cut Rows, or Copy Rows and then Paste Rows
    std::vector<std::size_t> selection;
    std::vector<std::size_t> paste_selection; // Paste Rows': the rows it pastes after
};

struct ClipboardOutcome {
    std::vector<std::string> rows;
    std::vector<std::size_t> selected;
    std::vector<std::string> copied;
};

std::vector<std::size_t> inList(const std::vector<std::size_t>& selection, std::size_t count) {
    std::vector<std::size_t> chosen;
    std::copy_if(selection.begin(), selection.end(), std::back_inserter(chosen),
                 [count](std::size_t row) { return row < count; });
    return chosen;
}

ClipboardOutcome referenceClipboard(std::vector<std::string> rows,
                                    const ClipboardBlockCase& given) {
    const auto chosen = inList(given.selection, rows.size());
    ClipboardOutcome outcome;
    for (const std::size_t row : chosen) {
        outcome.copied.push_back(rows[row]);
    }
    if (given.key == events::CUT_ROWS) {
        for (auto row = chosen.rbegin(); row != chosen.rend(); ++row) {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*row));
        }
        if (!rows.empty()) {
            outcome.selected = {std::min(chosen.front(), rows.size() - 1)};
        }
    } else {
        const auto after = inList(given.paste_selection, rows.size());
        const std::size_t at = after.empty() ? rows.size() : after.back() + 1;
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), outcome.copied.begin(),
                    outcome.copied.end());
        for (std::size_t i = 0; i < outcome.copied.size(); ++i) {
            outcome.selected.push_back(at + i);
        }
    }
    outcome.rows = std::move(rows);
    return outcome;
}

const std::vector<std::size_t> ALL_SIX{0, 1, 2, 3, 4, 5};

const ClipboardBlockCase CLIPBOARD_BLOCK_CASES[] = {
    {"cut_a_run", events::CUT_ROWS, {1, 2, 3}, {}},
    {"cut_rows_apart", events::CUT_ROWS, {0, 2, 5}, {}},
    {"cut_the_first_row", events::CUT_ROWS, {0}, {}},
    {"cut_the_last_rows", events::CUT_ROWS, {4, 5}, {}},
    {"cut_the_whole_list", events::CUT_ROWS, ALL_SIX, {}},
    {"cut_the_markers", events::CUT_ROWS, {1, 4}, {}},
    {"cut_leaves_out_rows_past_the_end", events::CUT_ROWS, {5, 7}, {}},
    {"paste_a_run_after_the_selected_row", events::PASTE_ROWS, {1, 2, 3}, {0}},
    {"paste_rows_apart_after_the_last_selected", events::PASTE_ROWS, {0, 2, 5}, {1, 3}},
    {"paste_at_the_end_when_none_is_selected", events::PASTE_ROWS, {0}, {}},
    {"paste_after_the_last_row", events::PASTE_ROWS, {5}, {5}},
    {"paste_the_whole_list_into_itself", events::PASTE_ROWS, ALL_SIX, {2}},
    {"paste_the_markers_after_the_first_row", events::PASTE_ROWS, {1, 4}, {0}},
    {"paste_leaves_out_rows_past_the_end", events::PASTE_ROWS, {3}, {2, 9}},
};

class ClipboardBlockCommand : public ClipboardCommandsTest,
                              public testing::WithParamInterface<ClipboardBlockCase> {};

// Each made, undone and made again: the list as the plain list has it each time, one step, the
// clipboard holding the copied rows in both forms, and no question asked.
TEST_P(ClipboardBlockCommand, MatchesAPlainListAndIsOneUndoStep) {
    const ClipboardBlockCase& given = GetParam();
    const std::vector<std::string> start = rows();
    const ClipboardOutcome expected = referenceClipboard(start, given);
    const midi::RowList before = state.listbox_data;
    midi::RowList copied;
    for (const std::size_t row : inList(given.selection, before.size())) {
        copied.push_back(before[row]);
    }
    if (given.key == events::CUT_ROWS) {
        press(events::CUT_ROWS, given.selection);
    } else {
        press(events::COPY_ROWS, given.selection);
        EXPECT_EQ(views.list_refreshes, 0) << "a copy changes nothing";
        EXPECT_FALSE(state.history.canUndo());
        press(events::PASTE_ROWS, given.paste_selection);
    }
    EXPECT_EQ(rows(), expected.rows);
    EXPECT_EQ(views.selected_rows, expected.selected);
    EXPECT_EQ(views.list_refreshes, 1);
    EXPECT_EQ(clipboardRows(), expected.copied);
    EXPECT_EQ(clipboardText(), midi::clipboardText(copied));
    EXPECT_EQ(popups.calls, std::vector<PopupCall>{});
    ASSERT_EQ(state.history.changes().size(), 1U);

    const std::vector<std::string> made = rows();
    press(events::UNDO);
    EXPECT_EQ(rows(), start);
    if (given.key == events::CUT_ROWS) {
        EXPECT_EQ(views.selected_rows, inList(given.selection, start.size()))
            << "undo selects the rows it put back";
    }
    press(events::REDO);
    EXPECT_EQ(rows(), made);
    EXPECT_EQ(views.selected_rows, expected.selected);
    EXPECT_FALSE(state.history.canRedo());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipboardBlockCommand, testing::ValuesIn(CLIPBOARD_BLOCK_CASES),
                         caseName<ClipboardBlockCase>);

// ---- what is put and what is pasted

TEST_F(ClipboardCommandsTest, CopyRowsPutsBothFormsAndChangesNothing) {
    press(events::COPY_ROWS, {0, 3, 4});
    EXPECT_EQ(clipboardText(), "NoteOn:60 C3 100 CH:0\t90 3C 64\n"
                               "ProgramChange:5 CH:2\tC2 05\n"
                               "SPP\tF2\n");
    EXPECT_EQ(clipboard.rows(),
              midi::clipboardRows(midi::parseMidiData(Bytes{0x90, 60, 100, 0xC2, 5, 0xF2})));
    EXPECT_EQ(rows(), describe(midi::parseMidiData(SIX_ROWS)));
    EXPECT_FALSE(state.history.canUndo());
    EXPECT_EQ(views.unsaved_changes, "");
    EXPECT_EQ(popups.calls, std::vector<PopupCall>{});
}

// Rows the row editor made are pasted with the titles the reader gives their bytes, as they
// would have once saved and read again.
TEST_F(ClipboardCommandsTest, PastedRowsTakeTheReadersTitles) {
    popups.edited = {std::get<midi::CommandRow>(rows::composeRow({1, "60", "100", 1}))};
    press(events::NEW_ROW);
    ASSERT_EQ(midi::displayText(state.listbox_data[6]), "NoteON: 60 V:100 CH:1");
    press(events::COPY_ROWS, {6});
    EXPECT_EQ(clipboardText(), "NoteON: 60 V:100 CH:1\t90 3C 64\n");
    press(events::PASTE_ROWS, {6});
    EXPECT_EQ(describe(state.listbox_data[7]), "NoteOn:60 C3 100 CH:0 [144 60 100 0]");
}

// Selected in one file, pasted into another: Save File writes the other file's rows with the
// pasted ones after its first row.
TEST_F(ClipboardCommandsTest, PastesBetweenFiles) {
    card.file("Songs/intro.srq", {0xC0, 1, 0x90, 40, 50});
    open(midi::parseMidiData(SIX_ROWS));
    press(events::COPY_ROWS, {1, 2, 3});
    select("Songs/intro.srq");
    press(events::PASTE_ROWS, {0});
    press(events::SAVE_FILE);
    EXPECT_EQ(card.bytes("Songs/intro.srq"),
              (Bytes{0xC0, 1, 0xF8, 0xB0, 7, 100, 0xC2, 5, 0x90, 40, 50}));
    EXPECT_EQ(card.bytes("song.srq"), SIX_ROWS) << "the copied file is left as it was";
}

// The own form wins where the clipboard holds it; a form this version cannot read leaves the text.
TEST_F(ClipboardCommandsTest, PastesTheOwnFormBeforeTheText) {
    clipboard.put(midi::clipboardRows(midi::parseMidiData(Bytes{0xF8})), "B0 07 64\n");
    press(events::PASTE_ROWS);
    EXPECT_EQ(rows().back(), "Clock");
    Bytes later_version = midi::clipboardRows(midi::parseMidiData(Bytes{0xF8}));
    later_version[8] = 2;
    clipboard.put(later_version, "B0 07 64\n");
    press(events::PASTE_ROWS);
    EXPECT_EQ(rows().back(), "CC7: Volume: 100 CH:0 [176 7 100 0]");
    EXPECT_EQ(popups.calls, std::vector<PopupCall>{});
}

// Hex as another program copies it, read as the reader reads a command file.
TEST_F(ClipboardCommandsTest, PastesTextFromAnotherProgram) {
    clipboard.putText("Volume\tb0 07 64\r\n\r\n90 3C 64\r\n3E 64\r\n");
    press(events::PASTE_ROWS, {0});
    const std::vector<std::string> pasted{"CC7: Volume: 100 CH:0 [176 7 100 0]",
                                          "NoteOn:60 C3 100 CH:0 [144 60 100 0]",
                                          "NoteOn:62 D3 100 CH:0 [144 62 100 0]"};
    const std::vector<std::string> now = rows();
    EXPECT_EQ(std::vector(now.begin() + 1, now.begin() + 4), pasted);
    EXPECT_EQ(views.selected_rows, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(views.unsaved_changes, "Unsaved changes: " + card.path("song.srq"));
}

struct PasteRefusalCase {
    std::string name;
    std::optional<std::string> text; // another program's copy; none: no text at all
    std::string message;
};

const PasteRefusalCase PASTE_REFUSAL_CASES[] = {
    {"a_line_of_words", "B0 07 64\nturn the volume up\n",
     "Nothing pasted: line 2 holds no bytes in hex (\"turn the volume up\")"},
    {"a_title_without_its_bytes", "NoteOn:60 C3 100 CH:0",
     "Nothing pasted: line 1 holds no bytes in hex (\"NoteOn:60 C3 100 CH:0\")"},
    {"a_long_line_shown_in_part",
     "\n\nThe volume controller is number 7 and takes values up to 127.",
     "Nothing pasted: line 3 holds no bytes in hex (\"The volume controller is number 7 and "
     "ta...\")"},
    {"cut_short_before_a_character_of_two_bytes",
     "Lautst\xC3\xA4rke: Kanal zehn ist viel zu gro\xC3\x9F, bitte leiser",
     "Nothing pasted: line 1 holds no bytes in hex (\"Lautst\xC3\xA4rke: Kanal zehn ist viel zu "
     "gro...\")"},
    {"bytes_that_make_no_row", "3C 64\nF0 7E F7", "The clipboard holds no rows to paste"},
    {"empty_text", "", "The clipboard holds no rows to paste"},
    {"no_text", std::nullopt, "The clipboard holds no rows to paste"},
};

class PasteRefusal : public ClipboardCommandsTest,
                     public testing::WithParamInterface<PasteRefusalCase> {};

TEST_P(PasteRefusal, PastesNothingAndSaysWhy) {
    if (GetParam().text) {
        clipboard.putText(*GetParam().text);
    } else {
        clipboard.clear();
    }
    const std::vector<std::string> start = rows();
    press(events::PASTE_ROWS, {2});
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"message", GetParam().message}}));
    EXPECT_EQ(rows(), start);
    EXPECT_FALSE(state.history.canUndo());
    EXPECT_EQ(views.list_refreshes, 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, PasteRefusal, testing::ValuesIn(PASTE_REFUSAL_CASES),
                         caseName<PasteRefusalCase>);

// Paste Rows is refused as New Row is when the selection is not a command file; Copy Rows and
// Cut Rows need a row, and Cut Rows without one leaves the clipboard as it was.
TEST_F(ClipboardCommandsTest, EachCommandSaysWhatItNeeds) {
    card.file("Songs/dump.syx", {0xF0, 1, 0xF7});
    open(midi::parseMidiData(SIX_ROWS));
    forget();
    press(events::COPY_ROWS, {0});
    select("Songs");
    press(events::PASTE_ROWS, {0});
    select("Songs/dump.syx");
    press(events::PASTE_ROWS);
    press(events::COPY_ROWS);
    press(events::CUT_ROWS, {7});
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"message", "You must first select a .srq file."},
                                      {"message", "You must first select a .srq file."},
                                      {"message", "You must select a row to copy"},
                                      {"message", "You must select a row to cut"}}));
    EXPECT_EQ(clipboardText(), "NoteOn:60 C3 100 CH:0\t90 3C 64\n");
    EXPECT_FALSE(state.history.canUndo());
}

// The paste's undo step holds the pasted rows only while it is undone, when the list does not.
TEST_F(ClipboardCommandsTest, PasteStepHoldsTheRowsOnlyWhileUndone) {
    press(events::COPY_ROWS, ALL_SIX);
    press(events::PASTE_ROWS, {5});
    EXPECT_EQ(core::heldBytes(*state.history.nextUndo()), 0U);
    press(events::UNDO);
    EXPECT_GE(core::heldBytes(*state.history.nextRedo()), 6 * sizeof(midi::Row));
    press(events::REDO);
    EXPECT_EQ(core::heldBytes(*state.history.nextUndo()), 0U);
    EXPECT_EQ(rows().size(), 12U);
}

// Cut Rows' text and rows are those of the rows it took out, which a paste puts back.
TEST_F(ClipboardCommandsTest, CutThenPasteGivesTheListBack) {
    const std::vector<std::string> start = rows();
    press(events::CUT_ROWS, {3, 4, 5});
    press(events::PASTE_ROWS, {2});
    EXPECT_EQ(rows(), start);
    EXPECT_EQ(views.selected_rows, (std::vector<std::size_t>{3, 4, 5}));
    EXPECT_EQ(state.history.changes().size(), 2U);
    press(events::SAVE_FILE);
    EXPECT_EQ(card.bytes("song.srq"), SIX_ROWS);
}

} // namespace
