// Save File, the file commands and Back Up Card on a real card file system (FAT32 or exFAT),
// mounted by tests/cards/card_images.sh, which names the mounted card in CARD_ROOT and the FUSE
// driver that mounted it in CARD_DRIVER. Names there compare without regard to letter case, and
// files keep no permission bits.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "core/card_backup.hpp"
#include "core/events.hpp"
#include "handler_harness.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stop_token>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class CardFileSystemTest : public testing::Test, protected HandlerHarness {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the FAT32 and exFAT card images are mounted through FUSE, on Linux only";
#endif
        const char* card = std::getenv("CARD_ROOT");
        if (card == nullptr) {
            GTEST_SKIP() << "CARD_ROOT is not set: run through tests/cards/card_images.sh";
        }
        root_ = fs::path(card) / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "Songs");
        fs::create_directories(root_ / "Other");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        if (!beside_.empty()) {
            fs::remove_all(beside_, ignored);
        }
    }
    std::string path(const std::string& relative) const {
        return (root_ / relative).string();
    }
    void write(const std::string& relative, const Bytes& bytes) const {
        std::ofstream(root_ / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(const std::string& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> names(const std::string& relative) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root_ / relative)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    void start() {
        app::initialiseState(state, core::TreeKey(root_.string()));
    }
    void select(const std::string& relative) {
        press("_TREE_", {core::TreeKey(path(relative))});
    }
    void press(const std::string& key, std::vector<core::TreeKey> tree = {}) {
        app::dispatch(context, {key, std::move(tree), {}});
    }
    bool anyMessage() const {
        return std::any_of(popups.calls.begin(), popups.calls.end(),
                           [](const PopupCall& call) { return call.kind == "message"; });
    }

    fs::path root_;   // a folder at the top of the card, as its syx folder is
    fs::path beside_; // another one at the top, when a test makes it
};

TEST_F(CardFileSystemTest, RenameThatChangesOnlyLetterCaseRenames) {
    write("Songs/song.srq", {0x90, 60, 100});
    start();
    select("Songs/song.srq");
    popups.answers = {"Song"};
    press("_RenameFile_");
    EXPECT_FALSE(anyMessage()) << popups.calls.back();
    EXPECT_EQ(names("Songs"), std::vector<std::string>{"Song.srq"});
    EXPECT_EQ(read("Songs/Song.srq"), (Bytes{0x90, 60, 100}));
}

TEST_F(CardFileSystemTest, RenameOntoAnotherFileIsRefused) {
    write("Songs/a.srq", {1});
    write("Songs/b.srq", {2});
    start();
    select("Songs/a.srq");
    popups.answers = {"B"}; // another file, whatever its letter case
    press("_RenameFile_");
    EXPECT_EQ(popups.calls.back(),
              (PopupCall{"message", path("Songs") + "/B.srq already exists."}));
    EXPECT_EQ(read("Songs/a.srq"), Bytes{1});
    EXPECT_EQ(read("Songs/b.srq"), Bytes{2});
}

TEST_F(CardFileSystemTest, CopyWithoutPermissionBitsIsDone) {
    write("Songs/a.srq", {0x90, 60, 100});
    start();
    select("Songs/a.srq");
    popups.answers = {path("Other")};
    press("_CopyFile_");
    EXPECT_FALSE(anyMessage()) << popups.calls.back();
    EXPECT_EQ(read("Other/a.srq"), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(names("Other"), std::vector<std::string>{"a.srq"});
}

TEST_F(CardFileSystemTest, SaveOnAFullCardKeepsTheOldBytes) {
    write("Songs/a.srq", {0x90, 60, 100});
    start();
    select("Songs/a.srq");
    {
        std::ofstream filler(root_ / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    for (int i = 0; i < 20000; ++i) {
        state.listbox_data.push_back(state.listbox_data.front());
    }
    press("Save File");
    ASSERT_TRUE(anyMessage());
    EXPECT_TRUE(popups.calls.back().text.ends_with(": " + path("Songs/a.srq")))
        << popups.calls.back();
    EXPECT_EQ(read("Songs/a.srq"), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(names("Songs"), std::vector<std::string>{"a.srq"});
    fs::remove(root_ / "filler");
}

TEST_F(CardFileSystemTest, BackupAnywhereOnTheCardIsRefusedWhateverTheLetterCase) {
    start();
    const fs::path card = root_.parent_path();
    beside_ = card / (root_.filename().string() + " beside");
    fs::create_directories(beside_ / "Backups");
    std::string shouted = root_.filename().string();
    for (char& c : shouted) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string other_spelling = (card / shouted / "SONGS").string();
    const std::string elsewhere = (beside_ / "Backups").string();
    popups.answers = {elsewhere, other_spelling};
    press(std::string(core::events::BACK_UP_CARD));
    press(std::string(core::events::BACK_UP_CARD));
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"chooser", "Folder to put the backup of the card in"},
                  {"message", "A backup cannot go inside the card: " + elsewhere},
                  {"chooser", "Folder to put the backup of the card in"},
                  {"message", "A backup cannot go inside the card: " + other_spelling}}));
    EXPECT_EQ(names("Songs"), std::vector<std::string>{});
    EXPECT_EQ(names((beside_ / "Backups").string()), std::vector<std::string>{});
    EXPECT_EQ(console.str(), "");
}

TEST_F(CardFileSystemTest, BackupOfTheCardLeavesOutAFileThatCannotBeReadAndKeepsTheRest) {
    write("a.srq", {0x90, 60, 100});
    write("Songs/b.srq", {0xC0, 5});
    write("Songs/c.srq", {0xB0, 7, 90});
    TempCard disk;
    const std::string copy = disk.path("syx backup");
    const core::BackupFileCopy copy_file = [&](std::string_view file,
                                               std::string_view to) -> core::FileResult {
        if (file == path("Songs/b.srq")) { // as a worn card's sector that no longer reads
            return core::fileError(file, std::make_error_code(std::errc::io_error));
        }
        return core::copyAndCompare(file, to);
    };
    core::BackupProgress progress;
    const auto result =
        core::backUpFolder(root_.string(), copy, progress, std::stop_token(), copy_file);
    ASSERT_FALSE(result.error) << result.error->text();
    ASSERT_EQ(result.missing.size(), 1U);
    EXPECT_EQ(result.missing.front().text(), "Input/output error: " + path("Songs/b.srq"));
    EXPECT_EQ(result.files, 2U);
    EXPECT_EQ(result.folder.text(), copy + " (incomplete)");
    EXPECT_EQ(disk.listing(), std::vector<std::string>{"syx backup (incomplete)"});
    auto top = disk.listing("syx backup (incomplete)");
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"Other", "Songs", "a.srq"}));
    EXPECT_EQ(disk.listing("syx backup (incomplete)/Songs"), std::vector<std::string>{"c.srq"});
    EXPECT_EQ(disk.bytes("syx backup (incomplete)/a.srq"), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(disk.bytes("syx backup (incomplete)/Songs/c.srq"), (Bytes{0xB0, 7, 90}));
    EXPECT_EQ(read("Songs/b.srq"), (Bytes{0xC0, 5})) << "the card is only read";
}

