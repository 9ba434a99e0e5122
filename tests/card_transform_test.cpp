/*
 * Exercises changing MIDI files across a card in two steps: planFileTransform works out which
 * files and how many rows would change, and transformFiles then writes the planned files one after
 * another. Most tests build the same small card in a TempCard, plan over its file keys, run or
 * refuse the plan, and compare the bytes on disk with those read beforehand. Expected results come
 * from midi::transformRows applied to each file's parsed rows, so both routes must agree. Writers
 * passed into the run note paths, request a stop or fail at a chosen file. The last tests check
 * only the texts for previews and refusals, with plans built in memory.
 */
#include "core/card_transform.hpp"
#include "core/durable_files.hpp"
#include "midi/reader.hpp"
#include "midi_test_support.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using midi::ChannelMove;
using midi::RowTransform;

// A small card: notes at the top, a dump and running status, a song position with its data
// bytes deep down, pitch bend beside poly aftertouch, and a controller on channel 3 that none of
// the transforms below change. Listed in this order.
const std::vector<std::pair<std::string, Bytes>> CARD = {
    {"a.srq", {0x90, 60, 100, 0x80, 60, 64}},
    {"Songs/b.srq", {0xF0, 0x43, 0x10, 0x4C, 0xF7, 0x90, 62, 100, 64, 90, 0xF8, 0xB0, 7, 100}},
    {"Songs/Deep/c.srq", {0x91, 50, 30, 0xF2, 1, 2, 0xC1, 5}},
    {"Songs/d.srq", {0xE0, 0, 64, 0xA0, 70, 20}},
    {"Songs/same.srq", {0xB2, 7, 100}},
};

// Has to run before cardFiles' keys are planned or contents reads the files back.
void makeCard(const TempCard& card) {
    for (const auto& [name, bytes] : CARD) {
        card.file(name, bytes);
    }
}

// The keys follow the order of CARD, and tests that index planned.files rely on it: 0 is a.srq, 1
// is b.srq, 2 is c.srq and 3 is d.srq when every channel moves to 3.
std::vector<core::TreeKey> cardFiles(const TempCard& card) {
    std::vector<core::TreeKey> files;
    for (const auto& [name, bytes] : CARD) {
        files.push_back(card.key(name));
    }
    return files;
}

// Reads back only the names in CARD, so a file added beside them, such as a leftover temporary
// one, does not show up in a comparison of two such maps.
std::map<std::string, Bytes> contents(const TempCard& card) {
    std::map<std::string, Bytes> all;
    for (const auto& [name, bytes] : CARD) {
        all[name] = card.bytes(name);
    }
    return all;
}

// What Transform Rows makes of the rows read from bytes, and how many of them change.
std::pair<midi::RowList, std::size_t> referenceRows(const Bytes& bytes,
                                                    const RowTransform& transform) {
    midi::RowList rows = midi::parseMidiData(bytes);
    // std::get throws if the transform was refused, so this helper is only for transforms that
    // keep each note of the card in range.
    const auto run = std::get<midi::TransformedRun>(midi::transformRows(rows, transform));
    // The run covers just a stretch of the rows, beginning at offset; laying it over the parsed
    // rows leaves those outside it as they were read.
    std::copy(run.rows.begin(), run.rows.end(),
              rows.begin() + static_cast<std::ptrdiff_t>(run.offset));
    return {rows, run.changed};
}

// The durable writer, each path it is handed noted.
core::FileReplace notingReplace(std::vector<std::string>& written) {
    // The vector is captured by reference and must outlive the returned function. The path is
    // noted before the write, so a failed write would be listed too.
    return [&written](std::string_view path, std::span<const std::uint8_t> bytes) {
        written.emplace_back(path);
        return core::replaceFile(path, bytes);
    };
}

core::TransformPlan plan(std::span<const core::TreeKey> files, const RowTransform& transform) {
    core::CardProgress progress;
    // The empty last argument is a stop token without a source, which can never ask for a stop.
    auto made = core::planFileTransform(files, transform, progress, {});
    // An EXPECT rather than an ASSERT, since a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(progress.files_total, files.size());
    return made;
}

struct CardTransformCase {
    std::string name;
    RowTransform transform;
    Bytes b_written; // the dump and the status shared under running status, byte for byte
};

