/*
 * Drives Find in Card and Transform Files through the command harness over a small temporary card,
 * and checks the files on disk, the list's rows, the popups and the console lines. A test queues
 * the popups' answers first, then presses the event, because the handler takes them while it runs.
 * Expected rows are worked out from the bytes the fixture wrote, or read back from disk, rather
 * than from what the handler reports. The tests share the harness's state, popups and console, so
 * one that counts popups after earlier steps calls forget() before the press it is about.
 */
#include "command_harness.hpp"
#include "core/card_search.hpp"
#include "core/events.hpp"
#include "midi/reader.hpp"
#include "midi/transform.hpp"
#include "midi/writer.hpp"
#include "temp_card.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace events = core::events;
namespace fs = std::filesystem;

// Reads in binary so that no byte is translated on the way. A file that cannot be opened gives an
// empty vector, which shows up as a mismatch with the expected bytes.
std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Both ends of the range are the same number, so programChange(33) finds program 33 and no other.
core::CardQuery programChange(int program) {
    core::CardQuery query;
    query.kind = core::RowKind::ProgramChange;
    query.number = core::ValueRange{program, program};
    return query;
}

// Two songs in a folder, one deeper, and one beside the folder: programs 33 in two of them.
class WholeCardTest : public testing::Test, protected CommandHarness {
protected:
    // The low half of a status byte is the channel as the transforms count it: 0xC1, 0x91 and 0xB1
    // are on channel 1, 0xC2 and 0x92 on channel 2. So verse has three rows and chorus two, all on
    // channel 1. Deep has three rows, and its first, the clock byte 0xF8, has no channel. The row
    // counts and row numbers expected below follow from these bytes, so a change here changes them
    // too.
    const std::vector<std::uint8_t> verse{0xC1, 33, 0x91, 60, 100, 0x81, 60, 0};
    const std::vector<std::uint8_t> chorus{0x91, 62, 90, 0xB1, 7, 100};
    const std::vector<std::uint8_t> deep{0xF8, 0xC2, 33, 0x92, 64, 80};
    const std::vector<std::uint8_t> other{0x91, 48, 70};

    void SetUp() override {
        card.file("syx/Songs/verse.srq", verse);
        card.file("syx/Songs/chorus.srq", chorus);
        card.file("syx/Songs/Live/deep.srq", deep);
        card.file("syx/other.srq", other);
        // A folder below the temporary folder's top, as a card's syx folder is below its
        // volume's: a backup may go beside it.
        start(card.path("syx"));
    }

    std::vector<std::uint8_t> bytesAt(const std::string& relative) const {
        return bytesOf(key(relative).text());
    }
    // The file's rows as the list shows them once the tree's event read it.
    midi::RowList rowsOf(const std::string& relative) const {
        return midi::parseMidiData(bytesAt(relative));
    }

    // Edits the list of the selected file: its first row deleted.
    void leaveUnsavedChanges() {
        // Deleting a row asks first, and this answer is used up by that question. A file with at
        // least one row must be selected before the call. The ASSERT only leaves this helper, so
        // the calling test goes on even when it fails.
        popups.answers.emplace_back("Yes");
        press(events::DELETE_ROW, {0});
        ASSERT_FALSE(core::unsavedChangesText(state).empty());
    }
};

