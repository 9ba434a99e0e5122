/*
 * Tests the editor without a window: start-up, the reading of a selection, and whole sessions of
 * events on a small temporary card. A session test writes files to the card, calls start() to fill
 * the tree and then sends events through select, press or dispatch. It compares the shared state,
 * the console text, the popups, the view refreshes and the bytes on disk with what it expects.
 * Popup answers are queued before the event that asks for them. Files removed or added after
 * start() show how the editor meets a disk that has changed. The last tests call core::replaceFile
 * directly.
 */
#include "app/dispatch.hpp"
#include "app/list_loading.hpp"
#include "app/save_file.hpp"
#include "app/startup.hpp"
#include "command_harness.hpp"
#include "core/durable_files.hpp"
#include "core/events.hpp"
#include "midi_test_support.hpp"
#include "scripted_popups.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"
#include "tree/tree_event.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using core::Event;

struct SelectionCase {
    std::string name;
    std::vector<std::string> type;
    std::string path;
    bool dir;
    bool file;
    bool midi_file;
};

// The type list counts with exactly one entry, so two equal ones are neither folder nor file, just
// like none. The extension is compared by case and taken from the last point of the last path
// part: a.syx.srq has .srq, while .srq alone is a name without an extension and a.srq/readme has
// none.
const SelectionCase SELECTION_CASES[] = {
    {"folder", {"dir"}, "A:/syx/Songs", true, false, false},
    {"command_file", {"file"}, "A:/syx/a.srq", false, true, true},
    {"capital_extension_is_no_command_file", {"file"}, "A:/syx/A.SRQ", false, true, false},
    {"two_extensions_last_counts", {"file"}, "A:/syx/a.syx.srq", false, true, true},
    {"extension_alone_is_none", {"file"}, "A:/syx/.srq", false, true, false},
    {"folder_named_like_command_file", {"dir"}, "A:/syx/x.srq", true, false, false},
    {"point_in_folder_not_in_name", {"file"}, "A:/syx/a.srq/readme", false, true, false},
    {"two_types_is_neither", {"file", "file"}, "A:/syx/a.srq", false, false, false},
    {"no_type_is_neither", {}, "A:/syx", false, false, false},
};

class SelectionTest : public testing::TestWithParam<SelectionCase> {};

// The two fields the predicates read are set by hand, with no card and no tree, so the paths in
// the table need not exist.
TEST_P(SelectionTest, PredicatesReadTypeAndExtension) {
    core::EditorState state;
    state.selected_type = GetParam().type;
    state.selected_path = core::TreeKey(GetParam().path);
    EXPECT_EQ(core::isDirSelected(state), GetParam().dir);
    EXPECT_EQ(core::isFileSelected(state), GetParam().file);
    EXPECT_EQ(core::isMidiFileSelected(state), GetParam().midi_file);
}

INSTANTIATE_TEST_SUITE_P(Selections, SelectionTest, testing::ValuesIn(SELECTION_CASES),
                         caseName<SelectionCase>);

// ---- start-up

TEST(StartupTest, EarliestDriveWinsWithoutAPopup) {
    ScriptedPopups popups;
    // The probe below answers from this set alone, so the drives of the machine running the test
    // do not matter. D and F both qualify, and D is expected because it comes first.
    const std::set<std::string> existing{"F:/syx", "D:/syx"};
    const auto exists = [&](const std::string& path) { return existing.contains(path); };
    EXPECT_EQ(app::find_syx_folder(popups, exists), "D:/syx");
    EXPECT_TRUE(popups.calls.empty());
}

TEST(StartupTest, ChosenFolderBecomesTheRootAsGiven) {
    TempCard card;
    ScriptedPopups popups;
    popups.answers = {card.root() + "/"};
    // Turns away paths ending in :/syx, so that a real card in the machine cannot end the search
    // before the chooser opens. Other paths are looked up on disk, as the chosen folder has to
    // exist.
    const auto root = app::chooseRootFolder(popups, [](const std::string& path) {
        return !path.ends_with(":/syx") && app::pathExists(path);
    });
    EXPECT_EQ(root, core::TreeKey(card.root() + "/"));
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"startup chooser", "/syx folder not found. Choose a folder to display"}}));
    EXPECT_EQ(popups.chooser_starts, (std::vector<std::string>{""}));
}