// Channels count from 0 here, so ChannelMove{0, 2} turns status 0x90 into 0x92, and nullopt as the
// source takes any channel. In the last case 62 and 64 drop by 12 to 50 and 52, velocities 100 and
// 90 halve to 50 and 45, and the controller only moves from 0xB0 to 0xB5: its value of 100 is no
// velocity.
const CardTransformCase CARD_TRANSFORM_CASES[] = {
    {"channel_any_to_3",
     {ChannelMove{std::nullopt, 2}, 0, {}},
     {0xF0, 0x43, 0x10, 0x4C, 0xF7, 0x92, 62, 100, 64, 90, 0xF8, 0xB2, 7, 100}},
    {"channel_1_to_3",
     {ChannelMove{0, 2}, 0, {}},
     {0xF0, 0x43, 0x10, 0x4C, 0xF7, 0x92, 62, 100, 64, 90, 0xF8, 0xB2, 7, 100}},
    {"transpose_up_an_octave",
     {std::nullopt, 12, {}},
     {0xF0, 0x43, 0x10, 0x4C, 0xF7, 0x90, 74, 100, 76, 90, 0xF8, 0xB0, 7, 100}},
    {"velocity_set_90",
     {std::nullopt, 0, midi::SetVelocity{90}},
     {0xF0, 0x43, 0x10, 0x4C, 0xF7, 0x90, 62, 90, 64, 90, 0xF8, 0xB0, 7, 100}},
    {"all_three_channel_1_to_6",
     {ChannelMove{0, 5}, -12, midi::ScaleVelocity{50}},
     {0xF0, 0x43, 0x10, 0x4C, 0xF7, 0x95, 50, 50, 52, 45, 0xF8, 0xB5, 7, 100}},
};

class CardTransformTest : public testing::TestWithParam<CardTransformCase> {};

// Expectations are worked out from the rows in memory first, then the plan is checked against
// them, then the run against the plan, and last the bytes on disk.
TEST_P(CardTransformTest, ChangesEveryFileAsTransformRowsWouldAndWritesOnlyThose) {
    const CardTransformCase& given = GetParam();
    TempCard card;
    makeCard(card);
    const auto files = cardFiles(card);
    const auto before = contents(card);

    std::vector<core::FileChange> expected_files;
    std::size_t expected_rows = 0;
    for (const auto& [name, bytes] : CARD) {
        // A count of 0 leaves the file out of the expected plan. Moving channel 1 to 3, for
        // instance, leaves c.srq out, whose channel messages are on channel 2.
        if (const std::size_t changed = referenceRows(bytes, given.transform).second) {
            expected_files.push_back({card.key(name), changed});
            expected_rows += changed;
        }
    }
    const auto planned = plan(files, given.transform);
    EXPECT_EQ(planned.files, expected_files);
    EXPECT_EQ(planned.rows, expected_rows);
    EXPECT_TRUE(planned.skipped.empty());
    EXPECT_FALSE(planned.refusal);
    EXPECT_FALSE(planned.stopped);

    core::CardProgress progress;
    std::vector<std::string> written;
    const auto result =
        core::transformFiles(planned.files, given.transform, progress, {}, notingReplace(written));
    EXPECT_EQ(result.done, expected_files);
    EXPECT_TRUE(result.left_out.empty());
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.not_done.empty());
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(progress.files_done, planned.files.size());
    EXPECT_EQ(progress.files_total, planned.files.size());

    // Compared as a list, so the order of the writes counts as well as which files were written,
    // and a file written twice would fail.
    std::vector<std::string> expected_written;
    for (const auto& change : expected_files) {
        expected_written.push_back(change.file.text());
    }
    EXPECT_EQ(written, expected_written); // same.srq among them never
    for (const auto& [name, bytes] : CARD) {
        SCOPED_TRACE(name);
        const Bytes now = card.bytes(name);
        // Rows are compared through their descriptions, which a file with a different byte layout
        // could also match; the size check below and the exact bytes of b.srq cover the layout.
        EXPECT_EQ(describe(midi::parseMidiData(now)),
                  describe(referenceRows(before.at(name), given.transform).first));
        EXPECT_EQ(now.size(), bytes.size());
    }
    // The second note must still have no status byte of its own: one written out before it would
    // parse to the same rows but lengthen the file.
    EXPECT_EQ(card.bytes("Songs/b.srq"), given.b_written);
    // The song position's data bytes, which the reader skips, stay.
    const Bytes c_written = card.bytes("Songs/Deep/c.srq");
    // The note on 0x91 takes bytes 0 to 2, so the song position and its two data bytes sit at 3 to
    // 5.
    EXPECT_EQ(Bytes(c_written.begin() + 3, c_written.begin() + 6), (Bytes{0xF2, 1, 2}));
    EXPECT_EQ(card.bytes("Songs/same.srq"), before.at("Songs/same.srq"));
}

