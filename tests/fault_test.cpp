// Faults from outside the editor, met through the real handlers and real files: the card
// pulled out mid-session, a command file turned into a folder after the tree was filled.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "command_harness.hpp"
#include "core/events.hpp"
#include "core/paths.hpp"
#include "midi_test_support.hpp"
#include "scripted_popups.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class FaultTest : public testing::Test, protected CommandHarness {};

struct PulledOutCase {
    std::string name;
    std::string key;
    std::string select; // relative to the root, before the card is pulled out
    std::vector<std::optional<std::string>> answers;
};

const PulledOutCase PULLED_OUT_CASES[] = {
    {"new_folder", "_NewFolder_", "Songs", {"Live"}},
    {"new_file", "_NewFile_", "Songs", {"new"}},
    {"rename_file", "_RenameFile_", "Songs/a.srq", {"b"}},
    {"rename_folder", "_RenameFile_", "Songs", {"Live"}},
    {"move_file", "_MoveFile_", "Songs/a.srq", {"{root}"}},
    {"copy_file", "_CopyFile_", "Songs/a.srq", {"{root}"}},
    {"delete_file", "_DeleteFile_", "Songs/a.srq", {"Yes"}},
    {"delete_folder", "_DeleteFile_", "Songs", {"Yes"}},
    {"save_file", "Save File", "Songs/a.srq", {}},
    {"select_the_file_again", "_TREE_", "Songs/a.srq", {}},
};

class CardPulledOutTest : public FaultTest, public testing::WithParamInterface<PulledOutCase> {};

// Every tree and file command and Save File shows an error or does nothing; none crashes, none
// makes the card again, and the rows in memory still take row commands.
TEST_P(CardPulledOutTest, CommandsFailCleanlyAndRowsGoOn) {
    const PulledOutCase& command = GetParam();
    card.file("Songs/a.srq", {0x90, 60, 100, 0xB0, 7, 90});
    start();
    select(command.select);
    const auto rows_before = describe(state.listbox_data);
    fs::remove_all(card.root());
    popups.calls.clear();
    for (const auto& answer : command.answers) {
        popups.answers.push_back(answer == "{root}" ? std::optional(card.root()) : answer);
    }

    EXPECT_TRUE(command.key == core::events::TREE ? select(command.select) : press(command.key));

    EXPECT_FALSE(fs::exists(card.root())) << "the command made the pulled-out card again";
    for (const auto& call : popups.calls) {
        EXPECT_TRUE(call.kind == "message" || call.kind == "prompt" || call.kind == "chooser" ||
                    call.kind == "yes/no")
            << call;
    }
    if (command.key == "Save File") {
        ASSERT_FALSE(popups.calls.empty());
        EXPECT_EQ(popups.calls.back().kind, "message");
        EXPECT_NE(popups.calls.back().text.find("No such file or directory"), std::string::npos)
            << popups.calls.back();
    }
    if (command.key != "_TREE_") {
        EXPECT_EQ(describe(state.listbox_data), rows_before);
    }

    // The rows in memory still take row commands.
    popups.answers.clear();
    popups.answers.push_back("Yes");
    const std::size_t count = state.listbox_data.size();
    if (count > 0) {
        press("_CopyRow_", {0});
        EXPECT_EQ(state.listbox_data.size(), count + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CardPulledOutTest, testing::ValuesIn(PULLED_OUT_CASES),
                         caseName<PulledOutCase>);

TEST_F(FaultTest, CommandFileTurnedIntoAFolderEmptiesTheListWithAPopup) {
    card.file("a.srq", {0x90, 60, 100});
    card.file("b.srq", {0xB0, 7, 100});
    start();
    select("a.srq");
    ASSERT_EQ(state.listbox_data.size(), 1U);
    fs::remove(card.path("b.srq"));
    card.folder("b.srq");
    popups.calls.clear();

    select("b.srq");

    EXPECT_TRUE(state.listbox_data.empty());
    ASSERT_EQ(popups.calls.size(), 1U);
    EXPECT_EQ(popups.calls[0].kind, "message");
    EXPECT_NE(popups.calls[0].text.find(card.path("b.srq")), std::string::npos) << popups.calls[0];
    // A save now writes nothing over the folder, nor a.srq's rows anywhere.
    press("Save File");
    EXPECT_TRUE(fs::is_directory(card.path("b.srq")));
    EXPECT_EQ(card.bytes("a.srq"), (Bytes{0x90, 60, 100}));
}

} // namespace

namespace {

// Names the card may hold or the user may type: bytes that are not UTF-8, the longest name a
// file system takes, and one byte more.
class NameTest : public FaultTest {
protected:
    void SetUp() override {
        card.file("Songs/a.srq", {0x90, 60, 100});
        card.folder("Other");
        start();
    }
};

TEST_F(NameTest, NameThatIsNotUtf8IsListedRenamedMovedCopiedAndDeleted) {
    SKIP_ON_WINDOWS(NAMES_NOT_UTF8_ON_WINDOWS);
    const std::string odd = "caf\xe9-\xff.srq";
    popups.answers = {odd, card.path("Other"), card.path("Songs"), "Yes"};
    select("Songs/a.srq");
    press("_RenameFile_");
    ASSERT_TRUE(fs::exists(card.path("Songs/" + odd)));
    EXPECT_NE(state.treedata.find(core::childKey(card.key("Songs"), odd)), nullptr);

    select("Songs/" + odd);
    EXPECT_EQ(state.listbox_data.size(), 1u);
    press("_MoveFile_");
    ASSERT_TRUE(fs::exists(card.path("Other/" + odd)));
    select("Other/" + odd);
    press("_CopyFile_");
    EXPECT_EQ(card.bytes("Songs/" + odd), (Bytes{0x90, 60, 100}));
    press("_DeleteFile_");
    EXPECT_FALSE(fs::exists(card.path("Other/" + odd)));
    EXPECT_TRUE(std::none_of(popups.calls.begin(), popups.calls.end(),
                             [](const PopupCall& call) { return call.kind == "message"; }));
}

TEST_F(NameTest, LongestNameWorksAndOneByteMoreIsAClearError) {
    const std::string longest(251, 'n'); // with ".srq": 255 bytes, the most ext4 and FAT take
    const std::string too_long = std::string(256, 'n') + ".srq";
    popups.answers = {longest, too_long, "Live/../../escape"};
    select("Songs");
    press("_NewFile_");
    EXPECT_TRUE(fs::exists(card.path("Songs/" + longest + ".srq")));
    press("_NewFile_");
    ASSERT_FALSE(popups.calls.empty());
    EXPECT_EQ(popups.calls.back().kind, "message");
#ifdef _WIN32
    // Windows' C library names no such error: "Invalid argument" there, "No such file or
    // directory" under wine. The popup still gives the system's message and the path.
    EXPECT_TRUE(
        popups.calls.back().text.ends_with(": " + core::joinPath(card.path("Songs"), too_long)))
        << popups.calls.back();
#else
    EXPECT_TRUE(popups.calls.back().text.starts_with("File name too long: "))
        << popups.calls.back();
#endif
    press("_NewFolder_");
    EXPECT_EQ(popups.calls.back(), (PopupCall{"message", "Not a valid name: Live/../../escape"}));
    EXPECT_FALSE(fs::exists(card.path("../escape")));
}

// Names beyond ASCII as a user types them, in UTF-8: each reaches the disk under exactly that
// name (on Windows the same name in UTF-16, not one made through the ANSI code page) and comes
// back from the listing as typed.
TEST_F(NameTest, NamesBeyondAsciiReachTheDiskAsTypedAndComeBackFromTheListing) {
    const std::string folder = "Kl\xC3\xA4nge \xE2\x99\xAA";                   // Klänge ♪
    const std::string file = "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9.srq"; // 日本 été.srq
    const std::string renamed = "\xC5\x92uvre \xF0\x9F\x8E\xB9.srq"; // Œuvre 🎹.srq, beyond 16 bits
    const auto on_disk = [&](const std::string& relative) {
        return fs::path(card.root()) / fs::path(std::u8string(relative.begin(), relative.end()));
    };
    popups.answers = {folder, file, renamed};
    select("Songs");
    press("_NewFolder_");
    ASSERT_TRUE(fs::is_directory(on_disk("Songs/" + folder)));
    select("Songs/" + folder);
    press("_NewFile_");
    ASSERT_TRUE(fs::is_regular_file(on_disk("Songs/" + folder + "/" + file)));
    select("Songs/" + folder + "/" + file);
    press("_RenameFile_");
    EXPECT_TRUE(fs::is_regular_file(on_disk("Songs/" + folder + "/" + renamed)));
    EXPECT_FALSE(fs::exists(on_disk("Songs/" + folder + "/" + file)));

    std::vector<std::string> listed;
    for (const auto& node : state.treedata.nodes()) {
        listed.push_back(node.text);
    }
    EXPECT_NE(std::find(listed.begin(), listed.end(), folder), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), renamed), listed.end());
    EXPECT_TRUE(std::none_of(popups.calls.begin(), popups.calls.end(),
                             [](const PopupCall& call) { return call.kind == "message"; }));
}