struct NoRootCase {
    std::string name;
    std::optional<std::string> answer; // relative to the temporary card
};

// Cancelling gives no answer at all, while the empty path is an answer of no length. Both must end
// like a missing path or a plain file, since the root has to be an existing folder.
const NoRootCase NO_ROOT_CASES[] = {
    {"chooser_cancelled", std::nullopt},
    {"empty_path", ""},
    {"path_that_does_not_exist", "missing"},
    {"file_instead_of_folder", "file.srq"},
};

class NoRootTest : public testing::TestWithParam<NoRootCase> {};

TEST_P(NoRootTest, ErrorPopupAndNoRoot) {
    TempCard card;
    card.file("file.srq");
    ScriptedPopups popups;
    const auto& answer = GetParam().answer;
    // Names become paths inside the temporary card. No answer and the empty answer go through as
    // they are: joined to the card's folder, the empty one could name a folder that exists.
    popups.answers = {answer && !answer->empty() ? std::optional(card.path(*answer)) : answer};
    const auto no_drives = [](const std::string& path) {
        return !path.ends_with(":/syx") && app::pathExists(path);
    };
    EXPECT_EQ(app::chooseRootFolder(popups, no_drives), std::nullopt);
    // The chooser is the first call and the error the second. ASSERT ends the test when the count
    // is wrong, before calls[1] is read.
    ASSERT_EQ(popups.calls.size(), 2u);
    EXPECT_EQ(popups.calls[1], (PopupCall{"startup message", "Can't find folder with MIDI data"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, NoRootTest, testing::ValuesIn(NO_ROOT_CASES),
                         caseName<NoRootCase>);

// ---- handlers on a small card

class EditorTest : public testing::Test, protected CommandHarness {
protected:
    // One described row per line, each ended by a newline, so that a whole list can be compared as
    // a single text.
    std::string rows() const {
        std::string text;
        for (const auto& row : state.listbox_data) {
            text += describe(row) + "\n";
        }
        return text;
    }
};

TEST_F(EditorTest, StartsWithTheRootSelectedAsAFolderAndAnEmptyList) {
    card.file("a.srq");
    start();
    EXPECT_EQ(state.selected_type, (std::vector<std::string>{"dir"}));
    EXPECT_EQ(state.selected_path, card.rootKey());
    EXPECT_TRUE(state.listbox_data.empty());
    EXPECT_EQ(state.treedata.size(), 2u);
}

TEST_F(EditorTest, SelectingACommandFileLoadsItsRows) {
    // The file uses running status: 144 stays in force after the first note, so 62 90 is a second
    // NoteOn. The row shows it with the status filled in, as 144 62 90.
    card.file("Songs/a.srq", {144, 60, 100, 62, 90});
    start();
    select("Songs/a.srq");
    EXPECT_EQ(state.selected_type, (std::vector<std::string>{"file"}));
    EXPECT_EQ(state.selected_path, card.key("Songs/a.srq"));
    EXPECT_EQ(rows(), "NoteOn:60 C3 100 CH:0 [144 60 100 0]\nNoteOn:62 D3 90 CH:0 [144 62 90 0]\n");
    EXPECT_EQ(console.str(), "MIDI commands read: 2\n");
    EXPECT_EQ(views.list_refreshes, 1);
}

TEST_F(EditorTest, OtherFileEmptiesTheListAndAFolderKeepsIt) {
    card.file("a.srq", {144, 60, 100});
    card.file("b.SRQ", {144, 60, 100});
    card.folder("Songs");
    start();
    select("a.srq");
    select("Songs");
    // The folder leaves the row of a.srq in place and causes no redraw, so the refresh count stays
    // at 1.
    EXPECT_EQ(state.listbox_data.size(), 1u);
    EXPECT_EQ(views.list_refreshes, 1);
    // With its extension in capitals b.SRQ is no command file, so it empties the list and writes
    // the SYX line instead of a count.
    select("b.SRQ");
    EXPECT_TRUE(state.listbox_data.empty());
    EXPECT_EQ(console.str(), "MIDI commands read: 1\nCannot edit SYX files\n");
    deselect();
    EXPECT_EQ(state.selected_type, (std::vector<std::string>{"dir"}));
    EXPECT_EQ(state.selected_path, card.rootKey());
    EXPECT_TRUE(popups.calls.empty());
}

TEST_F(EditorTest, UnreadableCommandFileEmptiesTheListWithAPopup) {
    card.file("a.srq", {144, 60, 100});
    card.file("gone.srq", {176, 7, 100});
    start();
    select("a.srq");
    // Removed once start() has filled the tree, so the selection still names the file but reading
    // it fails.
    std::filesystem::remove(card.path("gone.srq"));
    select("gone.srq");
    EXPECT_TRUE(state.listbox_data.empty());
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"message", "No such file or directory: " +
                                                                    card.path("gone.srq")}}));
    // With no rows a later save cannot write a.srq's rows into it.
    press("Save File");
    EXPECT_EQ(popups.calls.back(), (PopupCall{"message", "Nothing to save."}));
}

