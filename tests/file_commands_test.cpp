/*
 * Runs the tree's file commands and the drops on the tree through the real dispatch, on a
 * temporary card folder with scripted popup answers and a captured console. In the command tables,
 * a case lays out the card, selects a node and presses a key, then popups, console, card contents
 * and tree rebuilds are compared with the row. Later tests call the core and tree file functions
 * directly, with failing calls passed in, to check that a write, move or rename that breaks off
 * leaves whole files and no stray temporaries. The fixture must start the editor before selecting,
 * and answers must be queued before the key that asks for them.
 */
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "card_commands.hpp"
#include "command_harness.hpp"
#include "core/durable_files.hpp"
#include "core/paths.hpp"
#include "core/tree_data.hpp"
#include "midi_test_support.hpp"
#include "scripted_popups.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"
#include "tree/file_ops.hpp"
#include "tree/tree_event.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;
using Answers = std::vector<std::optional<std::string>>;

// The search goes on behind the text just put in, so a replacement that contains the searched text
// is not expanded again and the loop ends. The searched text must not be empty, since an empty one
// is found at each position.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Whether two of the names are the same but for the case of their ASCII letters.
bool namesDifferOnlyInCase(const std::vector<std::string>& names) {
    // Names are folded to lower case and sorted, which puts equal ones side by side: "song.srq"
    // and "Song.srq" both become "song.srq", so the answer is true. Two identical names would
    // count as well.
    std::vector<std::string> folded;
    for (std::string name : names) {
        // The character is taken as unsigned because std::tolower is undefined for negative
        // values, which bytes above 127 can be when char is signed.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        folded.push_back(std::move(name));
    }
    std::sort(folded.begin(), folded.end());
    return std::adjacent_find(folded.begin(), folded.end()) != folded.end();
}

// Shared ground for the tests that work on a card: the harness brings the card, the editor's
// state, the popups and the console, and this class adds card layouts, snapshots and the marks
// used in the expected texts.
class FileCommandsTest : public testing::Test, protected CommandHarness {
protected:
    // An entry ending in "/" becomes a folder; another becomes a file whose bytes are its own path
    // as written here. A snapshot therefore tells whose content stands where:
    // "Songs/b.srq=Songs/a.srq" is a file that kept its bytes through a rename.
    void make(const std::vector<std::string>& entries) const { makeEntries(card, entries); }

    // Every entry under the root, hidden ones included: "Songs/" or "Songs/a.srq=<bytes>".
    std::vector<std::string> snapshot() const { return cardSnapshot(card); }

    // Queues the answers to the command's popups, each expanded as expand() does.
    void answer(const Answers& answers) {
        // nullopt is queued as it is and plays a popup closed without an answer, which differs
        // from "", an empty text that was confirmed.
        for (const auto& given : answers) {
            popups.answers.push_back(given ? std::optional(expand(*given)) : std::nullopt);
        }
    }

    // Must run before the command under test: a successful command rebuilds the tree, and the
    // lines would then describe the tree after the change.
    void noteTreeLines() {
        tree_lines.clear();
        for (const auto line : core::folderLines(state.treedata)) {
            tree_lines += std::string(line) + "\n";
        }
    }

    // {root} is the card's path, {root_name} its name, {tree} the "dir" and "file" lines of the
    // tree as noteTreeLines saw it, {key:...} as expandKeys gives it.
    std::string expand(const std::string& text) const {
        // The closing brace belongs to each mark, so "{root}" does not match inside "{root_name}".
        // Text without marks comes back unchanged.
        std::string result = replaceAll(text, "{root_name}", core::baseName(card.root()));
        result = expandKeys(card, replaceAll(result, "{root}", card.root()));
        return replaceAll(result, "{tree}", tree_lines);
    }

    std::vector<PopupCall> expand(const std::vector<PopupCall>& calls) const {
        std::vector<PopupCall> result;
        for (const auto& call : calls) {
            result.push_back({call.kind, expand(call.text)});
        }
        return result;
    }

#ifndef _WIN32
    // Does the work in a child process that can open one descriptor more: the fill then lists
    // the root but cannot open any folder in it. Returns the child's console.
    std::string inChildWithOneFreeDescriptor(const std::function<void()>& work) {
        // The child's console text comes back through this pipe because after fork the child works
        // on its own copy of memory. Changes on disk are seen by the parent; changes to state,
        // popups and views are not.
        int channel[2];
        if (::pipe(channel) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            // open returns the lowest unused number, so all numbers below it are taken. If 0 to 6
            // are in use it gives 7; once that is closed again and the limit is 8, number 7 is the
            // single one left to open.
            const int lowest_free = ::open("/dev/null", O_RDONLY);
            ::close(lowest_free);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            // The limit is one more than the highest number allowed, hence the + 1. It applies to
            // new descriptors, so the pipe's write end goes on working even if its own number lies
            // above it.
            limit.rlim_cur = static_cast<rlim_t>(lowest_free) + 1;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            // Runs wholly in the child, so a gtest failure recorded in here does not reach the
            // parent's result; compare the returned text and the disk afterwards instead.
            work();
            // The child leaves through _exit, which skips destructors and exit handlers. The
            // fixture's copies in the child are thus never torn down, and the card stays for the
            // parent to look at.
            const std::string text = console.str();
            const bool written =
                ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::_exit(written ? 0 : 1);
        }
        ::close(channel[1]);
        std::string text;
        char buffer[4096];
        // read gives 0 only when no write end is open any more, so the parent closes its own
        // before the loop. Reading comes before waitpid: a text larger than the pipe holds would
        // otherwise block the child in write while the parent waited for it.
        for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Catches a child ended by a signal as well as one that could not write its whole text.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return text;
    }
#else
    // Windows has neither fork nor a limit on open files: the tests that would call this skip.
    std::string inChildWithOneFreeDescriptor(const std::function<void()>&) {
        ADD_FAILURE() << "no child process with few descriptors on Windows";
        return {};
    }
#endif

    // Filled by noteTreeLines; until then "{tree}" expands to nothing.
    std::string tree_lines;
};

// ---- one table per command: main paths and refusals

struct CommandCase {
    // Used for the name of the generated test, so it takes letters, digits and underscores only
    // and must be unique within its table.
    std::string name;
    std::string key;
    std::vector<std::string> card; // see make()
    std::string select;            // relative to the root; "" leaves the root selected
    // In the order the popups ask. Each one must be used up, so a refusal that comes before any
    // question has an empty list here.
    Answers answers;
    // All popups in the order shown, with the marks of expand() allowed in the text; a popup too
    // many fails the case as much as a missing one.
    std::vector<PopupCall> popups;
    std::string console;
    std::optional<std::vector<std::string>> after; // the card afterwards, see snapshot()
    // Tree refreshes the command itself causes: 1 after a change on the card, 0 when it was
    // refused or failed.
    int rebuilds;
};

// An empty optional means "compare with the snapshot taken before the command". It is not the same
// as an empty list, which demands a card with nothing left on it. It stands above the tables
// because constants in one file are initialised in order and the tables copy it.
const std::optional<std::vector<std::string>> UNCHANGED;

class CommandTest : public FileCommandsTest, public testing::WithParamInterface<CommandCase> {};

// The one body behind all the command tables. The order matters: the card is laid out before the
// editor fills its tree, and the node is selected before the record is cleared.
TEST_P(CommandTest, PopupsConsoleAndCard) {
    const CommandCase& command = GetParam();
    make(command.card);
    start();
    select(command.select);
    // The tables list the command's own popups and console lines, so whatever starting and
    // selecting left behind must be gone first.
    forget();
    const auto before = snapshot();
    const int rebuilds_before = views.tree_refreshes;

    answer(command.answers);
    // Taken before the key is pressed, as Move prints the lines of the tree as it was and rebuilds
    // it afterwards.
    noteTreeLines();
    press(command.key);

    EXPECT_EQ(popups.calls, expand(command.popups));
    EXPECT_EQ(console.str(), expand(command.console));
    // Expected entries are sorted here, so a table may list them in any order.
    EXPECT_EQ(snapshot(), command.after ? sorted(*command.after) : before);
    EXPECT_EQ(views.tree_refreshes - rebuilds_before, command.rebuilds);
    EXPECT_TRUE(popups.answers.empty()) << "a scripted answer was never asked for";
    // Each folder chooser has to open at the card's root, whatever is selected. For commands that
    // open none the loop has nothing to check.
    for (const auto& start_folder : popups.chooser_starts) {
        EXPECT_EQ(start_folder, card.root());
    }
}