TEST_F(WholeCardTest, FindSearchesTheSelectedFolderAndOpensTheHitAtItsRow) {
    select("Songs");
    // The pair is the query and the index of the hit to open, counted from 0, so 1 opens the
    // second hit.
    popups.card_finds.emplace_back(std::pair{programChange(33), std::size_t{1}});
    press(events::FIND_IN_CARD);

    ASSERT_EQ(popups.card_find_requests.size(), 1U);
    const core::FindInCardRequest& request = popups.card_find_requests.front();
    EXPECT_EQ(request.folder, key("Songs"));
    EXPECT_EQ(request.root, key(""));
    // Sorted in a copy, since the order of the request's files is left to the tree. The expected
    // list is in sorted order, where the capital L of Live comes before the small c of chorus.
    std::vector<core::TreeKey> files = request.files;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector{key("Songs/Live/deep.srq"), key("Songs/chorus.srq"),
                                  key("Songs/verse.srq")}))
        << "every command file under the folder, and none beside it";

    // The second hit is in whichever of the two files the tree lists second.
    std::vector<core::CardHit> hits;
    core::CardProgress progress;
    // Repeats the search over the request's own order, not the sorted copy, because that order
    // decides which hit is the second. Verse and deep each hold program 33 once, which makes two
    // hits.
    core::searchFiles(request.files, programChange(33),
                      [&](core::CardHit hit) { hits.push_back(hit); }, progress, {});
    ASSERT_EQ(hits.size(), 2U);
    EXPECT_EQ(state.selected_path, hits[1].file);
    EXPECT_EQ(state.rows_file_path, hits[1].file);
    EXPECT_EQ(state.listbox_data, midi::parseMidiData(bytesOf(hits[1].file.text())));
    EXPECT_EQ(views.selected_row, hits[1].row);
    EXPECT_EQ(state.card_query, programChange(33)) << "the next search starts from it";

    // The next one opens with that query.
    popups.card_finds.emplace_back(std::nullopt);
    press(events::FIND_IN_CARD);
    EXPECT_EQ(popups.card_find_requests.back().proposed, programChange(33));
}

TEST_F(WholeCardTest, FindLooksUnderTheSelectedFilesFolderOrTheWholeCard) {
    select("Songs/Live/deep.srq");
    // An empty answer stands for a dialog closed without opening a hit; the request is recorded
    // all the same, so its folder and files can be checked.
    popups.card_finds.emplace_back(std::nullopt);
    press(events::FIND_IN_CARD);
    EXPECT_EQ(popups.card_find_requests.back().folder, key("Songs/Live"));
    EXPECT_EQ(popups.card_find_requests.back().files, std::vector{key("Songs/Live/deep.srq")});

    deselect();
    popups.card_finds.emplace_back(std::nullopt);
    press(events::FIND_IN_CARD);
    EXPECT_EQ(popups.card_find_requests.back().folder, key(""));
    EXPECT_EQ(popups.card_find_requests.back().files.size(), 4U);
    // The rows of deep.srq stay in the list although nothing is selected in the tree any more.
    EXPECT_EQ(state.rows_file_path, key("Songs/Live/deep.srq")) << "a closed dialog opens nothing";
}

TEST_F(WholeCardTest, FindInTheFileAlreadySelectedReadsItAgainAtTheRow) {
    select("Songs/Live/deep.srq");
    // Cleared so that the row checked below can only have been set by the find, not left over from
    // selecting the file.
    views.selected_row.reset();
    popups.card_finds.emplace_back(std::pair{programChange(33), std::size_t{0}});
    press(events::FIND_IN_CARD);
    EXPECT_EQ(state.selected_path, key("Songs/Live/deep.srq"));
    // The view counts rows from 0 and the message from 1: the clock byte is index 0, so the
    // program change is index 1, shown as row 2.
    EXPECT_EQ(views.selected_row, 1U) << "the clock marker is row 1, the program row 2";
}