INSTANTIATE_TEST_SUITE_P(Changes, CardTransformTest, testing::ValuesIn(CARD_TRANSFORM_CASES),
                         caseName<CardTransformCase>);

TEST(CardTransform, NoteOutOfRangeRefusesBeforeAnythingIsWritten) {
    TempCard card;
    makeCard(card);
    const auto files = cardFiles(card);
    const auto before = contents(card);
    // Equal bytes alone would not show that a file was rewritten with the same content, so the
    // write times are kept too.
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const auto& [name, bytes] : CARD) {
        times[name] = std::filesystem::last_write_time(core::pathFromText(card.path(name)));
    }
    // a.srq's 60 goes to 124; b.srq's second note, 64, would go to 128.
    const auto planned = plan(files, {ChannelMove{std::nullopt, 4}, 64, {}});
    // Must be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(planned.refusal);
    // The row counts from 0 and the dump takes none: 62 is row 0 and goes to 126, which fits,
    // while 64 is row 1 and does not. The text below shows it as row 2.
    EXPECT_EQ(*planned.refusal, (core::NoteRefusal{card.key("Songs/b.srq"), 1, 64}));
    EXPECT_EQ(core::refusalText(*planned.refusal, card.rootKey()),
              "The transpose takes the note 64 of Songs/b.srq row 2 out of 0..127: nothing "
              "was changed");
    EXPECT_EQ(contents(card), before);
    for (const auto& [name, bytes] : CARD) {
        EXPECT_EQ(std::filesystem::last_write_time(core::pathFromText(card.path(name))),
                  times[name])
            << name;
    }
}

// Each of three planned files goes stale in its own way between plan and run: one is gone, one no
// longer fits the transpose, and one has nothing left to change. Only d.srq is written.
TEST(CardTransform, FilesChangedSinceThePlanAreLeftOutAndTheRunGoesOn) {
    TempCard card;
    makeCard(card);
    const RowTransform transform{ChannelMove{std::nullopt, 2}, 3, {}};
    const auto planned = plan(cardFiles(card), transform);
    ASSERT_EQ(planned.files.size(), 4U);

    std::filesystem::remove(core::pathFromText(card.path("a.srq")));
    // 126 + 3 is 129, past 127. The clock byte 0xF8 is a row of its own, which makes the note row
    // 2 in the message.
    card.file("Songs/b.srq", {0xF8, 0x90, 126, 1});
    // Already on channel 3 and without a note, so neither the move nor the transpose alters it.
    card.file("Songs/Deep/c.srq", {0xB2, 7, 1});
    core::CardProgress progress;
    const auto result = core::transformFiles(planned.files, transform, progress, {});

    EXPECT_EQ(
        result.left_out,
        (std::vector<core::FileError>{
            core::fileError(card.path("a.srq"),
                            std::make_error_code(std::errc::no_such_file_or_directory)),
            {card.path("Songs/b.srq"),
             "Changed since the preview: the transpose would take note 126 of row 2 out of "
             "0..127",
             {}},
            {card.path("Songs/Deep/c.srq"), "Changed since the preview: no row changes now", {}}}));
    // Both rows of d.srq count: the pitch bend changes channel only, and the poly aftertouch also
    // has its note taken from 70 to 73.
    EXPECT_EQ(result.done, (std::vector<core::FileChange>{{card.key("Songs/d.srq"), 2}}));
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.not_done.empty());
    EXPECT_EQ(card.bytes("Songs/b.srq"), (Bytes{0xF8, 0x90, 126, 1}));
    EXPECT_EQ(card.bytes("Songs/Deep/c.srq"), (Bytes{0xB2, 7, 1}));
    EXPECT_EQ(card.bytes("Songs/d.srq"), (Bytes{0xE2, 0, 64, 0xA2, 73, 20}));
    // Files left out count as done in the progress, so it still reaches the total of four.
    EXPECT_EQ(progress.files_done, 4U);
}