// With a file selected the new folder goes to the root, not beside the file. An empty name and
// ".." both lead to a path that exists, so they end in the same message as a taken name. A name
// with a separator is refused before anything is printed or made. A file in the way is noticed
// only by the attempt itself, so the "Create Folder" line comes first and the error follows on the
// console, not in a popup.
const CommandCase NEW_FOLDER_CASES[] = {
    {"in_the_selected_folder",
     "_NewFolder_",
     {"Songs/"},
     "Songs",
     {"Live"},
     {{"prompt", "Name for new folder in Songs"}},
     "Create Folder {key:Songs}/Live\n",
     std::vector<std::string>{"Songs/", "Songs/Live/"},
     1},
    {"in_the_root_when_a_file_is_selected",
     "_NewFolder_",
     {"Songs/a.srq"},
     "Songs/a.srq",
     {"Live"},
     {{"prompt", "Name for new folder in {root_name}"}},
     "Create Folder {root}/Live\n",
     std::vector<std::string>{"Live/", "Songs/", "Songs/a.srq=Songs/a.srq"},
     1},
    {"existing_folder",
     "_NewFolder_",
     {"Songs/"},
     "",
     {"Songs"},
     {{"prompt", "Name for new folder in {root_name}"},
      {"message", "{root}/Songs already exists."}},
     "",
     UNCHANGED,
     0},
    {"empty_name_is_the_parent_itself",
     "_NewFolder_",
     {"Songs/"},
     "Songs",
     {""},
     {{"prompt", "Name for new folder in Songs"}, {"message", "{key:Songs}/ already exists."}},
     "",
     UNCHANGED,
     0},
    {"dot_dot_is_the_folder_above",
     "_NewFolder_",
     {"Songs/"},
     "Songs",
     {".."},
     {{"prompt", "Name for new folder in Songs"}, {"message", "{key:Songs}/.. already exists."}},
     "",
     UNCHANGED,
     0},
    {"file_in_the_way_goes_to_the_console",
     "_NewFolder_",
     {"a.srq"},
     "",
     {"a.srq"},
     {{"prompt", "Name for new folder in {root_name}"}},
     "Create Folder {root}/a.srq\nFile exists: {root}/a.srq\n",
     UNCHANGED,
     0},
    {"separator_refused",
     "_NewFolder_",
     {"Songs/"},
     "Songs",
     {"../Out"},
     {{"prompt", "Name for new folder in Songs"}, {"message", "Not a valid name: ../Out"}},
     "",
     UNCHANGED,
     0},
    {"backslash_refused",
     "_NewFolder_",
     {"Songs/"},
     "Songs",
     {"a\\b"},
     {{"prompt", "Name for new folder in Songs"}, {"message", "Not a valid name: a\\b"}},
     "",
     UNCHANGED,
     0},
    {"cancelled",
     "_NewFolder_",
     {"Songs/"},
     "Songs",
     {std::nullopt},
     {{"prompt", "Name for new folder in Songs"}},
     "",
     UNCHANGED,
     0},
};

// The typed name gets ".srq" unless it has it, so "new" and "new.srq" give the same file. An
// existing file is no error: the line is printed, the bytes stay and the tree is not rebuilt. A
// folder of that name does give a message. Unlike New Folder, a selected file is refused before
// the prompt, which is why that case queues no answer.
const CommandCase NEW_FILE_CASES[] = {
    {"folder_needed",
     "_NewFile_",
     {"a.srq"},
     "a.srq",
     {},
     {{"message", "You must select a folder to contain the new file first"}},
     "",
     UNCHANGED,
     0},
    {"empty_file_in_the_selected_folder",
     "_NewFile_",
     {"Songs/"},
     "Songs",
     {"new"},
     {{"prompt", "Name for new file in Songs"}},
     "Create file {key:Songs}/new.srq\n",
     std::vector<std::string>{"Songs/", "Songs/new.srq="},
     1},
    {"in_the_root_at_start",
     "_NewFile_",
     {},
     "",
     {"new.srq"},
     {{"prompt", "Name for new file in {root_name}"}},
     "Create file {root}/new.srq\n",
     std::vector<std::string>{"new.srq="},
     1},
    {"existing_file_keeps_its_bytes",
     "_NewFile_",
     {"a.srq"},
     "",
     {"a"},
     {{"prompt", "Name for new file in {root_name}"}},
     "Create file {root}/a.srq\n",
     UNCHANGED,
     0},
    {"folder_in_the_way",
     "_NewFile_",
     {"x.srq/"},
     "",
     {"x"},
     {{"prompt", "Name for new file in {root_name}"}, {"message", "File exists: {root}/x.srq"}},
     "Create file {root}/x.srq\n",
     UNCHANGED,
     0},
    {"separator_refused",
     "_NewFile_",
     {"Songs/"},
     "Songs",
     {"../out"},
     {{"prompt", "Name for new file in Songs"}, {"message", "Not a valid name: ../out"}},
     "",
     UNCHANGED,
     0},
    {"cancelled",
     "_NewFile_",
     {"Songs/"},
     "Songs",
     {std::nullopt},
     {{"prompt", "Name for new file in Songs"}},
     "",
     UNCHANGED,
     0},
};

// For a file the typed name is split and printed first; "b" has no extension and takes the old
// one, giving b.srq, while "b.srq" is kept as typed. A folder's name is used whole, so "Live.v2"
// prints no such line. A taken name is refused whether a file or a folder holds it, yet "Song" for
// song.srq must go through, even where the file system sees both as one entry.
const CommandCase RENAME_CASES[] = {
    {"file_keeps_its_extension",
     "_RenameFile_",
     {"Songs/a.srq"},
     "Songs/a.srq",
     {"b"},
     {{"prompt", "New name for:{key:Songs/a.srq}"}},
     "b extension: \nRename: {key:Songs/a.srq} {key:Songs}/b.srq\n",
     std::vector<std::string>{"Songs/", "Songs/b.srq=Songs/a.srq"},
     1},
    {"folder_takes_its_contents",
     "_RenameFile_",
     {"Songs/a.srq"},
     "Songs",
     {"Live.v2"},
     {{"prompt", "New name for:{key:Songs}"}},
     "Rename: {key:Songs} {root}/Live.v2\n",
     std::vector<std::string>{"Live.v2/", "Live.v2/a.srq=Songs/a.srq"},
     1},
    {"case_only_change",
     "_RenameFile_",
     {"song.srq"},
     "song.srq",
     {"Song"},
     {{"prompt", "New name for:{key:song.srq}"}},
     "Song extension: \nRename: {key:song.srq} {root}/Song.srq\n",
     std::vector<std::string>{"Song.srq=song.srq"},
     1},
    {"existing_file",
     "_RenameFile_",
     {"a.srq", "b.srq"},
     "a.srq",
     {"b"},
     {{"prompt", "New name for:{key:a.srq}"}, {"message", "{root}/b.srq already exists."}},
     "b extension: \n",
     UNCHANGED,
     0},
    {"existing_folder",
     "_RenameFile_",
     {"a.srq", "b.srq/"},
     "a.srq",
     {"b.srq"},
     {{"prompt", "New name for:{key:a.srq}"}, {"message", "{root}/b.srq already exists."}},
     "b extension: .srq\n",
     UNCHANGED,
     0},
    {"folder_onto_a_file",
     "_RenameFile_",
     {"Songs/", "a.srq"},
     "Songs",
     {"a.srq"},
     {{"prompt", "New name for:{key:Songs}"}, {"message", "{root}/a.srq already exists."}},
     "",
     UNCHANGED,
     0},
    {"same_name",
     "_RenameFile_",
     {"a.srq"},
     "a.srq",
     {"a"},
     {{"prompt", "New name for:{key:a.srq}"}, {"message", "{root}/a.srq already exists."}},
     "a extension: \n",
     UNCHANGED,
     0},
    {"folder_to_dot_dot",
     "_RenameFile_",
     {"Songs/"},
     "Songs",
     {".."},
     {{"prompt", "New name for:{key:Songs}"}, {"message", "{root}/.. already exists."}},
     "",
     UNCHANGED,
     0},
    {"root_refused",
     "_RenameFile_",
     {"a.srq"},
     "",
     {},
     {{"message", "The root folder cannot be renamed or deleted"}},
     "",
     UNCHANGED,
     0},
    {"separator_refused",
     "_RenameFile_",
     {"Songs/a.srq"},
     "Songs/a.srq",
     {"../a"},
     {{"prompt", "New name for:{key:Songs/a.srq}"}, {"message", "Not a valid name: ../a"}},
     "",
     UNCHANGED,
     0},
    {"cancelled",
     "_RenameFile_",
     {"Songs/a.srq"},
     "Songs/a.srq",
     {std::nullopt},
     {{"prompt", "New name for:{key:Songs/a.srq}"}},
     "",
     UNCHANGED,
     0},
};

// The tree lines are printed before any check, so even a refused move begins with them: with
// A/B/x.srq that is two "dir" and one "file". Cancelling, choosing a file and choosing a missing
// path all end in the same message. A name already taken in the destination is refused, the file's
// own folder included, so a move replaces nothing.
const CommandCase MOVE_CASES[] = {
    {"into_a_folder",
     "_MoveFile_",
     {"a.srq", "Songs/"},
     "a.srq",
     {"{root}/Songs"},
     {{"chooser", "Destination folder for :a.srq"}},
     "{tree}Move file {key:a.srq} {root}/Songs\n",
     std::vector<std::string>{"Songs/", "Songs/a.srq=a.srq"},
     1},
    {"folder_selected_lists_the_tree_first",
     "_MoveFile_",
     {"A/B/x.srq"},
     "A",
     {},
     {{"message", "You must select a file to move first"}},
     "dir\ndir\nfile\n",
     UNCHANGED,
     0},
    {"chooser_cancelled",
     "_MoveFile_",
     {"a.srq"},
     "a.srq",
     {std::nullopt},
     {{"chooser", "Destination folder for :a.srq"},
      {"message", "You must provide an existing destination folder"}},
     "{tree}",
     UNCHANGED,
     0},
    {"chosen_path_is_a_file",
     "_MoveFile_",
     {"a.srq", "b.srq"},
     "a.srq",
     {"{root}/b.srq"},
     {{"chooser", "Destination folder for :a.srq"},
      {"message", "You must provide an existing destination folder"}},
     "{tree}",
     UNCHANGED,
     0},
    {"chosen_path_missing",
     "_MoveFile_",
     {"a.srq"},
     "a.srq",
     {"{root}/missing"},
     {{"chooser", "Destination folder for :a.srq"},
      {"message", "You must provide an existing destination folder"}},
     "{tree}",
     UNCHANGED,
     0},
    {"own_folder",
     "_MoveFile_",
     {"a.srq"},
     "a.srq",
     {"{root}"},
     {{"chooser", "Destination folder for :a.srq"}, {"message", "{root}/a.srq already exists."}},
     "{tree}",
     UNCHANGED,
     0},
    {"file_of_that_name_there",
     "_MoveFile_",
     {"a.srq", "Songs/a.srq"},
     "a.srq",
     {"{root}/Songs"},
     {{"chooser", "Destination folder for :a.srq"},
      {"message", "{root}/Songs/a.srq already exists."}},
     "{tree}",
     UNCHANGED,
     0},
    {"folder_of_that_name_there",
     "_MoveFile_",
     {"a.srq", "Songs/a.srq/"},
     "a.srq",
     {"{root}/Songs"},
     {{"chooser", "Destination folder for :a.srq"},
      {"message", "{root}/Songs/a.srq already exists."}},
     "{tree}",
     UNCHANGED,
     0},
};