TEST_F(WholeCardTest, FindAsksBeforeUnsavedRowsGoAndNoChangesNothing) {
    select("Songs/chorus.srq");
    leaveUnsavedChanges();
    const midi::RowList edited = state.listbox_data;
    // Drops the popups recorded while the row was deleted, so that the two counted below are the
    // find dialog and the question about unsaved changes.
    forget();

    popups.card_finds.emplace_back(std::pair{programChange(33), std::size_t{0}});
    popups.answers.emplace_back(""); // no
    press(events::FIND_IN_CARD);
    ASSERT_EQ(popups.calls.size(), 2U);
    EXPECT_EQ(popups.calls[1].kind, "yes/no");
    EXPECT_NE(popups.calls[1].text.find("lose the unsaved changes of chorus.srq"),
              std::string::npos)
        << popups.calls[1].text;
    EXPECT_EQ(state.selected_path, key("Songs/chorus.srq"));
    EXPECT_EQ(state.listbox_data, edited);
    EXPECT_FALSE(core::unsavedChangesText(state).empty());

    // Chorus has no program change, so hit 0 is in another file whatever the tree's order, and
    // opening it must replace the edited rows.
    popups.card_finds.emplace_back(std::pair{programChange(33), std::size_t{0}});
    popups.answers.emplace_back("Yes");
    press(events::FIND_IN_CARD);
    EXPECT_NE(state.selected_path, key("Songs/chorus.srq"));
    EXPECT_EQ(state.listbox_data, midi::parseMidiData(bytesOf(state.selected_path.text())));
    EXPECT_TRUE(core::unsavedChangesText(state).empty());
}

// What Transform Files must make of a file: the reader's rows of its bytes, transformed.
midi::RowList transformed(const std::vector<std::uint8_t>& bytes,
                          const midi::RowTransform& transform) {
    // Only the run that transformRows returns is replaced: n rows at offset o overwrite rows o to
    // o + n - 1, and the rows around them stay as read. If the transform is refused, the outcome
    // holds no run and std::get throws, which fails the test.
    midi::RowList rows = midi::parseMidiData(bytes);
    auto outcome = midi::transformRows(rows, transform);
    const auto& run = std::get<midi::TransformedRun>(outcome);
    std::copy(run.rows.begin(), run.rows.end(), rows.begin() + static_cast<long>(run.offset));
    return rows;
}

// Without a backup the handler asks for no destination folder, so tests that leave back_up_first
// at false queue only the answer to the preview.
core::TransformFilesChoice channelMove(int from, int to, bool back_up_first = false) {
    core::TransformFilesChoice choice;
    choice.transform.channel = midi::ChannelMove{from, to};
    choice.back_up_first = back_up_first;
    return choice;
}

TEST_F(WholeCardTest, TransformFilesChangesEveryCommandFileUnderTheFolderAfterAPreview) {
    select("Songs");
    const auto choice = channelMove(1, 2);
    popups.file_transforms.emplace_back(choice);
    popups.answers.emplace_back("Yes");
    press(events::TRANSFORM_FILES);

    ASSERT_EQ(popups.calls.size(), 2U);
    EXPECT_EQ(popups.calls[1].kind, "yes/no");
    // Three rows of verse and two of chorus make 5. Deep lies under the folder too but is on
    // channel 2, so it is counted neither here nor in the console line.
    EXPECT_TRUE(popups.calls[1].text.starts_with("2 files, 5 rows will change"))
        << popups.calls[1].text;
    EXPECT_TRUE(popups.calls[1].text.ends_with("\nChange them?")) << popups.calls[1].text;
    EXPECT_EQ(popups.waits, (std::vector<std::string>{"Reading the command files...",
                                                      "Transforming the command files..."}));

    EXPECT_EQ(rowsOf("Songs/verse.srq"), transformed(verse, choice.transform));
    EXPECT_EQ(rowsOf("Songs/chorus.srq"), transformed(chorus, choice.transform));
    EXPECT_EQ(bytesAt("Songs/Live/deep.srq"), deep) << "nothing on channel 1 there";
    EXPECT_EQ(bytesAt("other.srq"), other) << "beside the folder";
    const std::string lines = console.str();
    EXPECT_NE(lines.find("Transform files " + key("Songs") + ": 2 files, 5 rows changed\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Changed " + key("Songs/verse.srq") + ": 3 rows\n"), std::string::npos);
    EXPECT_NE(lines.find("Changed " + key("Songs/chorus.srq") + ": 2 rows\n"), std::string::npos);
    EXPECT_EQ(state.file_transform, choice) << "the next one starts from it";
}

