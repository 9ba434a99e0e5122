// The card search on real drive letters. tests/drives/drive_letters.sh runs this under wine in a
// prefix of its own where C: is the only drive besides the two it maps to empty folders, and
// names those two letters in CARD_DRIVE_LETTERS.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "command_harness.hpp"
#include "core/events.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the search on two real drives, each test starting with no syx entry on either. The popups
// and the editor's commands come from the harness.
class DriveLettersTest : public testing::Test, protected CommandHarness {
protected:
    void SetUp() override {
        const char* letters = std::getenv("CARD_DRIVE_LETTERS");
        if (letters == nullptr || std::string(letters).size() != 2) {
            GTEST_SKIP() << "CARD_DRIVE_LETTERS is not set: run through "
                            "tests/drives/drive_letters.sh, which maps two drive letters";
        }
        first = letters[0];
        second = letters[1];
        // The tests take `first` to be the letter the search reaches earlier, so the pair has to
        // be given in ascending order.
        ASSERT_LT(first, second);
        for (const char letter : {first, second}) {
            ASSERT_TRUE(fs::is_directory(std::string(1, letter) + ":/"))
                << letter << ": is not mapped";
            // A syx entry left by an earlier run would be found by the search and spoil the
            // expectations.
            fs::remove_all(syxOn(letter));
        }
    }
    void TearDown() override {
        for (const char letter : {first, second}) {
            std::error_code ignored;
            // The error_code overload reports a failure without throwing, so trouble on one drive
            // does not keep the other from being cleared.
            fs::remove_all(syxOn(letter), ignored);
        }
    }

    static std::string syxOn(char letter) { return std::string(1, letter) + ":/syx"; }
    static void makeCard(char letter) { fs::create_directories(syxOn(letter) + "/Songs"); }

    char first = 0;
    char second = 0;
};

TEST_F(DriveLettersTest, TheFirstLetterHoldingASyxFolderIsTheRootWithoutAPopup) {
    makeCard(second);
    EXPECT_EQ(app::find_syx_folder(popups), syxOn(second));
    // The second drive keeps its folder, so the changed result below comes from the order of the
    // letters alone.
    makeCard(first);
    EXPECT_EQ(app::find_syx_folder(popups), syxOn(first));
    EXPECT_EQ(app::chooseRootFolder(popups), core::TreeKey(syxOn(first)));
    EXPECT_TRUE(popups.calls.empty());
}

// Any entry of that name ends the search, as a folder would; it then cannot be the root.
TEST_F(DriveLettersTest, AFileNamedSyxEndsTheSearchAndThenFailsAsTheRoot) {
    // The temporary stream closes at the end of the statement, leaving an ordinary file named syx.
    std::ofstream(syxOn(first)) << "not a folder";
    // A usable folder on the later drive shows that the search stops at the name and does not go
    // on to look for a folder.
    makeCard(second);
    EXPECT_EQ(app::find_syx_folder(popups), syxOn(first));
    EXPECT_EQ(app::chooseRootFolder(popups), std::nullopt);
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"startup message", "Can't find folder with MIDI data"}}));
}

TEST_F(DriveLettersTest, NoDriveWithASyxFolderFallsThroughToTheChooser) {
    const std::string chosen = std::string(1, second) + ":/Songs";
    fs::create_directories(chosen);
    // One answer for each call below: the first picks the folder, the second cancels, which leads
    // to the message and no root.
    popups.answers = {chosen, std::nullopt};

    EXPECT_EQ(app::chooseRootFolder(popups), core::TreeKey(chosen));
    EXPECT_EQ(app::chooseRootFolder(popups), std::nullopt);
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"startup chooser", "/syx folder not found. Choose a folder to display"},
                  {"startup chooser", "/syx folder not found. Choose a folder to display"},
                  {"startup message", "Can't find folder with MIDI data"}}));
    // This folder lies outside syx, so TearDown would leave it on the drive.
    fs::remove_all(chosen);
}

// The card found on a drive letter is listed, and its files load and save through that path.
TEST_F(DriveLettersTest, TheCardOnTheDriveIsListedLoadedAndSaved) {
    makeCard(second);
    std::ofstream(syxOn(second) + "/Songs/a.srq", std::ios::binary) << "\x90\x3C\x64";
    const auto root = app::chooseRootFolder(popups);
    ASSERT_EQ(root, core::TreeKey(syxOn(second)));
    // Starting with a root text makes select and key work relative to the drive's folder instead
    // of the temporary card.
    start(root->text());

    const core::Node* file = nullptr;
    for (const auto& node : state.treedata.nodes()) {
        if (node.text == "a.srq") {
            file = &node;
        }
    }
    ASSERT_NE(file, nullptr);
    // On Windows, joining paths adds backslashes but leaves the root's slash alone, so a root of
    // D:/syx gives D:/syx\Songs\a.srq, and the key must match that exactly.
    EXPECT_EQ(file->key.text(), (fs::path(root->text()) / "Songs" / "a.srq").string());
    ASSERT_TRUE(select("Songs/a.srq"));
    EXPECT_EQ(console.str(), "MIDI commands read: 1\n");

    popups.answers = {"Yes"};
    // Copying the only row makes two, so the saved file must hold the same three bytes twice.
    ASSERT_TRUE(press(core::events::COPY_ROW, {0}));
    ASSERT_TRUE(press(core::events::SAVE_FILE));
    // Binary mode keeps Windows from translating line ends, so the bytes are compared as they
    // stand on the drive.
    std::ifstream saved(file->key.text(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), {}};
    EXPECT_EQ(bytes, "\x90\x3C\x64\x90\x3C\x64");
}

} // namespace