// Unlike Move, this command replaces a file of the same name in another folder without asking.
// Copying onto itself is refused first, since source and target would be one file. A folder under
// that name is met only by the copy itself, so the "Copy file" line is already on the console when
// the message appears.
const CommandCase COPY_CASES[] = {
    {"into_a_folder",
     "_CopyFile_",
     {"a.srq", "Songs/"},
     "a.srq",
     {"{root}/Songs"},
     {{"chooser", "Destination folder for: a.srq"}},
     "Copy file {key:a.srq} {root}/Songs/a.srq\n",
     std::vector<std::string>{"Songs/", "Songs/a.srq=a.srq", "a.srq=a.srq"},
     1},
    {"replaces_a_file_in_another_folder",
     "_CopyFile_",
     {"a.srq", "Songs/a.srq"},
     "a.srq",
     {"{root}/Songs"},
     {{"chooser", "Destination folder for: a.srq"}},
     "Copy file {key:a.srq} {root}/Songs/a.srq\n",
     std::vector<std::string>{"Songs/", "Songs/a.srq=a.srq", "a.srq=a.srq"},
     1},
    {"folder_selected",
     "_CopyFile_",
     {"Songs/"},
     "Songs",
     {},
     {{"message", "You must select a file to copy first"}},
     "",
     UNCHANGED,
     0},
    {"chooser_cancelled",
     "_CopyFile_",
     {"a.srq"},
     "a.srq",
     {std::nullopt},
     {{"chooser", "Destination folder for: a.srq"},
      {"message", "You must select a destination for the copy"}},
     "",
     UNCHANGED,
     0},
    {"chosen_path_is_a_file",
     "_CopyFile_",
     {"a.srq", "b.srq"},
     "a.srq",
     {"{root}/b.srq"},
     {{"chooser", "Destination folder for: a.srq"},
      {"message", "You must select a destination for the copy"}},
     "",
     UNCHANGED,
     0},
    {"onto_itself",
     "_CopyFile_",
     {"a.srq"},
     "a.srq",
     {"{root}"},
     {{"chooser", "Destination folder for: a.srq"}, {"message", "{root}/a.srq already exists."}},
     "",
     UNCHANGED,
     0},
    {"folder_in_the_way",
     "_CopyFile_",
     {"a.srq", "Songs/a.srq/"},
     "a.srq",
     {"{root}/Songs"},
     {{"chooser", "Destination folder for: a.srq"},
      {"message", "Is a directory: {root}/Songs/a.srq"}},
     "Copy file {key:a.srq} {root}/Songs/a.srq\n",
     UNCHANGED,
     0},
};

// Only "Yes" deletes; "No" and a closed question both leave the card alone. A folder goes only
// when it is empty, and the system's refusal is printed on the console without a popup. The
// "empty_folder" case expects an empty list, a card with nothing on it, and not UNCHANGED.
const CommandCase DELETE_CASES[] = {
    {"file",
     "_DeleteFile_",
     {"a.srq", "b.srq"},
     "a.srq",
     {"Yes"},
     {{"yes/no", "Delete:a.srq"}},
     "Delete file {key:a.srq}\n",
     std::vector<std::string>{"b.srq=b.srq"},
     1},
    {"file_answered_no",
     "_DeleteFile_",
     {"a.srq"},
     "a.srq",
     {"No"},
     {{"yes/no", "Delete:a.srq"}},
     "",
     UNCHANGED,
     0},
    {"file_question_closed",
     "_DeleteFile_",
     {"a.srq"},
     "a.srq",
     {std::nullopt},
     {{"yes/no", "Delete:a.srq"}},
     "",
     UNCHANGED,
     0},
    {"empty_folder",
     "_DeleteFile_",
     {"Songs/"},
     "Songs",
     {"Yes"},
     {{"yes/no", "Delete:Songs"}},
     "Delete folder {key:Songs}\n",
     std::vector<std::string>{},
     1},
    {"folder_with_contents_stays",
     "_DeleteFile_",
     {"Songs/a.srq"},
     "Songs",
     {"Yes"},
     {{"yes/no", "Delete:Songs"}},
     "Delete folder {key:Songs}\nDirectory not empty: {key:Songs}\n",
     UNCHANGED,
     0},
    {"folder_answered_no",
     "_DeleteFile_",
     {"Songs/"},
     "Songs",
     {"No"},
     {{"yes/no", "Delete:Songs"}},
     "",
     UNCHANGED,
     0},
    {"root_refused",
     "_DeleteFile_",
     {},
     "",
     {},
     {{"message", "The root folder cannot be renamed or deleted"}},
     "",
     UNCHANGED,
     0},
};

// Each table becomes a group of its own over the same body, for example
// NewFolder/CommandTest.PopupsConsoleAndCard/cancelled. A new case needs just a row in its table.
INSTANTIATE_TEST_SUITE_P(NewFolder, CommandTest, testing::ValuesIn(NEW_FOLDER_CASES),
                         caseName<CommandCase>);
INSTANTIATE_TEST_SUITE_P(NewFile, CommandTest, testing::ValuesIn(NEW_FILE_CASES),
                         caseName<CommandCase>);
INSTANTIATE_TEST_SUITE_P(Rename, CommandTest, testing::ValuesIn(RENAME_CASES),
                         caseName<CommandCase>);
INSTANTIATE_TEST_SUITE_P(Move, CommandTest, testing::ValuesIn(MOVE_CASES), caseName<CommandCase>);
INSTANTIATE_TEST_SUITE_P(Copy, CommandTest, testing::ValuesIn(COPY_CASES), caseName<CommandCase>);
INSTANTIATE_TEST_SUITE_P(Delete, CommandTest, testing::ValuesIn(DELETE_CASES),
                         caseName<CommandCase>);

// ---- drops on the tree: a file of the tree is moved, files from another program are copied

// An entry "name|" of a case: a named pipe, neither a file nor a folder.
bool isNamedPipe(const std::string& entry) {
    return entry.ends_with('|');
}

#ifndef _WIN32
// Mode 0600 lets the owner read and write. Opening a pipe to read blocks until someone opens it to
// write, so code that tried to copy it would hang the test.
void makeNamedPipe(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}
#else
// The cases that would need one skip on Windows.
void makeNamedPipe(const std::string& path) {
    ADD_FAILURE() << "no named pipe on Windows: " << path;
}
#endif

struct DropCase {
    std::string name;
    // Decides how the dragged entries are handed over: "_DropFile_" carries a single key of the
    // tree, so such a case lists one entry, and "_DropFiles_" carries a list of paths.
    std::string key;
    std::vector<std::string> card;    // see make()
    std::vector<std::string> outside; // the same, beside the card; "pipe|" makes a named pipe
    // Relative to the root, "{outside}/..." beside the card, or an address as it is.
    std::vector<std::string> dragged;
    std::string target; // the node under the pointer; "" for the tree's empty space
    std::vector<PopupCall> popups;
    std::string console;
    std::optional<std::vector<std::string>> after; // the card afterwards, see snapshot()
    int rebuilds;
};

// Adds a second temporary folder beside the card, which plays the place another program drags
// files from, and the "{outside}" mark for its path.
class DropTest : public FileCommandsTest, public testing::WithParamInterface<DropCase> {
protected:
    void makeOutside(const std::vector<std::string>& entries) const {
        for (const auto& entry : entries) {
            // The pipe mark is tested first and cut off before the path is built: "pipe|" makes a
            // pipe named "pipe". Files hold their own entry text, as on the card, so a snapshot
            // shows which one was copied.
            if (isNamedPipe(entry)) {
                makeNamedPipe(outside.path(entry.substr(0, entry.size() - 1)));
            } else if (entry.ends_with('/')) {
                outside.folder(entry);
            } else {
                outside.file(entry, Bytes(entry.begin(), entry.end()));
            }
        }
    }

    // A path beside the card as written, "/" and all, as another program may hand it over.
    std::string dropped(const std::string& text) const {
        // Three forms are told apart: "{outside}/x.srq" becomes a path beside the card, a text
        // with "://" is passed on untouched, and anything else is taken as relative to the card's
        // root.
        if (text.starts_with("{outside}/")) {
            return replaceAll(text, "{outside}", outside.root());
        }
        return text.find("://") != std::string::npos ? text : card.path(text);
    }

    std::vector<PopupCall> expandAll(const std::vector<PopupCall>& calls) const {
        // The card's own marks are expanded first, then "{outside}", which expand() does not know.
        std::vector<PopupCall> result;
        for (const auto& call : expand(calls)) {
            result.push_back({call.kind, replaceAll(call.text, "{outside}", outside.root())});
        }
        return result;
    }

