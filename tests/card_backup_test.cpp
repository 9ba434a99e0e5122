/*
 * Tests the backup of a card at two levels. The fixture's tests press the backup command with
 * scripted popup answers and check the console, the popups and the folder made. The parameterised
 * tests call core::backUpFolder with a copy function of their own, which counts the files and
 * fails or asks for a stop at a chosen one. Snapshots of folders, taken as sorted lines, show
 * whether the copy matches and whether the card is unchanged. The destination is a second
 * temporary folder, since one inside the card is refused. Folder names and the copying of a single
 * file have tests of their own.
 */
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "command_harness.hpp"
#include "core/card_backup.hpp"
#include "core/events.hpp"
#include "midi_test_support.hpp"
#include "sample_card.hpp"
#include "temp_card.hpp"
#include "tree/card_backup_command.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Every entry under a folder, as "Songs/" or "Songs/a.srq=<bytes>", names as UTF-8 texts.
std::vector<std::string> snapshot(const fs::path& folder) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Paths are taken relative to the folder, with forward slashes, so that snapshots of a
        // card and of its copy elsewhere can be compared directly.
        const std::string relative =
            core::textFromPath(entry.path().lexically_relative(folder).generic_u8string());
        if (entry.is_directory()) {
            // The slash gives folders a line of their own, so a copy that lost an empty folder
            // would differ.
            lines.push_back(relative + "/");
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            lines.push_back(relative + "=" + std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    // The order in which a directory is read is not specified and may differ between the card and
    // its copy.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Looks at the top level only, hidden names included, so a working folder left behind by a backup
// would be found.
std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path());
    }
    return found;
}

TEST(BackupNameTest, NamedByTheLocalMinuteAndANumberWhenTaken) {
    std::tm time{};
    // tm_year counts from 1900 and tm_mon from 0, so month 11 is December. Day, hour and minute
    // have one digit here to show the padding: 8, 4 and 5 become 08 and 0405.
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
    // The plain name is taken by the folder and the one with 2 by the file, so 3 is the first free
    // number. The first copy carries no number, which is why counting starts at 2.
    EXPECT_EQ(core::freeBackupPath(place.root(), name).text(), place.root() + "/" + name + " 3");
}

TEST(BackupNameTest, InsideTheCardIsTheCardItselfOrBelowIt) {
    TempCard card;
    card.folder("syx/Songs");
    card.folder("syx2");
    const std::string root = card.path("syx");
    EXPECT_TRUE(core::isInsideFolder(root, root));
    EXPECT_TRUE(core::isInsideFolder(card.path("syx/Songs"), root));
    // The path is resolved before it is compared: Songs/../Songs is Songs again, which lies below
    // the card.
    EXPECT_TRUE(core::isInsideFolder(card.path("syx/Songs/../Songs"), root));
    EXPECT_FALSE(core::isInsideFolder(card.path("syx2"), root)) << "a name that only begins so";
    // The folder that holds the card is not inside it, so a backup may be put right beside the
    // card.
    EXPECT_FALSE(core::isInsideFolder(card.root(), root));
}

// A card with nested folders, an empty folder, an empty file, a hidden file and names beyond
// ASCII (one beyond 16 bits).
void makeOddCard(const TempCard& card) {
    // Six files of 3, 5, 3, 4, 3 and 0 bytes, 18 in all. Tests below expect these totals in their
    // texts, so a file added or changed here changes them too.
    card.file("syx/a.srq", {0x90, 60, 100});
    card.file("syx/Songs/Live/deep.srq", {0xC0, 5, 0xB0, 7, 90});
    card.file("syx/Kl\xC3\xA4nge \xE2\x99\xAA/\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9.srq",
              {0x80, 60, 0});
    card.file("syx/\xC5\x92uvre \xF0\x9F\x8E\xB9.syx", {0xF0, 0x43, 0x10, 0xF7});
    card.file("syx/.hidden", {1, 2, 3});
    card.file("syx/empty.srq");
    card.folder("syx/Empty");
}

class BackUpCardTest : public testing::Test, protected CommandHarness {
protected:
    // The destination, a temporary folder apart from the card. The suffix tells the two apart.
    TempCard outside{"_outside"};