// A folder on the computer's disk, where letter case tells two names apart, backed up onto the
// card, where it does not: the one spelling the card cannot hold beside the other is left out.
TEST_F(CardFileSystemTest, BackupOntoTheCardKeepsWhatItsNamesCanHoldAsIncomplete) {
    const char* driver = std::getenv("CARD_DRIVER");
    if (driver != nullptr && std::string(driver) == "fusefat") {
        GTEST_SKIP() << "fusefat 0.1a empties a folder it renames, the incomplete copy's too";
    }
    TempCard disk;
    disk.file("syx/song.srq", {0x90, 60, 100});
    disk.file("syx/SONG.srq", {0x80, 60, 0});
    disk.file("syx/Songs/deep.srq", {0xC0, 5});
    app::initialiseState(state, core::TreeKey(disk.path("syx")));
    popups.answers = {path("Other")};
    press(std::string(core::events::BACK_UP_CARD));

    const auto made = names("Other");
    ASSERT_EQ(made.size(), 1U);
    const std::string& name = made.front();
    ASSERT_TRUE(name.starts_with("syx backup ") && name.ends_with(" (incomplete)")) << name;
    const std::string copy = "Other/" + name;
    const auto held = names(copy);
    ASSERT_EQ(held.size(), 2U);
    const std::string kept = held[0] == "Songs" ? held[1] : held[0];
    const std::string lost = kept == "song.srq" ? "SONG.srq" : "song.srq";
    EXPECT_EQ(read(copy + "/" + kept), disk.bytes("syx/" + kept));
    EXPECT_EQ(read(copy + "/Songs/deep.srq"), (Bytes{0xC0, 5}));
    EXPECT_EQ(names(copy + "/Songs"), std::vector<std::string>{"deep.srq"});

    const std::string plain_name =
        name.substr(0, name.size() - std::string(" (incomplete)").size());
    const std::string summary = "Incomplete backup in " + path("Other") + "/" + name +
                                ": 2 files, 5 bytes copied, 1 missing";
    const std::string missing = "File exists: " + path(copy + "/" + lost);
    EXPECT_EQ(console.str(), "Back up card " + disk.path("syx") + " " + path("Other") + "/" +
                                 plain_name + "\n" + summary + "\nMissing: " + missing + "\n");
    EXPECT_EQ(popups.calls.back(), (PopupCall{"message", summary + "\n" + missing}));
}

} // namespace