// A named pipe would keep the window waiting for a writer for good: refused as an unreadable
// file, and the next selection loads its file.
TEST_F(EditorTest, NamedPipeIsRefusedLikeAnUnreadableFile) {
    // The skip alone would not do on Windows: mkfifo is not declared there, so the body is also
    // kept out of the build.
    SKIP_ON_WINDOWS(NOT_REGULAR_FILES_ON_WINDOWS);
#ifndef _WIN32
    card.file("a.srq", {144, 60, 100});
    // The pipe exists before start(), so filling the tree has to get past it too. Without a pipe
    // the selection would test something else, hence ASSERT.
    ASSERT_EQ(mkfifo(card.path("pipe.srq").c_str(), 0600), 0);
    start();
    select("pipe.srq");
    EXPECT_TRUE(state.listbox_data.empty());
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{
                                {"message", "Not a regular file: " + card.path("pipe.srq")}}));
    select("a.srq");
    EXPECT_EQ(state.listbox_data.size(), 1U);
    EXPECT_EQ(console.str(), "MIDI commands read: 1\n");
#endif
}

// The count line is the handler's: one per file read, none for a file that could not be read.
struct ListLoadingCase {
    std::string name;
    std::string file;
    Bytes bytes;
    // The file is there while start() fills the tree and gone by the time it is selected.
    bool removed_after_the_fill;
    std::string console;
    std::string error; // the popup's system message, followed by the path; "" for none
};

// In the first case 248 is a one-byte marker that leaves the running status alone, so 62 90 is
// still a note: note, marker, note make 3. In the third case 240 to 247 is a system exclusive
// message, which gives no row, and the 60 after it has no status to belong to, so the count is 0.
// An empty file was read and reports 0 as well, while an unreadable one reports nothing.
const ListLoadingCase LIST_LOADING_CASES[] = {
    {"markers_count_as_rows",
     "a.srq",
     {144, 60, 100, 248, 62, 90},
     false,
     "MIDI commands read: 3\n",
     ""},
    {"empty_file_reads_zero", "a.srq", {}, false, "MIDI commands read: 0\n", ""},
    {"nothing_usable_reads_zero",
     "a.srq",
     {240, 1, 2, 247, 60},
     false,
     "MIDI commands read: 0\n",
     ""},
    {"unreadable_file_writes_no_count",
     "a.srq",
     {144, 60, 100},
     true,
     "",
     "No such file or directory"},
    {"other_file", "a.syx", {144, 60, 100}, false, "Cannot edit SYX files\n", ""},
};

class ListLoadingTest : public EditorTest, public testing::WithParamInterface<ListLoadingCase> {};