    // The one backup folder made beside the card.
    fs::path made() const {
        const auto entries = entriesOf(outside.root());
        // EXPECT, because ASSERT cannot be used in a function that returns a value. With no entry
        // an empty path is returned, as front() needs at least one.
        EXPECT_EQ(entries.size(), 1U);
        return entries.empty() ? fs::path() : entries.front();
    }
};

TEST_F(BackUpCardTest, EveryFileAndFolderIsCopiedByteForByteAndTheCardIsOnlyRead) {
    makeOddCard(card);
    const auto before = snapshot(card.path("syx"));
    popups.answers = {outside.root()};
    // The root is the syx folder within the temporary card, so the backup covers what lies below
    // it and not the whole temporary folder.
    start(card.path("syx"));
    press(core::events::BACK_UP_CARD);

    const fs::path copy = made();
    EXPECT_TRUE(core::textFromPath(copy.filename()).starts_with("syx backup "));
    EXPECT_EQ(snapshot(copy), before);
    EXPECT_EQ(snapshot(card.path("syx")), before) << "the card itself is only read";
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"chooser", "Folder to put the backup of the card in"}}));
    EXPECT_EQ(popups.waits, std::vector<std::string>{"Backing up the card..."});
    // The name holds the minute of the backup, so it is read from the folder made and not worked
    // out again, which could fall in the next minute.
    EXPECT_EQ(console.str(), "Back up card " + card.path("syx") + " " + outside.root() + "/" +
                                 core::textFromPath(copy.filename()) +
                                 "\nBacked up: 6 files, 18 bytes\n");
}

TEST_F(BackUpCardTest, TheSampleCardIsCopiedWhole) {
    popups.answers = {outside.root()};
    start(sampleCard());
    press(core::events::BACK_UP_CARD);
    EXPECT_EQ(snapshot(made()), snapshot(sampleCard()));
    // Only the start of the summary is checked, so the sample card can change without changing
    // this test; the snapshots compare its contents.
    EXPECT_TRUE(console.str().find("\nBacked up: ") != std::string::npos) << console.str();
}

TEST_F(BackUpCardTest, ADestinationInsideTheCardOrNoFolderIsRefused) {
    makeOddCard(card);
    const auto before = snapshot(card.root());
    // One answer for each press: a folder inside the card, a file where a folder is needed, and a
    // cancelled chooser. The first two get a message, the third ends without one, and none writes
    // to the console.
    popups.answers = {card.path("syx/Songs"), card.path("syx/a.srq"), std::nullopt};
    start(card.path("syx"));
    press(core::events::BACK_UP_CARD);
    press(core::events::BACK_UP_CARD);
    press(core::events::BACK_UP_CARD);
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

TEST_F(BackUpCardTest, FilesTheCardCannotGiveAreListedAndTheRestIsKeptAsIncomplete) {
    makeOddCard(card);
    // Taken before the oversized files are added, so it lists exactly what the incomplete copy
    // should hold.
    const auto before = snapshot(card.path("syx"));
    // Larger than the editor reads, and sparse: refused before a byte is read.
    for (std::size_t i = 0; i < tree::BACKUP_POPUP_MISSING_LINES + 2; ++i) {
        const std::string huge = card.file("syx/Songs/huge " + std::to_string(i) + ".srq");
        fs::resize_file(core::pathFromText(huge), core::MAX_FILE_BYTES + 1);
    }
    popups.answers = {outside.root()};
    start(card.path("syx"));
    press(core::events::BACK_UP_CARD);

    const fs::path copy = made();
    const std::string name = core::textFromPath(copy.filename());
    // ASSERT, because the suffix is cut off by its length below, which needs a name that ends with
    // it.
    ASSERT_TRUE(name.starts_with("syx backup ") && name.ends_with(" (incomplete)")) << name;
    EXPECT_EQ(snapshot(copy), before) << "every other file, byte for byte";

    // The console lists every file missing, in the order the card gave them.
    std::istringstream lines(console.str());
    std::string line;
    std::getline(lines, line);
    // The command line is written before the outcome is known, so it names the folder without the
    // suffix; the summary names it with the suffix.
    EXPECT_EQ(line, "Back up card " + card.path("syx") + " " + outside.root() + "/" +
                        name.substr(0, name.size() - std::string(" (incomplete)").size()));
    const std::string summary = "Incomplete backup in " + outside.root() + "/" + name +
                                ": 6 files, 18 bytes copied, 12 missing";
    std::getline(lines, line);
    EXPECT_EQ(line, summary);
    std::vector<std::string> missing;
    while (std::getline(lines, line)) {
        missing.push_back(line);
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        expected.push_back("Missing: Larger than 256 MiB: " +
                           card.path("syx/Songs/huge " + std::to_string(i) + ".srq"));
    }
    // The order in which the card gives the files is not fixed, so the lines are compared as a
    // set, whichever of the twelve comes first.
    EXPECT_TRUE(
        std::is_permutation(missing.begin(), missing.end(), expected.begin(), expected.end()))
        << console.str();

    // The popup repeats the summary and then the first missing files in the console's own order,
    // without the word before each, and ends with the number left out.
    std::string popup = summary;
    for (std::size_t i = 0; i < tree::BACKUP_POPUP_MISSING_LINES && i < missing.size(); ++i) {
        popup += "\n" + missing[i].substr(std::string("Missing: ").size());
    }
    popup += "\nand 2 more: the console lists them all";
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{{"chooser", "Folder to put the backup of the card in"},
                                      {"message", popup}}));
}

