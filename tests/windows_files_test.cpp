// Where Windows' files behave otherwise than POSIX ones, through the commands as the user drives
// them: a file another program holds open, a read-only file, and names that compare without
// regard to letter case. Built for Windows only; the cross build runs it under wine.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "card_commands.hpp"
#include "command_harness.hpp"
#include "core/files.hpp"
#include "core/paths.hpp"
#include "core/tree_data.hpp"
#include "midi_test_support.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Loaded with running status; Save writes every message whole, so a save shows in the bytes.
const Bytes LOADED{0x90, 60, 100, 62, 90};
const Bytes SAVED{0x90, 60, 100, 0x90, 62, 90};

// What an editor or a virus scanner allows others while it holds a file: reading and writing,
// but neither deleting nor renaming it, nor putting another file in its place.
constexpr DWORD SHARE_READ_WRITE = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD SHARE_ALL = SHARE_READ_WRITE | FILE_SHARE_DELETE;

// The file opened by another program, until close() or the end of the scope.
class HeldOpen {
public:
    HeldOpen(const std::string& path, DWORD share, DWORD access = GENERIC_READ | GENERIC_WRITE)
        : handle_(::CreateFileW(core::pathFromText(path).c_str(), access, share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << "cannot hold " << path;
    }
    ~HeldOpen() { close(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    void close() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE handle_;
};

void makeReadOnly(const std::string& file) {
    const fs::path path = core::pathFromText(file);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << file;
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) << file;
}

bool isReadOnly(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(core::pathFromText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Wine's own export, which no Windows has.
bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class WindowsFilesTest : public testing::Test, protected CommandHarness {
protected:
    // A read-only file would outlive the card: its removal fails like the user's Delete.
    void TearDown() override {
        std::error_code ignored;
        for (fs::recursive_directory_iterator entry(card.root(), ignored), end;
             !ignored && entry != end; entry.increment(ignored)) {
            ::SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }

    // Every entry on the card, hidden ones included: "Songs/" or "Songs/a.srq=<bytes>".
    Lines snapshot() const { return cardSnapshot(card); }

    // The tree as the window shows it, in the same form.
    Lines tree() const {
        Lines lines;
        for (const auto& node : state.treedata.nodes()) {
            if (!node.key.empty()) {
                std::string relative = node.key.text().substr(card.root().size() + 1);
                std::replace(relative.begin(), relative.end(), '\\', '/');
                lines.push_back(relative + (node.isDir() ? "/" : ""));
            }
        }
        return sorted(lines);
    }

    // {root} is the card's path, {root_name} its name, {key:...} as expandKeys gives it, {tree}
    // Move's "dir" and "file" lines as noteTreeLines saw the tree.
    std::string expand(std::string text) const {
        replaceAll(text, "{root_name}", fs::path(card.root()).filename().string());
        replaceAll(text, "{root}", card.root());
        text = expandKeys(card, std::move(text));
        replaceAll(text, "{tree}", tree_lines);
        return text;
    }

    void noteTreeLines() {
        tree_lines.clear();
        for (const auto line : core::folderLines(state.treedata)) {
            tree_lines += std::string(line) + "\n";
        }
    }

    // Delete's line, then the refusal: the system's own message for the error, or the name that
    // the generic category gives it, and the path.
    void expectDeleteRefused(DWORD error, const std::string& path) const {
        const std::string deleting = "Delete file " + path + "\n";
        const std::string own = std::system_category().message(static_cast<int>(error));
        EXPECT_TRUE(console.str() == deleting + own + ": " + path + "\n" ||
                    console.str() == deleting + "Permission denied: " + path + "\n")
            << console.str();
    }

    std::string tree_lines;
};

// The entry a rename or a move puts the file at, from "Songs/a.srq"; "Live/" stands beside it.
struct RenameOrMoveCase {
    std::string name;
    std::string key;
    std::string answer; // the name typed, or the folder chosen
    std::string moved_to;
};

const RenameOrMoveCase RENAME_OR_MOVE_CASES[] = {
    {"rename", "_RenameFile_", "b", "Songs/b.srq"},
    {"move", "_MoveFile_", "{root}/Live", "Live/a.srq"},
};

class RenameOrMoveTest : public WindowsFilesTest,
                         public testing::WithParamInterface<RenameOrMoveCase> {
protected:
    void SetUp() override {
        card.file("Songs/a.srq", LOADED);
        card.folder("Live");
    }
    bool anyMessage() const {
        return std::any_of(popups.calls.begin(), popups.calls.end(),
                           [](const PopupCall& call) { return call.kind == "message"; });
    }
    void expectMoved() const {
        const std::string& moved_to = GetParam().moved_to;
        EXPECT_EQ(snapshot(), sorted({"Live/", "Songs/", moved_to + "=" + text(LOADED)}));
        EXPECT_EQ(tree(), sorted({"Live/", "Songs/", moved_to}));
    }
};

// ---- a file another program holds open

TEST_F(WindowsFilesTest, SaveOntoAFileHeldWithoutShareDeleteIsRefusedUntilItIsClosed) {
    card.file("Songs/a.srq", LOADED);
    start();
    select("Songs/a.srq");
    HeldOpen held(card.path("Songs/a.srq"), SHARE_READ_WRITE);

    press("Save File");

    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{
                                {"message", "Permission denied: " + card.path("Songs/a.srq")}}));
    EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(LOADED)})); // no temporary left
    EXPECT_EQ(state.listbox_data.size(), 2u);