    // The names beside the card, which no drop may take away.
    std::vector<std::string> outsideNames() const {
        // Walks subfolders too and collects names without contents, which is enough to notice a
        // source that was moved instead of copied.
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(outside.root())) {
            names.push_back(entry.path().lexically_relative(outside.root()).generic_string());
        }
        return sorted(names);
    }

    TempCard outside{"_outside"};
};

TEST_P(DropTest, PopupsConsoleAndCard) {
    const DropCase& drop = GetParam();
    // Asked before anything is created, as the pipe could not be made there and the case would
    // fail instead of being skipped.
    if (std::ranges::any_of(drop.outside, isNamedPipe)) {
        SKIP_ON_WINDOWS("Windows has no named pipe that a folder lists as an entry");
    }
    make(drop.card);
    makeOutside(drop.outside);
    start();
    const auto before = snapshot();
    const auto outside_before = outsideNames();
    const int rebuilds_before = views.tree_refreshes;

    // The event is built by hand and dispatched directly because a drop carries its own data: what
    // was dragged and the node under the pointer. Nothing is selected, so a handler that looked at
    // the selection would go wrong here.
    core::Event event{drop.key, {}, {}};
    for (const auto& dragged : drop.dragged) {
        if (drop.key == core::events::DROP_FILE) {
            event.drop.dragged_key = core::TreeKey(dropped(dragged)); // one file of the tree
        } else {
            event.drop.paths.push_back(dropped(dragged));
        }
    }
    // An empty key stands for the tree's empty space. A target such as "Gone" still gets a key,
    // one that no node has, as when a folder left the tree during the drag.
    event.drop.target_key = drop.target.empty() ? core::TreeKey() : card.key(drop.target);
    dispatch(event);

    EXPECT_EQ(popups.calls, expandAll(drop.popups));
    EXPECT_EQ(console.str(), replaceAll(expand(drop.console), "{outside}", outside.root()));
    EXPECT_EQ(snapshot(), drop.after ? sorted(*drop.after) : before);
    EXPECT_EQ(views.tree_refreshes - rebuilds_before, drop.rebuilds);
    // Holds for both kinds of drop and for refusals: the names outside are the same before and
    // after.
    EXPECT_EQ(outsideNames(), outside_before);
}

// No "dir" and "file" lines and no chooser: the drop names the folder.
const DropCase DROP_FILE_CASES[] = {
    {"onto_a_folder",
     "_DropFile_",
     {"a.srq", "Songs/"},
     {},
     {"a.srq"},
     "Songs",
     {},
     "Move file {key:a.srq} {key:Songs}\n",
     std::vector<std::string>{"Songs/", "Songs/a.srq=a.srq"},
     1},
    {"onto_a_file_goes_into_its_folder",
     "_DropFile_",
     {"a.srq", "Songs/b.srq"},
     {},
     {"a.srq"},
     "Songs/b.srq",
     {},
     "Move file {key:a.srq} {key:Songs}\n",
     std::vector<std::string>{"Songs/", "Songs/a.srq=a.srq", "Songs/b.srq=Songs/b.srq"},
     1},
    {"onto_the_empty_space_goes_to_the_root",
     "_DropFile_",
     {"Songs/a.srq"},
     {},
     {"Songs/a.srq"},
     "",
     {},
     "Move file {key:Songs/a.srq} {root}\n",
     std::vector<std::string>{"Songs/", "a.srq=Songs/a.srq"},
     1},
    {"onto_a_file_at_the_top_goes_to_the_root",
     "_DropFile_",
     {"Songs/a.srq", "b.srq"},
     {},
     {"Songs/a.srq"},
     "b.srq",
     {},
     "Move file {key:Songs/a.srq} {root}\n",
     std::vector<std::string>{"Songs/", "a.srq=Songs/a.srq", "b.srq=b.srq"},
     1},
    {"file_of_that_name_there_is_never_overwritten",
     "_DropFile_",
     {"a.srq", "Songs/a.srq"},
     {},
     {"a.srq"},
     "Songs",
     {{"message", "{key:Songs}/a.srq already exists."}},
     "",
     UNCHANGED,
     0},
    {"folder_of_that_name_there",
     "_DropFile_",
     {"a.srq", "Songs/a.srq/"},
     {},
     {"a.srq"},
     "Songs",
     {{"message", "{key:Songs}/a.srq already exists."}},
     "",
     UNCHANGED,
     0},
    {"onto_its_own_folder",
     "_DropFile_",
     {"Songs/a.srq", "Songs/b.srq"},
     {},
     {"Songs/a.srq"},
     "Songs/b.srq",
     {{"message", "{key:Songs}/a.srq already exists."}},
     "",
     UNCHANGED,
     0},
    {"folder_dragged_is_refused",
     "_DropFile_",
     {"Songs/a.srq", "Live/"},
     {},
     {"Songs"},
     "Live",
     {{"message", "You must select a file to move first"}},
     "",
     UNCHANGED,
     0},
    {"file_no_longer_in_the_tree",
     "_DropFile_",
     {"Live/"},
     {},
     {"gone.srq"},
     "Live",
     {{"message", "You must select a file to move first"}},
     "",
     UNCHANGED,
     0},
    {"folder_no_longer_in_the_tree",
     "_DropFile_",
     {"a.srq"},
     {},
     {"a.srq"},
     "Gone",
     {{"message", "You must provide an existing destination folder"}},
     "",
     UNCHANGED,
     0},
};

// Files are handled one by one, and a refused one does not stop the rest. With a, b and c dropped
// where b.srq exists, a and c are copied, b gives one message, and the tree is rebuilt once for
// all of them. Of two files with one name the first is copied and the second then finds the name
// taken. Nothing is replaced here, unlike with the Copy command.
const DropCase DROP_FILES_CASES[] = {
    {"copied_into_the_folder",
     "_DropFiles_",
     {"Songs/"},
     {"x.srq"},
     {"{outside}/x.srq"},
     "Songs",
     {},
     "Copy file {outside}/x.srq {key:Songs}/x.srq\n",
     std::vector<std::string>{"Songs/", "Songs/x.srq=x.srq"},
     1},
    {"onto_a_file_goes_into_its_folder",
     "_DropFiles_",
     {"Songs/a.srq"},
     {"x.srq"},
     {"{outside}/x.srq"},
     "Songs/a.srq",
     {},
     "Copy file {outside}/x.srq {key:Songs}/x.srq\n",
     std::vector<std::string>{"Songs/", "Songs/a.srq=Songs/a.srq", "Songs/x.srq=x.srq"},
     1},
    {"onto_the_empty_space_goes_to_the_root",
     "_DropFiles_",
     {"Songs/"},
     {"x.srq"},
     {"{outside}/x.srq"},
     "",
     {},
     "Copy file {outside}/x.srq {root}/x.srq\n",
     std::vector<std::string>{"Songs/", "x.srq=x.srq"},
     1},
    {"each_on_its_own_an_existing_name_skipped",
     "_DropFiles_",
     {"Songs/b.srq"},
     {"a.srq", "b.srq", "c.srq"},
     {"{outside}/a.srq", "{outside}/b.srq", "{outside}/c.srq"},
     "Songs",
     {{"message", "{key:Songs}/b.srq already exists."}},
     "Copy file {outside}/a.srq {key:Songs}/a.srq\nCopy file {outside}/c.srq {key:Songs}/c.srq\n",
     std::vector<std::string>{"Songs/", "Songs/a.srq=a.srq", "Songs/b.srq=Songs/b.srq",
                              "Songs/c.srq=c.srq"},
     1},
    {"the_same_name_twice_is_copied_once",
     "_DropFiles_",
     {"Songs/"},
     {"x.srq", "Other/x.srq"},
     {"{outside}/x.srq", "{outside}/Other/x.srq"},
     "Songs",
     {{"message", "{key:Songs}/x.srq already exists."}},
     "Copy file {outside}/x.srq {key:Songs}/x.srq\n",
     std::vector<std::string>{"Songs/", "Songs/x.srq=x.srq"},
     1},
    {"a_folder_of_that_name_there",
     "_DropFiles_",
     {"Songs/x.srq/"},
     {"x.srq"},
     {"{outside}/x.srq"},
     "Songs",
     {{"message", "{key:Songs}/x.srq already exists."}},
     "",
     UNCHANGED,
     0},
    {"folder_among_them_refused",
     "_DropFiles_",
     {"Songs/"},
     {"Dir/a.srq", "x.srq"},
     {"{outside}/Dir", "{outside}/x.srq"},
     "Songs",
     {{"message", "{outside}/Dir is a folder: only files can be copied"}},
     "Copy file {outside}/x.srq {key:Songs}/x.srq\n",
     std::vector<std::string>{"Songs/", "Songs/x.srq=x.srq"},
     1},
    {"no_file_is_refused_saying_why",
     "_DropFiles_",
     {"Songs/"},
     {"pipe|"},
     {"{outside}/pipe", "{outside}/gone.srq", "https://example.com/a.srq"},
     "Songs",
     {{"message", "{outside}/pipe is not a file: only files can be copied"},
      {"message", "{outside}/gone.srq is not a file: only files can be copied"},
      {"message", "https://example.com/a.srq is not a file: only files can be copied"}},
     "",
     UNCHANGED,
     0},
    {"a_card_file_onto_its_own_folder",
     "_DropFiles_",
     {"Songs/a.srq"},
     {},
     {"Songs/a.srq"},
     "Songs",
     {{"message", "{key:Songs}/a.srq already exists."}},
     "",
     UNCHANGED,
     0},
    {"folder_no_longer_in_the_tree",
     "_DropFiles_",
     {},
     {"x.srq"},
     {"{outside}/x.srq"},
     "Gone",
     {{"message", "You must select a destination for the copy"}},
     "",
     UNCHANGED,
     0},
};