// A step that fails, or a stop, on the third file: nothing of the copy is left.
class BackupStoppedTest : public testing::TestWithParam<bool> {};

// The parameter chooses the ending: true makes the third copy fail, false asks for a stop during
// it.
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
                // The error names the copy and not the card's file, so it counts as a failure of
                // the destination and ends the whole backup.
                return core::FileResult(core::FileError{failed_at, "Input/output error", {}});
            }
            stop.request_stop();
        }
        // The third file is still copied after the stop request, so the backup itself has to
        // notice the request and clear away three finished files.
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
    // Hidden entries count too, so a working folder under another name would fail this.
    EXPECT_TRUE(entriesOf(outside.root()).empty()) << "the partial copy is removed";
    EXPECT_EQ(snapshot(card.path("syx")), before);
}

INSTANTIATE_TEST_SUITE_P(Steps, BackupStoppedTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& step) {
                             // A bool has no name field for caseName to read, so the two names are
                             // given here.
                             return step.param ? "failed_copy" : "cancelled";
                         });

// The third file fails, on the card's side or on the destination's: the card's failure and the
// destination's refusal of one name leave that file out of a copy kept as incomplete, under a
// name never over anything; a destination that fails every file alike, or Cancel, leaves nothing.
struct FailedFile {
    const char* name;
    bool on_card; // the failure names the card's file, else its copy
    std::errc error;
    bool kept;
    bool cancel_after = false; // Cancel comes on the next file
};

// The first two failures concern one file, so the backup goes on without it. A full destination
// would fail the files after it as well, so the backup ends there. In the last case the skipped
// file alone would leave an incomplete copy, but the cancel that follows means nothing is kept.
const FailedFile FAILED_FILES[] = {
    {"unreadable_card_file", true, std::errc::io_error, true},
    {"name_the_destination_refuses", false, std::errc::file_exists, true},
    {"destination_full", false, std::errc::no_space_on_device, false},
    {"cancelled_after_a_skipped_file", true, std::errc::io_error, false, true},
};

class BackupFailedFileTest : public testing::TestWithParam<FailedFile> {};