    held.close();
    popups.calls.clear();
    press("Save File");
    EXPECT_EQ(popups.calls, std::vector<PopupCall>{});
    EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(SAVED)}));
}

// Whether a file that others may delete can be replaced while it is open depends on the Windows
// release: newer ones replace it with POSIX semantics, older ones and wine refuse with
// ERROR_ACCESS_DENIED. Either way nothing is lost and nothing left over.
TEST_F(WindowsFilesTest, SaveOntoAFileHeldWithShareDeleteReplacesItOrKeepsTheOldBytes) {
    card.file("Songs/a.srq", LOADED);
    start();
    select("Songs/a.srq");
    HeldOpen held(card.path("Songs/a.srq"), SHARE_ALL);

    press("Save File");

    if (popups.calls.empty()) {
        EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(SAVED)}));
    } else {
        EXPECT_EQ(popups.calls,
                  (std::vector<PopupCall>{
                      {"message", "Permission denied: " + card.path("Songs/a.srq")}}));
        EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(LOADED)}));
    }
}

TEST_F(WindowsFilesTest, DeleteOfAFileHeldWithoutShareDeleteFailsUntilItIsClosed) {
    card.file("Songs/a.srq", LOADED);
    start();
    select("Songs/a.srq");
    forget();
    const Lines tree_before = tree();
    HeldOpen held(card.path("Songs/a.srq"), SHARE_READ_WRITE);

    popups.answers = {"Yes"};
    press("_DeleteFile_");

    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"yes/no", "Delete:a.srq"}}));
    expectDeleteRefused(ERROR_SHARING_VIOLATION, card.path("Songs/a.srq"));
    EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(LOADED)}));
    EXPECT_EQ(tree(), tree_before);

    held.close();
    console.str("");
    popups.answers = {"Yes"};
    press("_DeleteFile_");
    EXPECT_EQ(console.str(), "Delete file " + card.path("Songs/a.srq") + "\n");
    EXPECT_EQ(snapshot(), Lines{"Songs/"});
    EXPECT_EQ(tree(), Lines{"Songs/"});
}

using HeldRenameOrMoveTest = RenameOrMoveTest;

TEST_P(HeldRenameOrMoveTest, IsRefusedUntilTheFileIsClosed) {
    start();
    select("Songs/a.srq");
    const Lines before = snapshot();
    const Lines tree_before = tree();
    HeldOpen held(card.path("Songs/a.srq"), SHARE_READ_WRITE);

    popups.answers = {expand(GetParam().answer)};
    press(GetParam().key);

    // In Windows' own words: the file is in use, which is no matter of rights.
    ASSERT_FALSE(popups.calls.empty());
    EXPECT_EQ(popups.calls.back(),
              (PopupCall{"message", std::system_category().message(ERROR_SHARING_VIOLATION) + ": " +
                                        card.path("Songs/a.srq")}));
    EXPECT_NE(popups.calls.back().text.find("Permission denied"), 0U);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(tree(), tree_before);

    held.close();
    popups.calls.clear();
    popups.answers = {expand(GetParam().answer)};
    press(GetParam().key);
    EXPECT_FALSE(anyMessage()) << popups.calls.back();
    expectMoved();
}

INSTANTIATE_TEST_SUITE_P(Commands, HeldRenameOrMoveTest, testing::ValuesIn(RENAME_OR_MOVE_CASES),
                         caseName<RenameOrMoveCase>);

// ---- a read-only file

// Save and Copy give the hidden temporary the permission bits of the file before it takes the
// target's place; on Windows a missing write bit is the read-only attribute, which would also
// forbid removing the temporary when the replace fails.