// The card planned for moving every channel to 3, which changes four of its files, and its
// bytes before the run.
class CardTransformRunTest : public testing::Test {
protected:
    void SetUp() override {
        makeCard(card);
        planned = plan(cardFiles(card), transform);
        // A fatal failure in SetUp keeps the test body from running, so the tests can index
        // planned.files from 0 to 3.
        ASSERT_EQ(planned.files.size(), 4U);
        before = contents(card);
    }

    TempCard card;
    const RowTransform transform{ChannelMove{std::nullopt, 2}, 0, {}};
    core::TransformPlan planned;
    std::map<std::string, Bytes> before;
};

// The stop is requested from inside the second write, which must still complete: files 0 and 1 are
// done, and files 2 and 3 are handed back as not done.
TEST_F(CardTransformRunTest, StopEndsTheRunAfterTheFileUnderWay) {
    std::stop_source stop;
    int replaced = 0;
    core::CardProgress progress;
    const auto result =
        core::transformFiles(planned.files, transform, progress, stop.get_token(),
                             [&](std::string_view path, std::span<const std::uint8_t> bytes) {
                                 // Asked for before the replacement is made, so the file under way
                                 // is seen to finish despite a pending stop.
                                 if (++replaced == 2) {
                                     stop.request_stop();
                                 }
                                 return core::replaceFile(path, bytes);
                             });

    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.done, (std::vector<core::FileChange>{planned.files[0], planned.files[1]}));
    EXPECT_EQ(result.not_done,
              (std::vector<core::TreeKey>{planned.files[2].file, planned.files[3].file}));
    EXPECT_FALSE(result.error);
    EXPECT_NE(card.bytes("Songs/b.srq"), before.at("Songs/b.srq"));
    EXPECT_EQ(card.bytes("Songs/Deep/c.srq"), before.at("Songs/Deep/c.srq"));
    EXPECT_EQ(card.bytes("Songs/d.srq"), before.at("Songs/d.srq"));
    EXPECT_EQ(progress.files_done, 2U);

    // A token already stopped before planning starts must yield an empty plan marked as stopped,
    // with no file counted.
    std::stop_source stopped;
    stopped.request_stop();
    core::CardProgress plan_progress;
    const auto none =
        core::planFileTransform(cardFiles(card), transform, plan_progress, stopped.get_token());
    EXPECT_TRUE(none.stopped);
    EXPECT_TRUE(none.files.empty());
    EXPECT_EQ(plan_progress.files_done, 0U);
}

// The third file's write fails where the durable writer puts its hidden file in place.
TEST_F(CardTransformRunTest, AFailedWriteEndsTheRunAndLeavesTheRestAsTheyWere) {
    int replaced = 0;
    core::CardProgress progress;
    const auto result = core::transformFiles(
        planned.files, transform, progress, {},
        [&](std::string_view path, std::span<const std::uint8_t> bytes) {
            if (++replaced != 3) {
                return core::replaceFile(path, bytes);
            }
            // This overload takes the content and the step that works on two paths as callables.
            // That last step reports io_error without touching either path, so the target keeps
            // its old bytes.
            return core::replaceFile(
                path, [bytes](core::ContentSink& sink) { return sink.write(bytes); },
                [](const std::filesystem::path&, const std::filesystem::path&) {
                    return std::make_error_code(std::errc::io_error);
                });
        });

    EXPECT_EQ(result.done, (std::vector<core::FileChange>{planned.files[0], planned.files[1]}));
    EXPECT_EQ(result.error, core::fileError(card.path("Songs/Deep/c.srq"),
                                            std::make_error_code(std::errc::io_error)));
    // The failed file is named in error alone; not_done holds just those the run never reached.
    EXPECT_EQ(result.not_done, (std::vector<core::TreeKey>{card.key("Songs/d.srq")}));
    EXPECT_FALSE(result.stopped);
    EXPECT_NE(card.bytes("a.srq"), before.at("a.srq"));
    EXPECT_NE(card.bytes("Songs/b.srq"), before.at("Songs/b.srq"));
    EXPECT_EQ(card.bytes("Songs/Deep/c.srq"), before.at("Songs/Deep/c.srq"));
    EXPECT_EQ(card.bytes("Songs/d.srq"), before.at("Songs/d.srq"));
    // Walks the card itself, since contents would not see a temporary file left behind by the
    // failed write.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(core::pathFromText(card.root()))) {
        EXPECT_FALSE(core::isHiddenTemporaryName(core::textFromPath(entry.path().filename())))
            << entry.path();
    }
}