INSTANTIATE_TEST_SUITE_P(DropFile, DropTest, testing::ValuesIn(DROP_FILE_CASES),
                         caseName<DropCase>);
INSTANTIATE_TEST_SUITE_P(DropFiles, DropTest, testing::ValuesIn(DROP_FILES_CASES),
                         caseName<DropCase>);

// A plain test on the parameterised fixture: it has no case behind it, so GetParam() must not be
// called here.
TEST_F(DropTest, FileFromOutsideKeepsItsPermissionBits) {
    SKIP_ON_WINDOWS(PERMISSION_BITS_ON_WINDOWS);
    const std::string source = outside.file("a.srq", {144, 60, 100});
    card.folder("Songs");
    // Owner read, write and execute plus group read (0740). New files are not normally created
    // executable, so these bits can only be there if they were copied over.
    const auto bits = fs::perms::owner_all | fs::perms::group_read;
    fs::permissions(source, bits);
    start();
    core::Event event{"_DropFiles_", {}, {}};
    event.drop.paths = {source};
    event.drop.target_key = card.key("Songs");
    dispatch(event);
    EXPECT_EQ(fs::status(card.path("Songs/a.srq")).permissions(), bits);
    EXPECT_EQ(card.bytes("Songs/a.srq"), (Bytes{144, 60, 100}));
    // A single entry also shows that the copy left no temporary beside the file.
    EXPECT_EQ(card.listing("Songs"), std::vector<std::string>{"a.srq"});
}

// A name taken between the look and the copy: the copy fails rather than replace it.
TEST(FileOpsTest, CopyKeepingTheExistingEntryNeverReplacesIt) {
    TempCard card;
    const std::string source = card.file("a.srq", {1, 2, 3});
    card.file("Songs/a.srq", {9});

    // Goes straight to the core call, past the check the drop makes beforehand, so the refusal has
    // to come from the step that puts the copy in place.
    const auto error = core::copyFile(source, card.path("Songs/a.srq"), core::ExistingEntry::Keep);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "File exists: " + card.path("Songs/a.srq"));
    EXPECT_EQ(card.bytes("Songs/a.srq"), (Bytes{9}));
    EXPECT_EQ(card.listing("Songs"), std::vector<std::string>{"a.srq"}); // no copy left over

    // The same call with a free name: success is an empty result, and the source keeps its bytes.
    EXPECT_EQ(core::copyFile(source, card.path("Songs/b.srq"), core::ExistingEntry::Keep),
              std::nullopt);
    EXPECT_EQ(card.bytes("Songs/b.srq"), (Bytes{1, 2, 3}));
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{1, 2, 3}));
}

// ---- the extension rules of New File and Rename

struct ExtensionRuleCase {
    // One typed name is run through both commands, since each has its own rule for the extension.
    std::string name;
    std::string typed;
    std::string new_file;    // New File in an empty folder
    std::string rename_line; // Rename of "old.syx": the line before "Rename:"
    std::string renamed;
};

// New File adds ".srq" unless the name already ends in exactly that after some stem: "song.SRQ"
// gets a second one, and ".srq" counts as a stem without an extension. Rename splits at the last
// point and borrows the old ".syx" only when there is no extension, so ".srq" becomes ".srq.syx".
// "song." has the extension "." and is kept as typed.
const ExtensionRuleCase EXTENSION_RULE_CASES[] = {
    {"no_point", "song", "song.srq", "song extension: ", "song.syx"},
    {"command_extension", "song.srq", "song.srq", "song extension: .srq", "song.srq"},
    {"other_extension", "song.mid", "song.mid.srq", "song extension: .mid", "song.mid"},
    {"capital_extension", "song.SRQ", "song.SRQ.srq", "song extension: .SRQ", "song.SRQ"},
    {"two_extensions", "a.b.srq", "a.b.srq", "a.b extension: .srq", "a.b.srq"},
    {"extension_alone", ".srq", ".srq.srq", ".srq extension: ", ".srq.syx"},
    {"trailing_point", "song.", "song..srq", "song extension: .", "song."},
    {"empty", "", ".srq", " extension: ", ".syx"},
};

class ExtensionRuleTest : public FileCommandsTest,
                          public testing::WithParamInterface<ExtensionRuleCase> {};

TEST_P(ExtensionRuleTest, NewFileAndRename) {
    const ExtensionRuleCase& rule = GetParam();
    if (rule.renamed.ends_with('.')) {
        SKIP_ON_WINDOWS("Windows drops the point at the end of a file name");
    }
    // Each command gets a folder of its own, so the listing after it holds exactly the one name it
    // made.
    make({"New/", "Old/old.syx"});
    start();
    select("New");
    answer({rule.typed});
    press("_NewFile_");
    EXPECT_EQ(card.listing("New"), std::vector<std::string>{rule.new_file});

    select("Old/old.syx");
    // Clears the New File part from the record; the console line and the popup count below belong
    // to Rename alone.
    forget();
    answer({rule.typed});
    press("_RenameFile_");
    EXPECT_EQ(card.listing("Old"), std::vector<std::string>{rule.renamed});
    // The file was laid out with its own path as content, so finding that text under the new name
    // proves that the bytes moved along.
    const std::string old_bytes = "Old/old.syx";
    EXPECT_EQ(card.bytes("Old/" + rule.renamed), Bytes(old_bytes.begin(), old_bytes.end()));
    EXPECT_EQ(console.str(), rule.rename_line + "\nRename: " + card.path("Old/old.syx") + " " +
                                 card.path("Old") + "/" + rule.renamed + "\n");
    EXPECT_EQ(popups.calls.size(), 1u); // the prompt alone
}

INSTANTIATE_TEST_SUITE_P(Names, ExtensionRuleTest, testing::ValuesIn(EXTENSION_RULE_CASES),
                         caseName<ExtensionRuleCase>);

// ---- the selection and the row list

TEST_F(FileCommandsTest, ChangingTheSelectedFileLeavesSelectionAndRows) {
    card.folder("Songs");
    const std::pair<std::string, Answers> commands[] = {
        {"_RenameFile_", {"b"}}, {"_MoveFile_", {"{root}/Songs"}}, {"_DeleteFile_", {"Yes"}}};
    // Runs the three commands that take a.srq away from its path, and lays the file out and starts
    // the editor anew for each. All three must leave the old path selected and the rows loaded.
    for (const auto& [key, answers] : commands) {
        SCOPED_TRACE(key);
        // Two messages of three bytes each, a note and a controller, so two rows are expected.
        card.file("a.srq", {144, 60, 100, 176, 7, 90});
        start();
        select("a.srq");
        const auto rows = describe(state.listbox_data);
        ASSERT_EQ(rows.size(), 2u);
        const int list_refreshes = views.list_refreshes;

        answer(answers);
        press(key);

        EXPECT_FALSE(fs::exists(card.path("a.srq")));
        EXPECT_EQ(views.tree_refreshes, 1);
        EXPECT_EQ(state.selected_type, std::vector<std::string>{"file"});
        EXPECT_EQ(state.selected_path, card.key("a.srq"));
        EXPECT_EQ(describe(state.listbox_data), rows);
        // The row list is not even redrawn: the count is the one from before the command, while
        // the tree was rebuilt once.
        EXPECT_EQ(views.list_refreshes, list_refreshes);
        // The counter would otherwise run on into the next round, where exactly one rebuild is
        // expected again.
        views.tree_refreshes = 0;
    }
}

TEST_F(FileCommandsTest, NewFolderBesideASelectedFileKeepsTheFileSelected) {
    card.file("a.srq");
    start();
    select("a.srq");
    answer({"Live"});
    press("_NewFolder_");
    // No answer is queued: the selected file makes New File refuse before it asks for a name,
    // which proves that making the folder did not move the selection.
    press("_NewFile_");
    EXPECT_EQ(popups.calls.back(),
              (PopupCall{"message", "You must select a folder to contain the new file first"}));
    EXPECT_TRUE(fs::is_directory(card.path("Live")));
}

// ---- entries that changed on disk since they were selected

TEST_F(FileCommandsTest, FileGoneSinceSelectionGivesTheSystemMessageAndNoRebuild) {
    make({"a.srq", "Songs/"});
    start();
    select("a.srq");
    // Removed behind the editor's back, so the tree and the selection still name it and each
    // command meets the gap only when it acts.
    fs::remove(card.path("a.srq"));
    const std::string gone = "No such file or directory: " + card.path("a.srq");

    // Rename, Move and Copy still ask their question and then give the system's message. Delete
    // asks as well, but after "Yes" it shows and prints nothing, as the file is already gone.
    answer({"b"});
    press("_RenameFile_");
    answer({"{root}/Songs"});
    press("_MoveFile_");
    answer({"{root}/Songs"});
    press("_CopyFile_");
    answer({"Yes"});
    press("_DeleteFile_");

    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"prompt", "New name for:" + card.path("a.srq")},
                                      {"message", gone},
                                      {"chooser", "Destination folder for :a.srq"},
                                      {"message", gone},
                                      {"chooser", "Destination folder for: a.srq"},
                                      {"message", gone},
                                      {"yes/no", "Delete:a.srq"}}));
    EXPECT_EQ(console.str().find("Delete"), std::string::npos);
    // Nothing was changed by any of the four, so the tree is not rebuilt even though it is out of
    // date.
    EXPECT_EQ(views.tree_refreshes, 0);
    EXPECT_EQ(snapshot(), std::vector<std::string>{"Songs/"});
}

