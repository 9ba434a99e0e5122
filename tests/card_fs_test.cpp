// Save File and the file commands on a real card file system (FAT32 or exFAT), mounted by
// tests/cards/card_images.sh, which names the mounted card in CARD_ROOT. Names there compare
// without regard to letter case, and files keep no permission bits.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "handler_harness.hpp"
#include "scripted_popups.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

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

    fs::path root_;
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

} // namespace