// Opening a pipe for reading blocks until something opens it for writing, so a plan that opened
// this one would hang here.
TEST(CardTransform, NamedPipeIsSkippedWithoutBeingOpened) {
    SKIP_ON_WINDOWS(NOT_REGULAR_FILES_ON_WINDOWS);
#ifndef _WIN32
    TempCard card;
    makeCard(card);
    ASSERT_EQ(::mkfifo(card.path("Songs/x.srq").c_str(), 0600), 0);
    auto files = cardFiles(card);
    // Placed second, so that files on both sides of the pipe show that planning goes on past it.
    files.insert(files.begin() + 1, card.key("Songs/x.srq"));

    const auto planned = plan(files, {ChannelMove{std::nullopt, 2}, 0, {}});
    EXPECT_EQ(planned.skipped,
              (std::vector<core::FileError>{{card.path("Songs/x.srq"), "Not a regular file", {}}}));
    EXPECT_EQ(planned.files.size(), 4U);
    // Two rows each from a.srq, c.srq and d.srq and three from b.srq make 9; the pipe adds none.
    EXPECT_EQ(planned.rows, 9U);
#endif
}

// Builds a plan by hand with no files on disk, numbering the songs from 1 and keeping the row
// total in step with the files: 6 files of 2 rows give 12.
core::TransformPlan planOf(std::size_t files, std::size_t rows_each) {
    core::TransformPlan made;
    for (std::size_t at = 1; at <= files; ++at) {
        made.files.push_back(
            {core::TreeKey("/card/syx/Songs/song " + std::to_string(at) + ".srq"), rows_each});
        made.rows += rows_each;
    }
    return made;
}

// Covers singular and plural for files and rows, and the limit of five named files: of six, one is
// left for the closing line, and of nine, four.
TEST(CardTransformTexts, PreviewCountsAndNamesTheFirstFiles) {
    const core::TreeKey root("/card/syx");
    EXPECT_EQ(core::previewText(planOf(1, 1), root),
              "1 file, 1 row will change\nSongs/song 1.srq: 1 row");
    EXPECT_EQ(core::previewText(planOf(2, 3), root),
              "2 files, 6 rows will change\nSongs/song 1.srq: 3 rows\nSongs/song 2.srq: 3 rows");
    EXPECT_EQ(core::previewText(planOf(6, 2), root),
              "6 files, 12 rows will change\nSongs/song 1.srq: 2 rows\nSongs/song 2.srq: 2 "
              "rows\nSongs/song 3.srq: 2 rows\nSongs/song 4.srq: 2 rows\nSongs/song 5.srq: 2 "
              "rows\nand 1 more file");
    // The 27 characters are exactly the length of the expected heading, which leaves the file
    // names out of the comparison.
    EXPECT_EQ(core::previewText(planOf(9, 1), root).substr(0, 27), "9 files, 9 rows will change");
    EXPECT_TRUE(core::previewText(planOf(9, 1), root).ends_with("\nand 4 more files"));
}

// The refusal holds the row counted from 0, so 3 is shown as row 4, and the path is shown relative
// to the root passed in.
TEST(CardTransformTexts, RefusalNamesTheNoteTheFileAndTheRowFromOne) {
    EXPECT_EQ(core::refusalText({core::TreeKey("/card/syx/Songs/verse.srq"), 3, 120},
                                core::TreeKey("/card/syx")),
              "The transpose takes the note 120 of Songs/verse.srq row 4 out of 0..127: nothing "
              "was changed");
}

} // namespace