TEST_P(ListLoadingTest, ConsoleLineAndPopup) {
    const ListLoadingCase& loading = GetParam();
    card.file(loading.file, loading.bytes);
    start();
    if (loading.removed_after_the_fill) {
        std::filesystem::remove(card.path(loading.file));
    }
    select(loading.file);
    EXPECT_EQ(console.str(), loading.console);
    // Stays empty where the case names no error, so an unexpected popup fails the test too.
    std::vector<PopupCall> expected_popups;
    if (!loading.error.empty()) {
        expected_popups.push_back({"message", loading.error + ": " + card.path(loading.file)});
    }
    EXPECT_EQ(popups.calls, expected_popups);
}

INSTANTIATE_TEST_SUITE_P(Files, ListLoadingTest, testing::ValuesIn(LIST_LOADING_CASES),
                         caseName<ListLoadingCase>);

TEST_F(EditorTest, ListClicksQuitAndUnknownEvents) {
    card.file("a.srq", {144, 60, 100});
    start();
    select("a.srq");
    const auto before = console.str();
    // press returns whether the session goes on. A click in the list and an unknown event change
    // nothing and give true; Quit and the closed window give false.
    EXPECT_TRUE(press("_LIST_", {0}));
    EXPECT_TRUE(press("_Nothing_"));
    EXPECT_EQ(console.str(), before);
    EXPECT_EQ(views.list_refreshes, 1);
    EXPECT_FALSE(press("Quit"));
    EXPECT_FALSE(press(core::events::WINDOW_CLOSED));
    EXPECT_TRUE(popups.calls.empty());
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{144, 60, 100}));
}

TEST_F(EditorTest, EscapingExceptionBecomesAnErrorPopup) {
    start();
    // A table of the test's own, with one handler that throws. dispatch must catch the exception,
    // show its text as a message and still return true, so that one failing command does not end
    // the session.
    const app::DispatchEntry table[] = {
        {"_Boom_", [](core::Context&, const Event&) { throw std::runtime_error("boom"); }}};
    EXPECT_TRUE(app::dispatch(context, {"_Boom_", {}, {}}, table));
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"message", "boom"}}));
}

TEST_F(EditorTest, GetFoldersWritesOneLinePerNode) {
    card.file("Songs/a.srq");
    start();
    tree::getFolders(context);
    EXPECT_EQ(console.str(), "dir\nfile\n");
}

TEST_F(EditorTest, ReloadKeepsSelectionAndRows) {
    card.file("a.srq", {144, 60, 100});
    start();
    select("a.srq");
    // Added behind the editor's back: the tree learns of it through the reload. The tree had two
    // entries with a.srq alone and has three now, while the selected key and the loaded row stay.
    card.file("b.srq");
    tree::reloadTree(context);
    EXPECT_EQ(state.treedata.size(), 3u);
    EXPECT_EQ(state.selected_path, card.key("a.srq"));
    EXPECT_EQ(state.listbox_data.size(), 1u);
    EXPECT_EQ(views.tree_refreshes, 1);
}

// ---- Save File

TEST_F(EditorTest, UndoneListIsSavedAndReselectingClearsTheHistory) {
    card.file("a.srq", {144, 60, 100, 176, 7, 90});
    start();
    select("a.srq");
    // One Yes for each deletion. The first takes the note away and the second the controller row,
    // which leaves the list empty; one undo brings back 176 7 90, and that row alone is saved.
    popups.answers = {"Yes", "Yes"};
    press("_DeleteRow_", {0});
    press("_DeleteRow_", {0});
    press("_Undo_");
    press("Save File");
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{176, 7, 90}));
    // Loading the file again starts a new history, so the undo below finds nothing to take back
    // and the one row stays.
    select("a.srq");
    press("_Undo_");
    EXPECT_EQ(state.listbox_data.size(), 1u);
}