// A small tmpfs gives a real "No space left on device"; mounting needs root and a kernel
// that allows it here.
class FullCardTest : public FaultTest {
protected:
    void SetUp() override {
        SKIP_ON_WINDOWS("Windows has no tmpfs to mount as a small card that fills up");
        mount_point_ = card.folder("full");
        const std::string command =
            "mount -t tmpfs -o size=64k tmpfs '" + mount_point_ + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
    }
    void TearDown() override {
        if (mounted_) {
            EXPECT_EQ(std::system(("umount '" + mount_point_ + "'").c_str()), 0)
                << "the small card stays mounted at " << mount_point_;
        }
    }
    std::string mount_point_;
    bool mounted_ = false;
};

TEST_F(FullCardTest, SaveOnAFullCardFailsCleanlyWithTheOldBytes) {
    if (!mounted_) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
    }
    card.file("full/a.srq", {0x90, 60, 100});
    start();
    select("full/a.srq");
    // Fill the card, then grow the rows past what is left.
    {
        std::ofstream filler(card.path("full/filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    for (int i = 0; i < 2000; ++i) {
        state.listbox_data.push_back(state.listbox_data.front());
    }
    press("Save File");
    ASSERT_FALSE(popups.calls.empty());
    EXPECT_EQ(popups.calls.back(),
              (PopupCall{"message", "No space left on device: " + card.path("full/a.srq")}));
    EXPECT_EQ(card.bytes("full/a.srq"), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(card.listing("full").size(), 2u); // a.srq and the filler: no temporary left
}

} // namespace