TEST_F(WindowsFilesTest, SaveOntoAReadOnlyFileIsRefusedAndKeepsItsBytes) {
    if (underWine()) {
        GTEST_SKIP() << "wine puts a file in the place of a read-only one; Windows refuses with "
                        "ERROR_ACCESS_DENIED";
    }
    card.file("Songs/a.srq", LOADED);
    makeReadOnly(card.path("Songs/a.srq"));
    start();
    select("Songs/a.srq");

    press("Save File");

    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{
                                {"message", "Permission denied: " + card.path("Songs/a.srq")}}));
    EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(LOADED)})); // no temporary left
    EXPECT_TRUE(isReadOnly(card.path("Songs/a.srq")));
}

// Any failed replace shows it, under wine too: here the read-only file is also held open by a
// reader.
TEST_F(WindowsFilesTest, SaveOntoAReadOnlyFileHeldOpenLeavesNoTemporary) {
    card.file("Songs/a.srq", LOADED);
    makeReadOnly(card.path("Songs/a.srq"));
    start();
    select("Songs/a.srq");
    HeldOpen held(card.path("Songs/a.srq"), SHARE_READ_WRITE, GENERIC_READ);

    press("Save File");

    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{
                                {"message", "Permission denied: " + card.path("Songs/a.srq")}}));
    EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(LOADED)}));
}

// Copy gives the temporary the source's bits in the same way.
TEST_F(WindowsFilesTest, CopyOfAReadOnlyFileOntoAHeldOneLeavesNoTemporary) {
    card.file("a.srq", SAVED);
    card.file("Songs/a.srq", LOADED);
    makeReadOnly(card.path("a.srq"));
    start();
    select("a.srq");
    HeldOpen held(card.path("Songs/a.srq"), SHARE_READ_WRITE);

    popups.answers = {card.path("Songs")};
    press("_CopyFile_");

    ASSERT_FALSE(popups.calls.empty());
    EXPECT_EQ(popups.calls.back(),
              (PopupCall{"message",
                         "Permission denied: " + core::joinPath(card.path("Songs"), "a.srq")}));
    EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(LOADED), "a.srq=" + text(SAVED)}));
}

TEST_F(WindowsFilesTest, DeleteOfAReadOnlyFileKeepsItAndNamesIt) {
    card.file("Songs/a.srq", LOADED);
    makeReadOnly(card.path("Songs/a.srq"));
    start();
    select("Songs/a.srq");
    forget();
    const Lines tree_before = tree();

    popups.answers = {"Yes"};
    press("_DeleteFile_");

    expectDeleteRefused(ERROR_ACCESS_DENIED, card.path("Songs/a.srq"));
    EXPECT_EQ(snapshot(), (Lines{"Songs/", "Songs/a.srq=" + text(LOADED)}));
    EXPECT_EQ(tree(), tree_before);
}

using ReadOnlyRenameOrMoveTest = RenameOrMoveTest;

// Windows lets a read-only file change its name or folder; only its content is protected.
TEST_P(ReadOnlyRenameOrMoveTest, KeepsItsBytesAndItsReadOnlyBit) {
    makeReadOnly(card.path("Songs/a.srq"));
    start();
    select("Songs/a.srq");

    popups.answers = {expand(GetParam().answer)};
    press(GetParam().key);

    EXPECT_FALSE(anyMessage()) << popups.calls.back();
    expectMoved();
    EXPECT_TRUE(isReadOnly(card.path(GetParam().moved_to)));
}

INSTANTIATE_TEST_SUITE_P(Commands, ReadOnlyRenameOrMoveTest,
                         testing::ValuesIn(RENAME_OR_MOVE_CASES), caseName<RenameOrMoveCase>);

// ---- names that differ only in letter case

struct CaseOnlyRenameCase {
    std::string name;
    std::vector<std::string> card; // "Live/" is a folder, any other entry a file
    std::string select;
    std::string typed;
    Lines after; // see snapshot()
};

const CaseOnlyRenameCase CASE_ONLY_RENAME_CASES[] = {
    {"file", {"Songs/a.srq"}, "Songs/a.srq", "A", {"Songs/", "Songs/A.srq=Songs/a.srq"}},
    {"file_typed_with_extension",
     {"Songs/a.srq"},
     "Songs/a.srq",
     "A.SRQ",
     {"Songs/", "Songs/A.SRQ=Songs/a.srq"}},
    {"folder", {"Live/", "Live/x.srq"}, "Live", "LIVE", {"LIVE/", "LIVE/x.srq=Live/x.srq"}},
};

class CaseOnlyRenameTest : public WindowsFilesTest,
                           public testing::WithParamInterface<CaseOnlyRenameCase> {};