// What the window says after each event of a session: the rows' own file while the list is
// not the one loaded or last saved.
TEST_F(EditorTest, UnsavedChangesNameTheRowsFileUntilUndoneSavedOrReplaced) {
    card.file("a.srq", {144, 60, 100, 176, 7, 90});
    card.file("b.srq", {144, 60, 100});
    card.folder("Songs");
    start();
    const std::string a_unsaved = "Unsaved changes: " + card.path("a.srq");
    // One Yes for each of the three deletions in the table; undo and redo ask for no answer.
    popups.answers = {"Yes", "Yes", "Yes"};
    // An event is its name, the tree keys selected and the rows selected. Saving moves the point
    // of comparison: after the second deletion is saved, undo makes the list differ from the file
    // and redo makes it match again. Selecting b.srq at the end drops the last deletion unsaved,
    // so a.srq keeps what the save wrote, 144 60 100.
    const std::vector<std::pair<Event, std::string>> steps = {
        {{"_TREE_", {card.key("a.srq")}, {}}, ""},
        {{"_DeleteRow_", {}, {0}}, a_unsaved},
        {{"_Undo_", {}, {}}, ""},
        {{"_Redo_", {}, {}}, a_unsaved},
        // A folder keeps the rows, which Save File then refuses to write.
        {{"_TREE_", {card.key("Songs")}, {}}, a_unsaved},
        {{"Save File", {}, {}}, a_unsaved},
        {{"_TREE_", {card.key("a.srq")}, {}}, ""},
        {{"_DeleteRow_", {}, {1}}, a_unsaved},
        {{"Save File", {}, {}}, ""},
        {{"_Undo_", {}, {}}, a_unsaved},
        {{"_Redo_", {}, {}}, ""},
        {{"_DeleteRow_", {}, {0}}, a_unsaved},
        {{"_TREE_", {card.key("b.srq")}, {}}, ""},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        dispatch(steps[i].first);
        EXPECT_EQ(views.unsaved_changes, steps[i].second) << "after step " << i + 1;
    }
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{144, 60, 100}));
}

TEST_F(EditorTest, FailedSaveLeavesTheChangesUnsaved) {
    card.file("Songs/a.srq", {144, 60, 100, 176, 7, 90});
    start();
    select("Songs/a.srq");
    popups.answers = {"Yes"};
    press("_DeleteRow_", {0});
    // Without its folder the file cannot be written, so the deletion exists in the list alone and
    // the window must go on saying so.
    std::filesystem::remove_all(card.path("Songs"));
    press("Save File");
    EXPECT_EQ(views.unsaved_changes, "Unsaved changes: " + card.path("Songs/a.srq"));
}

TEST_F(EditorTest, SaveRefusesInOrder) {
    card.file("a.srq", {144, 60, 100});
    card.file("empty.srq");
    start();
    // The root folder is selected and the list is empty, so both refusals would fit. The message
    // about the selection is expected, which fixes that check as the first.
    press("Save File");
    select("a.srq");
    // The row of a.srq is still loaded, but the selection is the root again. Having rows is not
    // enough to save.
    deselect();
    press("Save File");
    select("empty.srq");
    press("Save File");
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"message", "You must first select a .srq file to save."},
                                      {"message", "You must first select a .srq file to save."},
                                      {"message", "Nothing to save."}}));
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{144, 60, 100}));
    EXPECT_EQ(console.str().find("Number of commands"), std::string::npos);
}

TEST_F(EditorTest, SaveWritesCompleteMessagesAndMarkers) {
    // Seven commands: 144 60 100, 248, 176 7 90, 193 3, 250, 224 0 64 and 252. All are complete
    // and none relies on running status, so the file must come back byte for byte.
    const Bytes complete{144, 60, 100, 248, 176, 7, 90, 193, 3, 250, 224, 0, 64, 252};
    card.file("a.srq", complete);
    // Not written back as it was: the second note gets its own 144, and the system exclusive bytes
    // 240 1 247, which gave no row, are gone. Two commands remain.
    card.file("b.srq", {144, 60, 100, 62, 90, 240, 1, 247});
    start();
    select("a.srq");
    press("Save File");
    EXPECT_EQ(card.bytes("a.srq"), complete);
    select("b.srq");
    press("Save File");
    // Saving again without a change must give the same bytes and no popup.
    press("Save File");
    EXPECT_EQ(card.bytes("b.srq"), (Bytes{144, 60, 100, 144, 62, 90}));
    EXPECT_TRUE(popups.calls.empty());
    EXPECT_NE(console.str().find("Number of commands: 7\n"), std::string::npos);
    EXPECT_NE(console.str().find("Number of commands: 2\n"), std::string::npos);
    EXPECT_EQ(card.listing().size(), 2u); // no temporary file left
}