TEST_F(FileCommandsTest, FolderGoneSinceSelectionIsNotDeleted) {
    make({"Songs/", "b.srq"});
    start();
    select("Songs");
    fs::remove(card.path("Songs"));
    // The type is looked up again on disk after the answer; trusting the one remembered from the
    // selection would point a folder's deletion at this file.
    card.file("Songs"); // a file now stands where the folder was
    answer({"Yes"});
    press("_DeleteFile_");
    EXPECT_EQ(console.str(), "");
    EXPECT_TRUE(fs::is_regular_file(card.path("Songs")));
    EXPECT_EQ(views.tree_refreshes, 0);
}

// ---- the fill's errors after New Folder and Delete

TEST_F(FileCommandsTest, FoldersTheRebuildCannotListGoToTheConsole) {
    SKIP_ON_WINDOWS(OPEN_FILE_LIMIT_ON_WINDOWS);
    card.folder("Songs");
    start();
    select("Songs");
    // Making a folder needs no descriptor, so it succeeds. The rebuild then lists the root with
    // the one that is left and fails on Songs. Since the change was made, the error goes to the
    // console after the command's own line.
    EXPECT_EQ(inChildWithOneFreeDescriptor([this] {
                  answer({"Live"});
                  press("_NewFolder_");
              }),
              "Create Folder " + card.path("Songs/Live") +
                  "\nToo many open files: " + card.path("Songs") + "\n");
    EXPECT_TRUE(fs::is_directory(card.path("Songs/Live")));

    card.folder("Old");
    // The editor is started again so that the parent's tree has the new folder; what the child did
    // to its own copy of the state never came back. Old is deleted before the rebuild, so Songs
    // alone is reported.
    start();
    select("Old");
    EXPECT_EQ(inChildWithOneFreeDescriptor([this] {
                  answer({"Yes"});
                  press("_DeleteFile_");
              }),
              "Delete folder " + card.path("Old") + "\nToo many open files: " + card.path("Songs") +
                  "\n");
    EXPECT_FALSE(fs::exists(card.path("Old")));
}

// ---- the fill's errors after the other commands: their change was made, so the console

struct UnlistedFolderCase {
    std::string name;
    std::string key;
    std::string select; // relative to the root; "" leaves the root selected
    Answers answers;
    std::string console; // before the rebuild's error line
};

// Songs is the only folder on the card, so each command leaves one error line behind its own. The
// commands that read or write a file have a single descriptor to do it with, so they cannot hold
// source and target open at the same time, or they would fail before the rebuild.
const UnlistedFolderCase UNLISTED_FOLDER_CASES[] = {
    {"new_file", "_NewFile_", "", {"new"}, "Create file {root}/new.srq\n"},
    {"rename", "_RenameFile_", "a.srq", {"b"}, "b extension: \nRename: {key:a.srq} {root}/b.srq\n"},
    {"move", "_MoveFile_", "a.srq", {"{root}/Songs"}, "{tree}Move file {key:a.srq} {root}/Songs\n"},
    {"copy", "_CopyFile_", "a.srq", {"{root}/Songs"}, "Copy file {key:a.srq} {root}/Songs/a.srq\n"},
};

// gtest calls this to print a parameter instead of dumping its bytes. It is found through the
// type's namespace, so it has to stay in the same one as the struct.
void PrintTo(const UnlistedFolderCase& command, std::ostream* out) {
    *out << command.name;
}

class UnlistedFolderTest : public FileCommandsTest,
                           public testing::WithParamInterface<UnlistedFolderCase> {};

TEST_P(UnlistedFolderTest, FoldersTheRebuildCannotListGoToTheConsole) {
    SKIP_ON_WINDOWS(OPEN_FILE_LIMIT_ON_WINDOWS);
    const UnlistedFolderCase& command = GetParam();
    make({"Songs/", "a.srq"});
    start();
    select(command.select);
    forget();
    // Noted in the parent before the fork, because the expected text is expanded in the parent,
    // whose tree the child's rebuild does not touch.
    noteTreeLines();
    EXPECT_EQ(inChildWithOneFreeDescriptor([&] {
                  answer(command.answers);
                  press(command.key);
              }),
              expand(command.console + "Too many open files: {key:Songs}\n"));
}

INSTANTIATE_TEST_SUITE_P(Commands, UnlistedFolderTest, testing::ValuesIn(UNLISTED_FOLDER_CASES),
                         caseName<UnlistedFolderCase>);

// ---- the same entry, decided by the file system

TEST_F(FileCommandsTest, RootGivenRelativelyIsStillRecognised) {
    SKIP_ON_WINDOWS(FOLDER_LINKS_ON_WINDOWS);
    card.file("a.srq", {1, 2, 3});
    const std::string root = fs::relative(card.root(), fs::current_path()).string();
    // If both were the same text, the test would pass without proving anything.
    ASSERT_NE(root, card.root());
    start(root);
    select("a.srq");
    forget();

    // The chooser answers with the absolute path of the file's own folder.
    answer({card.root()});
    // The tree's keys begin with the relative root and the chooser answers with the absolute one.
    // Comparing texts would see two different folders, so the match has to come from the file
    // system; otherwise the copy would be aimed at its own source.
    press("_CopyFile_");
    answer({card.root()});
    press("_MoveFile_");
    // Each command shows a chooser and then a message, so the messages stand at 1 and 3.
    EXPECT_EQ(popups.calls[1], (PopupCall{"message", card.path("a.srq") + " already exists."}));
    EXPECT_EQ(popups.calls[3], (PopupCall{"message", card.path("a.srq") + " already exists."}));
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{1, 2, 3}));

    // A folder link to the root names the root as well.
    fs::create_directory_symlink(card.root(), card.path("here"));
    // The link was made outside the editor, so the tree must be filled again before it can be
    // selected.
    tree::reloadTree(context);
    select("here");
    popups.calls.clear();
    press("_RenameFile_");
    press("_DeleteFile_");
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{
                                {"message", "The root folder cannot be renamed or deleted"},
                                {"message", "The root folder cannot be renamed or deleted"}}));
    // Neither command may touch the link itself: both refuse because what it leads to is the root.
    EXPECT_TRUE(fs::is_symlink(card.path("here")));
    EXPECT_EQ(console.str().find("Copy file"), std::string::npos);
    EXPECT_EQ(console.str().find("Move file"), std::string::npos);
}

// ---- copies and moves that keep bytes and permission bits

TEST_F(FileCommandsTest, CopyKeepsPermissionBits) {
    SKIP_ON_WINDOWS(PERMISSION_BITS_ON_WINDOWS);
    card.file("a.srq", {144, 60, 100});
    card.folder("Songs");
    // An executable bit is not given to a new file by default, so finding it on the copy means
    // that it was carried over.
    const auto bits = fs::perms::owner_all | fs::perms::group_read;
    fs::permissions(card.path("a.srq"), bits);
    start();
    select("a.srq");
    answer({"{root}/Songs"});
    press("_CopyFile_");
    EXPECT_EQ(fs::status(card.path("Songs/a.srq")).permissions(), bits);
    EXPECT_EQ(card.bytes("Songs/a.srq"), (Bytes{144, 60, 100}));
    EXPECT_EQ(card.listing("Songs"), std::vector<std::string>{"a.srq"});
}