// The new spelling names the entry itself, not another one that exists already.
TEST_P(CaseOnlyRenameTest, RenamesToTheNewSpelling) {
    const CaseOnlyRenameCase& rename = GetParam();
    makeEntries(card, rename.card);
    start();
    select(rename.select);

    popups.answers = {rename.typed};
    press("_RenameFile_");

    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"prompt", "New name for:" + card.path(rename.select)}}));
    EXPECT_NE(console.str().find("Rename: " + card.path(rename.select) + " "), std::string::npos)
        << console.str();
    EXPECT_EQ(snapshot(), sorted(rename.after)); // no temporary name left
    Lines shown;
    for (const auto& line : rename.after) {
        shown.push_back(line.substr(0, line.find('=')));
    }
    EXPECT_EQ(tree(), sorted(shown));
}

INSTANTIATE_TEST_SUITE_P(Entries, CaseOnlyRenameTest, testing::ValuesIn(CASE_ONLY_RENAME_CASES),
                         caseName<CaseOnlyRenameCase>);

struct TakenNameCase {
    std::string name;
    std::string key;
    std::vector<std::string> card; // "Songs/" is a folder, any other entry a file
    std::string select;
    std::string typed; // the name or, with "{root}", the folder chosen
    std::vector<PopupCall> popups;
    std::string console;
};

// The other spelling is the same name: each command refuses it as it refuses an existing name.
const TakenNameCase TAKEN_NAME_CASES[] = {
    {"new_file",
     "_NewFile_",
     {"Songs/b.srq"},
     "Songs",
     "B.srq",
     {{"prompt", "Name for new file in Songs"}},
     "Create file {key:Songs}/B.srq\n"},
    {"new_folder",
     "_NewFolder_",
     {"Songs/"},
     "",
     "songs",
     {{"prompt", "Name for new folder in {root_name}"},
      {"message", "{root}/songs already exists."}},
     ""},
    {"rename_onto_another_file",
     "_RenameFile_",
     {"Songs/a.srq", "Songs/b.srq"},
     "Songs/a.srq",
     "B",
     {{"prompt", "New name for:{key:Songs/a.srq}"},
      {"message", "{key:Songs}/B.srq already exists."}},
     "B extension: \n"},
    {"move",
     "_MoveFile_",
     {"x.srq", "Songs/X.srq"},
     "x.srq",
     "{root}/Songs",
     {{"chooser", "Destination folder for :x.srq"},
      {"message", "{root}/Songs/x.srq already exists."}},
     "{tree}"},
};

class TakenNameTest : public WindowsFilesTest, public testing::WithParamInterface<TakenNameCase> {};

TEST_P(TakenNameTest, RefusedAndNothingOverwritten) {
    const TakenNameCase& command = GetParam();
    makeEntries(card, command.card);
    start();
    select(command.select);
    forget();
    const Lines before = snapshot();
    const Lines tree_before = tree();
    const int rebuilds_before = views.tree_refreshes;
    noteTreeLines();

    popups.answers = {expand(command.typed)};
    press(command.key);

    std::vector<PopupCall> expected;
    for (const auto& call : command.popups) {
        expected.push_back({call.kind, expand(call.text)});
    }
    EXPECT_EQ(popups.calls, expected);
    EXPECT_EQ(console.str(), expand(command.console));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(tree(), tree_before);
    EXPECT_EQ(views.tree_refreshes, rebuilds_before);
}

INSTANTIATE_TEST_SUITE_P(Commands, TakenNameTest, testing::ValuesIn(TAKEN_NAME_CASES),
                         caseName<TakenNameCase>);

// Copy replaces a file of the same name without a question, and "X.srq" is that name here: one
// file with the copied bytes, never two spellings side by side.
TEST_F(WindowsFilesTest, CopyOntoAnotherSpellingReplacesThatFile) {
    card.file("x.srq", LOADED);
    card.file("Songs/X.srq", SAVED);
    start();
    select("x.srq");

    popups.answers = {card.path("Songs")};
    press("_CopyFile_");

    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"chooser", "Destination folder for: x.srq"}}));
    const Lines listed = card.listing("Songs");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(card.bytes("Songs/" + listed.front()), LOADED) << listed.front();
    EXPECT_EQ(card.bytes("x.srq"), LOADED);
}

// A file dragged in from another program never replaces one: another spelling of its name
// included.
TEST_F(WindowsFilesTest, DroppedFileOntoAnotherSpellingIsRefused) {
    TempCard outside("_outside");
    const std::string dropped = outside.file("x.srq", LOADED);
    card.file("Songs/X.srq", SAVED);
    start();
    const Lines before = snapshot();

    core::Event event{"_DropFiles_", {}, {}};
    event.drop.paths = {dropped};
    event.drop.target_key = card.key("Songs");
    dispatch(event);

    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"message", core::joinPath(card.path("Songs"), "x.srq") + " already exists."}}));
    EXPECT_EQ(snapshot(), before);
}

} // namespace