TEST_F(EditorTest, SaveKeepsPermissionBits) {
    SKIP_ON_WINDOWS(PERMISSION_BITS_ON_WINDOWS);
    card.file("a.srq", {144, 60, 100});
    namespace fs = std::filesystem;
    // Mode 0640, set before the file is loaded. The save puts new contents in the file's place,
    // and they must carry these bits rather than the defaults for a new file.
    fs::permissions(card.path("a.srq"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    start();
    select("a.srq");
    press("Save File");
    EXPECT_EQ(fs::status(card.path("a.srq")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(EditorTest, SaveFailuresKeepTheOldBytesAndLeaveNoTemporaryFile) {
    card.file("Songs/a.srq", {144, 60, 100});
    card.file("b.srq", {176, 7, 100});
    start();

    // The command file's folder removed after the file was loaded.
    select("Songs/a.srq");
    std::filesystem::remove_all(card.path("Songs"));
    press("Save File");
    EXPECT_EQ(popups.calls.back(),
              (PopupCall{"message", "No such file or directory: " + card.path("Songs/a.srq")}));

    // A folder standing where the file was.
    select("b.srq");
    std::filesystem::remove(card.path("b.srq"));
    // The rows of b.srq are still loaded and its path still selected, but the path now names a
    // folder. The save must refuse and leave the file inside alone.
    card.folder("b.srq");
    card.file("b.srq/inside", {1, 2, 3});
    press("Save File");
    EXPECT_EQ(popups.calls.back(), (PopupCall{"message", "Is a directory: " + card.path("b.srq")}));
    EXPECT_EQ(card.bytes("b.srq/inside"), (Bytes{1, 2, 3}));
    // The listing holds the card's top level, where a temporary file left beside b.srq would show.
    EXPECT_EQ(card.listing(), (std::vector<std::string>{"b.srq"}));
}

TEST(SaveBytesAtomicallyTest, WriteCutShortByAFileSizeLimitKeepsTheOldFile) {
    SKIP_ON_WINDOWS("Windows has no RLIMIT_FSIZE to cut a write short with, nor fork");
#ifndef _WIN32
    TempCard card;
    const std::string path = card.file("a.srq", {144, 60, 100});
    const Bytes big(4096, 0x40);
    // The limit holds for a whole process, and a lowered hard limit cannot in general be raised
    // again, so the write runs in a child and the test program keeps its own limits.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root ignores permission bits, but not a file size limit. Without SIGXFSZ ignored,
        // the write would kill the process instead of failing with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 1024 bytes, so the write of 4096 bytes fails part of the
        // way.
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto error = core::replaceFile(path, big);
        // The child reports by its exit code: 0 only for the expected error text. _exit skips the
        // exit handlers and buffered output copied from the parent, which would otherwise run or
        // be written twice.
        _exit(error && error->text() == "File too large: " + path ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code, so WIFEXITED is checked before the code is read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{144, 60, 100}));
    EXPECT_EQ(card.listing(), (std::vector<std::string>{"a.srq"}));
#endif
}

// No old file is needed for a replacement. An empty result means success, as the function returns
// its error.
TEST(SaveBytesAtomicallyTest, CreatesAMissingFile) {
    TempCard card;
    EXPECT_EQ(core::replaceFile(card.path("new.srq"), Bytes{192, 5}), std::nullopt);
    EXPECT_EQ(card.bytes("new.srq"), (Bytes{192, 5}));
}

} // namespace
