// Save File and the file commands on a real card file system (FAT32 or exFAT), mounted by
// tests/cards/card_images.sh, which names the mounted card in CARD_ROOT. Names there compare
// without regard to letter case, and files keep no permission bits.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "handler_harness.hpp"
#include "ports/fake_ports.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"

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

// Receive SYX File... with an input "in" chosen, into the Songs folder.
class CardReceiveTest : public CardFileSystemTest {
protected:
    ports::FakePorts fake;

    void SetUp() override {
        CardFileSystemTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        fake.inputs = {"in"};
        context.ports = &fake;
        start();
        state.midi.chosen.input = "in";
        select("Songs");
    }
};

// FAT and exFAT take no ':' in a name: refused before the instrument plays, nothing left.
TEST_F(CardReceiveTest, ANameTheCardRefusesIsRefusedBeforeListening) {
    popups.answers = {"a:b"};
    press("_ReceiveSyxFile_");
    ASSERT_EQ(popups.calls.size(), 2U) << popups.calls.back();
    EXPECT_EQ(popups.calls[0], (PopupCall{"prompt", "Name for new SYX file in Songs"}));
    // Each driver in words of its own: fusefat's EPERM, exfat-fuse's ENOENT.
    const std::string refused = path("Songs") + "/a:b.syx";
    const PopupCall& said = popups.calls[1];
    EXPECT_TRUE((said == PopupCall{"message", "Operation not permitted: " + refused} ||
                 said == PopupCall{"message", "No such file or directory: " + refused}))
        << said;
    EXPECT_TRUE(names("Songs").empty());
}

// The card fills up while the instrument plays: the empty file that held the name goes, and the
// messages go where the person says.
TEST_F(CardReceiveTest, ACardThatFillsUpKeepsTheDumpForAnotherPlace) {
    const TempCard elsewhere;
    popups.answers = {"dump", elsewhere.path("dump.syx")};
    // Larger than the filler's blocks, which may leave less than one free.
    Bytes dump(100 * 1024, 0x01);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    popups.until_done_steps = {[&] {
        ASSERT_TRUE(fake.play("in", dump));
        std::ofstream filler(root_ / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }};
    popups.until_done_answers = {true};
    press("_ReceiveSyxFile_");
    fs::remove(root_ / "filler");

    ASSERT_EQ(popups.calls.size(), 4U) << popups.calls.back();
    // fusefat says EPERM where exfat-fuse says ENOSPC: the system's words, whichever.
    EXPECT_EQ(popups.calls[2].kind, "message");
    EXPECT_TRUE(popups.calls[2].text.ends_with(": " + path("Songs") + "/dump.syx"))
        << popups.calls[2];
    EXPECT_EQ(popups.calls[3], (PopupCall{"save file", "Save the received SYX file"}));
    EXPECT_EQ(elsewhere.bytes("dump.syx"), dump);
    EXPECT_TRUE(names("Songs").empty());
}

} // namespace