// A folder on another file system than the card, removed again by the destructor.
class OtherFileSystemFolder {
public:
    // Looks for a second file system by comparing the device numbers of the card and /dev/shm. If
    // either cannot be read or both are the same, path_ stays empty and the test must skip.
    explicit OtherFileSystemFolder(const std::string& card_root) {
        struct stat card_stat {};
        struct stat shm_stat {};
        if (::stat(card_root.c_str(), &card_stat) != 0 || ::stat("/dev/shm", &shm_stat) != 0 ||
            card_stat.st_dev == shm_stat.st_dev) {
            return;
        }
        // The process id keeps test programs running side by side apart. A folder left by an
        // earlier process with the same id is cleared first, so the later count of entries starts
        // from zero.
        path_ = "/dev/shm/card_move_" + std::to_string(::getpid());
        fs::remove_all(path_);
        fs::create_directory(path_);
    }
    ~OtherFileSystemFolder() {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program. With an empty path there is nothing to remove.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Not copyable, as the first of two owners to go would remove the folder under the other.
    OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
    OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST_F(FileCommandsTest, MoveToAnotherFileSystemCopiesAndRemovesTheSource) {
    SKIP_ON_WINDOWS(PERMISSION_BITS_ON_WINDOWS);
    // rename cannot cross file systems, so the Move command must copy the file and then delete the
    // source. The object is declared first and lives to the end of the test, so its folder goes
    // after the checks.
    const OtherFileSystemFolder other(card.root());
    if (other.path().empty()) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    card.file("a.srq", {144, 60, 100});
    const auto bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(card.path("a.srq"), bits);
    start();
    select("a.srq");
    answer({other.path()});
    press("_MoveFile_");
    EXPECT_EQ(popups.calls.size(), 1u); // the chooser alone
    EXPECT_FALSE(fs::exists(card.path("a.srq")));
    const fs::path moved = fs::path(other.path()) / "a.srq";
    EXPECT_EQ(fs::status(moved).permissions(), bits);
    EXPECT_EQ(fs::file_size(moved), 3u);
    // Counts the entries in the destination: one, the moved file, and no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(other.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(views.tree_refreshes, 1);
}

TEST(FileOpsTest, MoveByCopyLeavesTheSourceOnFailureAndNeverReplaces) {
    TempCard card;
    const std::string source = card.file("a.srq", {1, 2, 3});
    card.file("Songs/a.srq", {9});

    // The target is taken, so the copy must stop before the source is removed, and the existing
    // {9} must stay.
    auto error = core::moveFileByCopy(source, card.path("Songs/a.srq"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "File exists: " + card.path("Songs/a.srq"));
    EXPECT_EQ(card.bytes("Songs/a.srq"), (Bytes{9}));
    EXPECT_EQ(card.listing("Songs"), std::vector<std::string>{"a.srq"}); // no copy left over

    // The message names the target and not the source, as it is the target's folder that is
    // missing. After both failures the source still has its three bytes.
    error = core::moveFileByCopy(source, card.path("missing/a.srq"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "No such file or directory: " + card.path("missing/a.srq"));
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{1, 2, 3}));

    EXPECT_EQ(core::moveFileByCopy(source, card.path("Songs/b.srq")), std::nullopt);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(card.bytes("Songs/b.srq"), (Bytes{1, 2, 3}));
}

// The program stopped (the card pulled out) once the copy took its place and before the source
// went: the card holds the file twice, never half of it.
TEST(FileOpsTest, MoveByCopyStoppedBeforeTheSourceGoesLeavesBothWhole) {
    TempCard card;
    makeEntries(card, {"a.srq", "Songs/"});
    std::vector<std::string> at_removal;
    // Takes the place of the call that removes the source. It records the card at that very moment
    // and then throws, so nothing after it in the move can run.
    const auto stop = [&card, &at_removal](const fs::path&) -> std::error_code {
        at_removal = cardSnapshot(card);
        throw std::runtime_error("stopped");
    };

    EXPECT_THROW(core::moveFileByCopy(card.path("a.srq"), card.path("Songs/a.srq"), stop),
                 std::runtime_error);

    const std::vector<std::string> both{"Songs/", "Songs/a.srq=a.srq", "a.srq=a.srq"};
    EXPECT_EQ(at_removal, both); // complete under its own name, no temporary beside it
    // Taken again after the exception has passed through: the way out may not delete the finished
    // copy either.
    EXPECT_EQ(cardSnapshot(card), both);
}

// ---- a change of letter case only, as on FAT and exFAT

TEST(FileOpsTest, RenameThroughTemporaryChangesTheNameAndLeavesNothingBehind) {
    TempCard card;
    card.file("song.srq", {1, 2, 3});
    card.file("Live/x.srq");
    // Where letter case does not count, the new name already "exists" as the file itself, so a
    // rename that refuses taken names would fail. Going by way of a hidden name avoids this; the
    // next call does the same to a folder with a file in it.
    EXPECT_EQ(tree::renameThroughTemporary(card.path("song.srq"), card.path("Song.srq")),
              std::nullopt);
    EXPECT_EQ(tree::renameThroughTemporary(card.path("Live"), card.path("LIVE")), std::nullopt);
    EXPECT_EQ(sorted(card.listing()), (std::vector<std::string>{"LIVE", "Song.srq"}));
    EXPECT_EQ(card.bytes("Song.srq"), (Bytes{1, 2, 3}));
    EXPECT_EQ(card.listing("LIVE"), std::vector<std::string>{"x.srq"});
}

TEST(FileOpsTest, RenameThroughTemporaryPutsTheOldNameBackWhenTheNewOneIsTaken) {
    // Needs two files whose names differ in case alone, which a file system that ignores case
    // cannot hold.
    SKIP_ON_WINDOWS(LETTER_CASE_ON_WINDOWS);
    TempCard card;
    card.file("song.srq", {1, 2, 3});
    card.file("Song.srq", {4});
    // The first step moves song.srq to the hidden name, the second finds Song.srq taken, and the
    // third puts the old name back. The error returned is that of the second step.
    const auto error = tree::renameThroughTemporary(card.path("song.srq"), card.path("Song.srq"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "File exists: " + card.path("Song.srq"));
    EXPECT_EQ(sorted(card.listing()), (std::vector<std::string>{"Song.srq", "song.srq"}));
    EXPECT_EQ(card.bytes("song.srq"), (Bytes{1, 2, 3}));
    EXPECT_EQ(card.bytes("Song.srq"), (Bytes{4}));
}

// ---- a content writer that throws

// Windows lists no descriptors; there a file left open could not be removed either, which the
// listing of the card shows.
std::size_t openDescriptors() {
#ifdef _WIN32
    // The same number before and after, so the comparison in the test holds.
    return 0;
#else
    // The iterator opens a descriptor itself and counts it. That happens on each call, so two
    // counts can still be compared.
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
#endif
}

// The first two bytes of a three-byte controller message, so a file holding only these would be
// visibly incomplete.
bool writeTwoBytes(core::ContentSink& file) {
    const std::uint8_t bytes[] = {176, 7};
    return file.write(bytes);
}

struct ThrowingWriterCase {
    std::string name;
    // Writes the new content into the temporary; the target must not be touched before this has
    // finished.
    core::ContentWriter write;
    core::RenameCall rename = core::renameReplacing; // puts the complete temporary in place
};

// Three points at which an exception can strike: before the first byte, between bytes, and after
// the temporary is complete but before it takes the target's name.
const ThrowingWriterCase THROWING_WRITER_CASES[] = {
    {"encoder_throws_before_any_byte",
     [](core::ContentSink&) -> bool { throw std::runtime_error("encoder failed"); }},
    {"encoder_throws_after_part_of_the_content",
     [](core::ContentSink& file) -> bool {
         writeTwoBytes(file);
         throw std::runtime_error("encoder failed");
     }},
    // The step after the content, which finds the temporary closed and complete.
    {"writer_throws_once_the_temporary_is_complete", writeTwoBytes,
     [](const fs::path&, const fs::path&) -> std::error_code {
         throw std::runtime_error("writer failed");
     }},
};

void PrintTo(const ThrowingWriterCase& writer, std::ostream* out) {
    *out << writer.name;
}

class ThrowingWriterTest : public testing::TestWithParam<ThrowingWriterCase> {};

TEST_P(ThrowingWriterTest, LeavesTheTargetAndNoTemporaryNorOpenFile) {
    TempCard card;
    const std::string target = card.file("a.srq", {144, 60, 100});
    // Counted before the call, so a temporary left open after the exception shows as a difference.
    const std::size_t descriptors = openDescriptors();

    // The exception has to reach the caller, while closing and deleting the temporary must happen
    // on its way out.
    EXPECT_THROW(core::replaceFile(target, GetParam().write, GetParam().rename),
                 std::runtime_error);

    EXPECT_EQ(card.bytes("a.srq"), (Bytes{144, 60, 100}));
    EXPECT_EQ(card.listing(), std::vector<std::string>{"a.srq"});
    EXPECT_EQ(openDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Writers, ThrowingWriterTest, testing::ValuesIn(THROWING_WRITER_CASES),
                         caseName<ThrowingWriterCase>);

// ---- another writer's entry at the hidden name a write tries first

struct TakenNameCase {
    std::string name;
    std::vector<std::string> card; // see make()
    std::string taken;             // the first hidden name, held by a file, or by a link if
    std::string link_to;           // this is set (to where nothing stands)
    // The write under test, given the card so that it can build its paths when it runs; the card
    // does not exist yet when the table is made.
    std::function<core::FileResult(const TempCard& card)> write;
    std::vector<std::string> after; // see snapshot()
};

const Bytes NEW_BYTES{'n', 'e', 'w'};

// A save, a move by copy and a new file each begin their hidden names with a word of their own and
// the number 0, and each case occupies exactly that first name. The write must succeed under
// another one and remove it again. In the link case the snapshot shows the link with no bytes, and
// no Songs/elsewhere, which would be there had the link been followed.
const TakenNameCase TAKEN_NAME_CASES[] = {
    {"save_beside_another_writers_file",
     {"a.srq", ".sorvane-saving-0"},
     ".sorvane-saving-0",
     "",
     [](const TempCard& card) { return core::replaceFile(card.path("a.srq"), NEW_BYTES); },
     {".sorvane-saving-0=.sorvane-saving-0", "a.srq=new"}},
    {"move_by_copy_beside_another_writers_file",
     {"a.srq", "Songs/.sorvane-moving-0"},
     "Songs/.sorvane-moving-0",
     "",
     [](const TempCard& card) {
         return core::moveFileByCopy(card.path("a.srq"), card.path("Songs/a.srq"));
     },
     {"Songs/", "Songs/.sorvane-moving-0=Songs/.sorvane-moving-0", "Songs/a.srq=a.srq"}},
    // A create that followed the link would write where it leads.
    {"new_file_beside_another_writers_link",
     {"Songs/"},
     ".sorvane-writing-0",
     "Songs/elsewhere",
     [](const TempCard& card) { return core::writeNewFile(card.path("b.srq"), NEW_BYTES); },
     {".sorvane-writing-0=", "Songs/", "b.srq=new"}},
};

void PrintTo(const TakenNameCase& write, std::ostream* out) {
    *out << write.name;
}

class TakenNameTest : public FileCommandsTest, public testing::WithParamInterface<TakenNameCase> {};

TEST_P(TakenNameTest, WritesUnderAnotherNameAndLeavesTheEntryAlone) {
    const TakenNameCase& write = GetParam();
    make(write.card);
    if (!write.link_to.empty()) {
        // Some systems or users may not create links; the error code turns that into a skip
        // instead of an exception.
        std::error_code no_links;
        fs::create_symlink(card.path(write.link_to), card.path(write.taken), no_links);
        if (no_links) {
            GTEST_SKIP() << "no symbolic links here: " << no_links.message();
        }
    }

    EXPECT_EQ(write.write(card), std::nullopt);

    EXPECT_EQ(snapshot(), sorted(write.after));
    if (!write.link_to.empty()) {
        // The snapshot alone shows empty content; this makes sure the entry is still the link and
        // was not replaced by an empty file.
        EXPECT_TRUE(fs::is_symlink(card.path(write.taken)));
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, TakenNameTest, testing::ValuesIn(TAKEN_NAME_CASES),
                         caseName<TakenNameCase>);

// ---- undoing a step after a later one failed

// Answers the calls in turn from outcomes: an error fails the call, no error makes the real call;
// calls past the end are real.
template <typename Real> auto scripted(Real real, std::vector<std::error_code> outcomes) {
    // The returned call keeps its own copy of the outcomes and its own counter, which is why it is
    // mutable. Since it takes any number of paths, it fits a rename with two as well as a removal
    // with one.
    return [real, outcomes, call = std::size_t{0}](const auto&... paths) mutable {
        // An error code of zero tests as false, so an empty outcome, written {} in the tables,
        // lets the real call through, as does running past the end of the list.
        const std::error_code outcome = call < outcomes.size() ? outcomes[call] : std::error_code();
        ++call;
        return outcome ? outcome : real(paths...);
    };
}

// The generic errors carry the system's texts, "Device or resource busy" and "Permission denied",
// which the messages in the table below repeat.
const std::error_code BUSY = std::make_error_code(std::errc::device_or_resource_busy);
const std::error_code DENIED = std::make_error_code(std::errc::permission_denied);

struct UndoCase {
    std::string name;
    std::vector<std::string> card; // see make()
    // Runs one operation with a scripted call in the place of the real one and returns its result,
    // which must be an error in each case.
    std::function<core::FileResult(const TempCard& card)> run;
    std::string error;              // {root} is the card's path
    std::vector<std::string> after; // see snapshot()
};

// In the first case the rename to the hidden name is real, the rename to Song.srq is real and
// fails because it is taken, and the third, back to song.srq, is denied: the content stays under
// the hidden name and the message says so. In the second case removing the source is refused once
// and the next removal, of the copy, is real. In the third both are refused, so the file stands in
// both places and the message names both.
const UndoCase UNDO_CASES[] = {
    {"rename_back_fails_and_says_where_the_entry_is",
     {"song.srq", "Song.srq"},
     [](const TempCard& card) {
         return tree::renameThroughTemporary(
             card.path("song.srq"), card.path("Song.srq"),
             scripted(core::renameWithoutReplacing, {{}, {}, DENIED}));
     },
     "File exists: {key:Song.srq}; could not rename {key:.sorvane-renaming-0} back to "
     "{key:song.srq}: Permission denied",
     {".sorvane-renaming-0=song.srq", "Song.srq=Song.srq"}},
    {"move_by_copy_removes_the_copy_when_the_source_stays",
     {"a.srq", "Songs/"},
     [](const TempCard& card) {
         return core::moveFileByCopy(card.path("a.srq"), card.path("Songs/a.srq"),
                                     scripted(core::removeEntry, {BUSY}));
     },
     "Device or resource busy: {key:a.srq}",
     {"Songs/", "a.srq=a.srq"}},
    {"move_by_copy_names_the_copy_it_could_not_remove",
     {"a.srq", "Songs/"},
     [](const TempCard& card) {
         return core::moveFileByCopy(card.path("a.srq"), card.path("Songs/a.srq"),
                                     scripted(core::removeEntry, {BUSY, DENIED}));
     },
     "Device or resource busy: {key:a.srq}; could not remove the copy {key:Songs/a.srq}: "
     "Permission denied",
     {"Songs/", "Songs/a.srq=a.srq", "a.srq=a.srq"}},
};

void PrintTo(const UndoCase& step, std::ostream* out) {
    *out << step.name;
}

class UndoTest : public FileCommandsTest, public testing::WithParamInterface<UndoCase> {};

TEST_P(UndoTest, FailedUndoIsReportedWithBothPaths) {
    const UndoCase& step = GetParam();
    // The first case needs song.srq and Song.srq side by side; on a file system that ignores case
    // one would overwrite the other during the layout.
    if (namesDifferOnlyInCase(step.card)) {
        SKIP_ON_WINDOWS(LETTER_CASE_ON_WINDOWS);
    }
    make(step.card);
    const auto error = step.run(card);
    ASSERT_TRUE(error);
    // The whole text is compared: the first error with its path, then, where the undo failed too,
    // the second path and its reason.
    EXPECT_EQ(error->text(), expand(step.error));
    EXPECT_EQ(snapshot(), sorted(step.after));
}

INSTANTIATE_TEST_SUITE_P(Steps, UndoTest, testing::ValuesIn(UNDO_CASES), caseName<UndoCase>);

// ---- names of the most bytes ext4 takes: the hidden temporary's name is short whatever the
// file's, so every write still has room for it

const std::string LONGEST_STEM(251, 'n');
// 251 + 4 bytes. A temporary named after the file with anything added would not fit into a
// directory entry any more.
const std::string LONGEST = LONGEST_STEM + ".srq"; // 255 bytes
// Just the first letter is replaced, so the length is the same and the two names differ in case
// alone.
const std::string LONGEST_CAPITAL = "N" + LONGEST.substr(1);
// Two messages of three bytes, a note and a controller, so that deleting one row leaves a file
// that can be told from the original.
const Bytes LONGEST_HOLDS{144, 60, 100, 176, 7, 90};
// The same bytes as text, the form in which snapshots show content.
const std::string LONGEST_TEXT(LONGEST_HOLDS.begin(), LONGEST_HOLDS.end());

struct LongestNameCase {
    std::string name;
    // Works on LONGEST, which holds LONGEST_HOLDS, beside the empty folder Songs, with the editor
    // started on the card; gives the messages shown or the error, "" when there was none.
    std::function<std::string(CommandHarness& editor)> run;
    std::vector<std::string> after; // see snapshot()
};

// One case for each way a hidden temporary is used: new file, save, copy, move by copy and rename
// by case. The first three go through the editor's commands; the last two call the functions
// directly, because the commands would take those paths only on a second file system or one that
// ignores case.
const LongestNameCase LONGEST_NAME_CASES[] = {
    {"new_file",
     [](CommandHarness& editor) {
         editor.select("Songs");
         // Typed without an extension: New File adds the four bytes that bring the name to 255.
         editor.popups.answers = {LONGEST_STEM};
         editor.press("_NewFile_");
         return messagesShown(editor.popups);
     },
     {LONGEST + "=" + LONGEST_TEXT, "Songs/", "Songs/" + LONGEST + "="}},
    {"save_file_of_rows",
     [](CommandHarness& editor) {
         editor.select(LONGEST);
         editor.popups.answers = {"Yes"};
         // Deletes the first row, bytes 0 to 2, so the saved file must hold the rest, 176 7 90;
         // this is the substr(3) expected below.
         editor.press("_DeleteRow_", {0});
         editor.press("Save File");
         return messagesShown(editor.popups);
     },
     {LONGEST + "=" + LONGEST_TEXT.substr(3), "Songs/"}},
    {"copy_into_another_folder",
     [](CommandHarness& editor) {
         editor.select(LONGEST);
         editor.popups.answers = {editor.card.path("Songs")};
         editor.press("_CopyFile_");
         return messagesShown(editor.popups);
     },
     {LONGEST + "=" + LONGEST_TEXT, "Songs/", "Songs/" + LONGEST + "=" + LONGEST_TEXT}},
    {"move_to_another_drive_by_copy",
     [](CommandHarness& editor) {
         return errorText(
             core::moveFileByCopy(editor.card.path(LONGEST), editor.card.path("Songs/" + LONGEST)));
     },
     {"Songs/", "Songs/" + LONGEST + "=" + LONGEST_TEXT}},
    {"rename_changing_only_letter_case",
     [](CommandHarness& editor) {
         return errorText(tree::renameThroughTemporary(editor.card.path(LONGEST),
                                                       editor.card.path(LONGEST_CAPITAL)));
     },
     {LONGEST_CAPITAL + "=" + LONGEST_TEXT, "Songs/"}},
};

void PrintTo(const LongestNameCase& work, std::ostream* out) {
    *out << work.name;
}

class LongestNameTest : public FileCommandsTest,
                        public testing::WithParamInterface<LongestNameCase> {};

TEST_P(LongestNameTest, WorksAndLeavesNoTemporary) {
    card.file(LONGEST, LONGEST_HOLDS);
    card.folder("Songs");
    start();

    // The harness is a protected base, so the conversion to CommandHarness& is allowed here inside
    // the fixture's own test but not in the table's functions, which get it handed in. An empty
    // text means no message and no error.
    EXPECT_EQ(GetParam().run(*this), "");

    // Hidden entries are part of the snapshot, so a temporary left behind would appear as an extra
    // line.
    EXPECT_EQ(snapshot(), sorted(GetParam().after));
    EXPECT_TRUE(popups.answers.empty()) << "a scripted answer was never asked for";
}

INSTANTIATE_TEST_SUITE_P(Names, LongestNameTest, testing::ValuesIn(LONGEST_NAME_CASES),
                         caseName<LongestNameCase>);

} // namespace