TEST_P(BackupFailedFileTest, IsLeftOutOrEndsTheBackup) {
    const FailedFile& step = GetParam();
    TempCard card;
    TempCard outside{"_outside"};
    makeOddCard(card);
    const auto before = snapshot(card.path("syx"));
    // An earlier incomplete backup holds the first name, so the new one must become number 2 and
    // leave this file as it is.
    outside.file("syx backup (incomplete)/earlier.srq", {1}); // the name is taken
    const std::string copy = outside.root() + "/syx backup";
    std::stop_source stop;
    int files = 0;
    std::string failed; // the card's file, as the snapshot names it
    core::FileError error;
    const core::BackupFileCopy copy_file = [&](std::string_view file,
                                               std::string_view to) -> core::FileResult {
        ++files;
        if (files == 3) {
            // Written the way snapshot writes it, relative to the card and with forward slashes,
            // so that its line can be found in the list taken before.
            failed =
                core::textFromPath(core::pathFromText(file)
                                       .lexically_relative(core::pathFromText(card.path("syx")))
                                       .generic_u8string());
            error = core::fileError(step.on_card ? file : to, std::make_error_code(step.error));
            return error;
        }
        if (files == 4 && step.cancel_after) {
            // Comes one file after the failure, so a file has already been skipped when the stop
            // is noticed.
            stop.request_stop();
        }
        return core::copyAndCompare(file, to);
    };
    core::BackupProgress progress;
    const auto result =
        core::backUpFolder(card.path("syx"), copy, progress, stop.get_token(), copy_file);
    EXPECT_TRUE(progress.over);
    EXPECT_EQ(snapshot(card.path("syx")), before);
    EXPECT_EQ(outside.bytes("syx backup (incomplete)/earlier.srq"), std::vector<std::uint8_t>{1});
    if (step.kept) {
        EXPECT_FALSE(result.error);
        EXPECT_FALSE(result.stopped);
        const std::string incomplete = outside.root() + "/syx backup (incomplete) 2";
        if (!step.on_card) { // named in the folder as the user finds it, not the one it was made in
            const std::string building = core::textFromPath(
                core::hiddenNameBeside(core::pathFromText(copy), core::TemporaryUse::BackingUp, 0));
            // Swaps the front of the path: the length of the working folder's name is cut off and
            // the final folder put there, while the part below it stays the same.
            error.path = incomplete + error.path.substr(building.size());
        }
        ASSERT_EQ(result.missing.size(), 1U);
        EXPECT_EQ(result.missing.front().text(), error.text());
        // Six files on the card less the one that failed.
        EXPECT_EQ(result.files, 5U);
        EXPECT_EQ(result.folder.text(), incomplete);
        // The earlier folder and the new one; the working folder is gone.
        EXPECT_EQ(entriesOf(outside.root()).size(), 2U);
        auto expected = before;
        // The equals sign ends the name, so a longer name that begins the same is not removed with
        // it. The size check below shows that exactly one line went.
        std::erase_if(expected,
                      [&](const std::string& line) { return line.starts_with(failed + "="); });
        EXPECT_EQ(expected.size(), before.size() - 1) << failed;
        EXPECT_EQ(snapshot(core::pathFromText(incomplete)), expected);
        return;
    }
    // With no copy kept there is no list of missing files either, even where one was skipped
    // before the cancel.
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(result.stopped, step.cancel_after);
    if (step.cancel_after) {
        EXPECT_FALSE(result.error);
    } else {
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->text(), error.text());
    }
    // Only the earlier backup is left, so clearing up removed the new copy and nothing else.
    EXPECT_EQ(entriesOf(outside.root()),
              std::vector<fs::path>{core::pathFromText(outside.path("syx backup (incomplete)"))})
        << "the partial copy is removed";
}

INSTANTIATE_TEST_SUITE_P(Steps, BackupFailedFileTest, testing::ValuesIn(FAILED_FILES),
                         caseName<FailedFile>);

TEST(BackupTest, EachCopyIsNewAndNeverOverAFile) {
    TempCard card;
    card.file("a.srq", {0x90, 60, 100});
    card.file("b.srq", {0xC0, 5});
    // The target exists, so an error must come back and its two bytes must stay. With a free name
    // the same source is copied, and an empty result means success.
    const auto error = core::copyAndCompare(card.path("a.srq"), card.path("b.srq"));
    ASSERT_TRUE(error);
    EXPECT_EQ(card.bytes("b.srq"), (std::vector<std::uint8_t>{0xC0, 5}));
    EXPECT_FALSE(core::copyAndCompare(card.path("a.srq"), card.path("c.srq")));
    EXPECT_EQ(card.bytes("c.srq"), (std::vector<std::uint8_t>{0x90, 60, 100}));
}

} // namespace