TEST_F(WholeCardTest, TransformFilesWritesNothingOnNoOrANoteOutOfRange) {
    select("Songs");
    popups.file_transforms.emplace_back(channelMove(1, 2));
    popups.answers.emplace_back(""); // no
    press(events::TRANSFORM_FILES);
    EXPECT_EQ(bytesAt("Songs/verse.srq"), verse);

    forget();
    core::TransformFilesChoice up;
    // The highest note is 127. Verse would reach 60 + 64 = 124 and chorus 62 + 64 = 126, which
    // both fit, while deep would reach 128. That verse and chorus keep their bytes shows that one
    // bad note stops the whole run before the first write.
    up.transform.transpose = 64; // 64 + 64 is out of range, in deep.srq only
    up.back_up_first = false;
    popups.file_transforms.emplace_back(up);
    press(events::TRANSFORM_FILES);
    ASSERT_EQ(popups.calls.size(), 2U);
    EXPECT_EQ(popups.calls[1].kind, "message");
    // Row 3 counts from 1: the clock, the program change, then the note.
    EXPECT_NE(popups.calls[1].text.find("deep.srq row 3"), std::string::npos)
        << popups.calls[1].text;
    EXPECT_EQ(bytesAt("Songs/verse.srq"), verse);
    EXPECT_EQ(bytesAt("Songs/chorus.srq"), chorus);
}

TEST_F(WholeCardTest, TransformFilesBacksUpFirstAndWithoutACompleteBackupChangesNothing) {
    TempCard outside{"_outside"};
    select("Songs");
    popups.file_transforms.emplace_back(channelMove(1, 2, true));
    // The answers are taken in the order of the questions: first the preview, then the backup's
    // destination folder.
    popups.answers.emplace_back("Yes");
    popups.answers.emplace_back(outside.path("nowhere")); // no such folder
    press(events::TRANSFORM_FILES);
    EXPECT_EQ(popups.calls.back().text, "You must provide an existing destination folder");
    EXPECT_EQ(bytesAt("Songs/verse.srq"), verse);
    EXPECT_NE(console.str().find("Transform files: nothing was changed without a complete backup"),
              std::string::npos);

    // The same move can be asked for again because the first run left verse and chorus on channel
    // 1.
    popups.file_transforms.emplace_back(channelMove(1, 2, true));
    popups.answers.emplace_back("Yes");
    popups.answers.emplace_back(outside.root());
    press(events::TRANSFORM_FILES);
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(outside.root())) {
        backups.push_back(entry.path());
    }
    // A single entry also shows that the refused destination, nowhere, was not created by the
    // first run.
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_EQ(bytesOf(core::textFromPath(backups[0] / "Songs" / "verse.srq")), verse)
        << "the backup holds the files as they were";
    EXPECT_EQ(rowsOf("Songs/verse.srq"), transformed(verse, channelMove(1, 2).transform));
}

