#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "core/card_backup.hpp"
#include "core/events.hpp"
#include "handler_harness.hpp"
#include "sample_card.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stop_token>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Every entry under a folder, as "Songs/" or "Songs/a.srq=<bytes>", names as UTF-8 texts.
std::vector<std::string> snapshot(const fs::path& folder) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative =
            core::textFromPath(entry.path().lexically_relative(folder).generic_u8string());
        if (entry.is_directory()) {
            lines.push_back(relative + "/");
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            lines.push_back(relative + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path());
    }
    return found;
}

TEST(BackupNameTest, NamedByTheLocalMinuteAndANumberWhenTaken) {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 8;
    time.tm_hour = 4;
    time.tm_min = 5;
    EXPECT_EQ(core::backupFolderName(time), "syx backup 2026-12-08 0405");

    TempCard place;
    const std::string name = "syx backup 2026-12-08 0405";
    EXPECT_EQ(core::freeBackupPath(place.root(), name).text(), place.root() + "/" + name);
    place.folder(name);
    place.file(name + " 2"); // a file takes the name as well
    EXPECT_EQ(core::freeBackupPath(place.root(), name).text(), place.root() + "/" + name + " 3");
}

TEST(BackupNameTest, InsideTheCardIsTheCardItselfOrBelowIt) {
    TempCard card;
    card.folder("syx/Songs");
    card.folder("syx2");
    const std::string root = card.path("syx");
    EXPECT_TRUE(core::isInsideFolder(root, root));
    EXPECT_TRUE(core::isInsideFolder(card.path("syx/Songs"), root));
    EXPECT_TRUE(core::isInsideFolder(card.path("syx/Songs/../Songs"), root));
    EXPECT_FALSE(core::isInsideFolder(card.path("syx2"), root)) << "a name that only begins so";
    EXPECT_FALSE(core::isInsideFolder(card.root(), root));
}

// A card with nested folders, an empty folder, an empty file, a hidden file and names beyond
// ASCII (one beyond 16 bits).
void makeOddCard(const TempCard& card) {
    card.file("syx/a.srq", {0x90, 60, 100});
    card.file("syx/Songs/Live/deep.srq", {0xC0, 5, 0xB0, 7, 90});
    card.file("syx/Kl\xC3\xA4nge \xE2\x99\xAA/\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9.srq",
              {0x80, 60, 0});
    card.file("syx/\xC5\x92uvre \xF0\x9F\x8E\xB9.syx", {0xF0, 0x43, 0x10, 0xF7});
    card.file("syx/.hidden", {1, 2, 3});
    card.file("syx/empty.srq");
    card.folder("syx/Empty");
}

class BackUpCardTest : public testing::Test, protected HandlerHarness {
protected:
    TempCard card;
    TempCard outside{"_outside"};

    void backUp(const std::string& root) {
        app::initialiseState(state, core::TreeKey(root));
        app::dispatch(context, {std::string(core::events::BACK_UP_CARD), {}, {}});
    }
    // The one backup folder made beside the card.
    fs::path made() const {
        const auto entries = entriesOf(outside.root());
        EXPECT_EQ(entries.size(), 1U);
        return entries.empty() ? fs::path() : entries.front();
    }
};

TEST_F(BackUpCardTest, EveryFileAndFolderIsCopiedByteForByteAndTheCardIsOnlyRead) {
    makeOddCard(card);
    const auto before = snapshot(card.path("syx"));
    popups.answers = {outside.root()};
    backUp(card.path("syx"));

    const fs::path copy = made();
    EXPECT_TRUE(core::textFromPath(copy.filename()).starts_with("syx backup "));
    EXPECT_EQ(snapshot(copy), before);
    EXPECT_EQ(snapshot(card.path("syx")), before) << "the card itself is only read";
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"chooser", "Folder to put the backup of the card in"}}));
    EXPECT_EQ(popups.waits, std::vector<std::string>{"Backing up the card..."});
    EXPECT_EQ(console.str(), "Back up card " + card.path("syx") + " " + outside.root() + "/" +
                                 core::textFromPath(copy.filename()) +
                                 "\nBacked up: 6 files, 18 bytes\n");
}

TEST_F(BackUpCardTest, TheSampleCardIsCopiedWhole) {
    popups.answers = {outside.root()};
    backUp(sampleCard());
    EXPECT_EQ(snapshot(made()), snapshot(sampleCard()));
    EXPECT_TRUE(console.str().find("\nBacked up: ") != std::string::npos) << console.str();
}

TEST_F(BackUpCardTest, ADestinationInsideTheCardOrNoFolderIsRefused) {
    makeOddCard(card);
    const auto before = snapshot(card.root());
    popups.answers = {card.path("syx/Songs"), card.path("syx/a.srq"), std::nullopt};
    backUp(card.path("syx"));
    app::dispatch(context, {std::string(core::events::BACK_UP_CARD), {}, {}});
    app::dispatch(context, {std::string(core::events::BACK_UP_CARD), {}, {}});
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"chooser", "Folder to put the backup of the card in"},
                  {"message", "A backup cannot go inside the card: " + card.path("syx/Songs")},
                  {"chooser", "Folder to put the backup of the card in"},
                  {"message", "You must provide an existing destination folder"},
                  {"chooser", "Folder to put the backup of the card in"}}));
    EXPECT_EQ(snapshot(card.root()), before);
    EXPECT_EQ(console.str(), "");
}

// A step that fails, or a stop, on the third file: nothing of the copy is left.
class BackupStoppedTest : public testing::TestWithParam<bool> {};

TEST_P(BackupStoppedTest, LeavesNoPartialCopy) {
    const bool fails = GetParam();
    TempCard card;
    TempCard outside{"_outside"};
    makeOddCard(card);
    const auto before = snapshot(card.path("syx"));
    const std::string copy = outside.root() + "/syx backup";
    std::stop_source stop;
    int files = 0;
    std::string failed_at;
    const core::BackupFileCopy copy_file = [&](std::string_view file, std::string_view to) {
        if (++files == 3) {
            if (fails) {
                failed_at = std::string(to);
                return core::FileResult(core::FileError{failed_at, "Input/output error", {}});
            }
            stop.request_stop();
        }
        return core::copyAndCompare(file, to);
    };
    core::BackupProgress progress;
    const auto result =
        core::backUpFolder(card.path("syx"), copy, progress, stop.get_token(), copy_file);
    EXPECT_TRUE(progress.over);
    EXPECT_EQ(result.stopped, !fails);
    if (fails) {
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->text(), "Input/output error: " + failed_at);
    } else {
        EXPECT_FALSE(result.error);
    }
    EXPECT_TRUE(entriesOf(outside.root()).empty()) << "the partial copy is removed";
    EXPECT_EQ(snapshot(card.path("syx")), before);
}

INSTANTIATE_TEST_SUITE_P(Steps, BackupStoppedTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& step) {
                             return step.param ? "failed_copy" : "cancelled";
                         });

TEST(BackupTest, EachCopyIsNewAndNeverOverAFile) {
    TempCard card;
    card.file("a.srq", {0x90, 60, 100});
    card.file("b.srq", {0xC0, 5});
    const auto error = core::copyAndCompare(card.path("a.srq"), card.path("b.srq"));
    ASSERT_TRUE(error);
    EXPECT_EQ(card.bytes("b.srq"), (std::vector<std::uint8_t>{0xC0, 5}));
    EXPECT_FALSE(core::copyAndCompare(card.path("a.srq"), card.path("c.srq")));
    EXPECT_EQ(card.bytes("c.srq"), (std::vector<std::uint8_t>{0x90, 60, 100}));
}

} // namespace