TEST_F(WholeCardTest, TransformFilesLeavesOutTheFileWithUnsavedRowsAndReadsTheListsFileAgain) {
    select("Songs/chorus.srq");
    leaveUnsavedChanges();
    const midi::RowList edited = state.listbox_data;
    forget();
    const auto choice = channelMove(1, 2);
    popups.file_transforms.emplace_back(choice);
    popups.answers.emplace_back("Yes");
    press(events::TRANSFORM_FILES); // the selected file's folder: Songs
    EXPECT_NE(popups.calls[1].text.find("Left out, its rows in the list unsaved: Songs/chorus.srq"),
              std::string::npos)
        << popups.calls[1].text;
    EXPECT_EQ(bytesAt("Songs/chorus.srq"), chorus);
    EXPECT_EQ(state.listbox_data, edited);
    EXPECT_EQ(rowsOf("Songs/verse.srq"), transformed(verse, choice.transform));

    // Saved, the list's file changes with the others and its rows are read again.
    press(events::SAVE_FILE);
    // Verse went to channel 2 in the first run and deep was there from the start, so chorus is now
    // the only file under Songs with rows on channel 1.
    popups.file_transforms.emplace_back(channelMove(1, 3));
    popups.answers.emplace_back("Yes");
    press(events::TRANSFORM_FILES);
    EXPECT_EQ(state.listbox_data, rowsOf("Songs/chorus.srq"));
    // The edited rows are encoded back to bytes because transformed() starts from a file's bytes.
    // What is left of chorus after the deletion, 0xB1 7 100, becomes 0xB3 7 100.
    EXPECT_EQ(state.listbox_data,
              transformed(midi::encodeRows(edited), channelMove(1, 3).transform));
    EXPECT_TRUE(core::unsavedChangesText(state).empty());
}

// A write that fails ends the run: the files before it stay changed, the rest as they were, and
// the popup names both. The third file's folder holds every hidden name the durable writer would
// try, as interrupted saves might have left them, so that its save fails there and then.
TEST_F(WholeCardTest, AFailedWriteEndsTheRunAndThePopupNamesWhatChangedAndWhatDidNot) {
    for (const char* folder : {"Set/1", "Set/2", "Set/3", "Set/4"}) {
        card.file("syx/" + std::string(folder) + "/song.srq", verse);
    }
    // The harness opened the card in SetUp, before these folders existed, so it is started again
    // to have them in the tree.
    start(card.path("syx"));
    const std::vector<core::TreeKey> files = core::commandFilesUnder(state.treedata, key("Set"));
    ASSERT_EQ(files.size(), 4U);
    // The blocked folder is taken from the third file in the tree's order rather than assumed to
    // be Set/3, since the checks below rely on two files coming before it and one after.
    const fs::path blocked = core::pathFromText(files[2]).parent_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The unnamed stream creates an empty file and closes it at once; its existence is enough
        // to take the name.
        std::ofstream(
            core::hiddenNameBeside(blocked / "song.srq", core::TemporaryUse::Saving, attempt));
    }
    select("Set");
    const auto choice = channelMove(1, 2);
    popups.file_transforms.emplace_back(choice);
    popups.answers.emplace_back("Yes");
    press(events::TRANSFORM_FILES);

    const midi::RowList changed = transformed(verse, choice.transform);
    EXPECT_EQ(midi::parseMidiData(bytesOf(files[0].text())), changed);
    EXPECT_EQ(midi::parseMidiData(bytesOf(files[1].text())), changed);
    EXPECT_EQ(bytesOf(files[2].text()), verse);
    EXPECT_EQ(bytesOf(files[3].text()), verse);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(blocked)) {
        ++entries;
    }
    // The 1000 names taken above and song.srq itself.
    EXPECT_EQ(entries, 1001U) << "nothing of the failed save is left beside it";

    ASSERT_EQ(popups.calls.back().kind, "message");
    const std::string& popup = popups.calls.back().text;
    const auto below = [&](const core::TreeKey& file) { return core::pathBelow(key(""), file); };
    EXPECT_NE(popup.find(files[2].text()), std::string::npos) << popup;
    // The file whose write failed is named by its full path earlier in the text and belongs to
    // neither list, so only the fourth counts as left as it was. The lists name files by their
    // path below the card's root.
    EXPECT_TRUE(popup.ends_with("\n2 files changed:\n" + below(files[0]) + "\n" + below(files[1]) +
                                "\n1 file left as it was:\n" + below(files[3])))
        << popup;
    // Only the files written count: two files of three rows each make 6.
    EXPECT_NE(console.str().find("Transform files " + key("Set") + ": 2 files, 6 rows changed\n"),
              std::string::npos)
        << console.str();
}

} // namespace
