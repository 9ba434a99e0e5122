/*
 * Checks the search for MIDI rows in a card's command files: which rows a query picks, which files
 * the tree offers to it, and how it stops. The tests of queries write a small card, take the tree
 * keys of its files, and pass them with a query to core::searchFiles, which hands over hits one by
 * one and returns a summary. The last tests run the same work through core::CardSearch on a thread
 * of its own, so they poll it and read its summary once it is over. Tests share nothing but
 * constant tables; one that needs a card builds its own.
 */
#include "core/card_search.hpp"
#include "core/tree_data.hpp"
#include "midi_test_support.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using core::CardQuery;
using core::RowKind;
using core::ValueRange;

// Rows of every kind over two files, listed in this order. Channels as the status byte holds
// them; the reader's titles count them alike ("CH:0").
const std::vector<std::pair<std::string, Bytes>> SEARCH_CARD = {
    // 0 Note On 60 100, 1 Note Off 60 0, 2 CC 7 90 on channel 3, 3 Clock, 4 Program 33, 5 Note
    // On 61 of velocity 0.
    {"a.srq", {0x90, 60, 100, 0x80, 60, 0, 0xB3, 7, 90, 0xF8, 0xC0, 33, 0x90, 61, 0}},
    // 0 bend 8192 and 1 bend 16383 on channel 1, 2 Channel Pressure 70 on channel 2, 3 Poly
    // Aftertouch 61 20 on channel 5, 4 Start, 5 SPP (its data bytes skipped), 6 Stop,
    // 7 Continue.
    {"Songs/verse one.srq",
     {0xE1, 0, 64, 0xE1, 127, 127, 0xD2, 70, 0xA5, 61, 20, 0xFA, 0xF2, 1, 2, 0xFC, 0xFB}},
};

// The keys come back in the table's order, not in a tree's. The search follows the order of its
// list, so hits in "a.srq" are expected before those in "Songs/verse one.srq".
std::vector<core::TreeKey> makeSearchCard(const TempCard& card) {
    std::vector<core::TreeKey> files;
    for (const auto& [name, bytes] : SEARCH_CARD) {
        card.file(name, bytes);
        files.push_back(card.key(name));
    }
    return files;
}

struct Found {
    std::vector<core::CardHit> hits;
    core::CardSearchSummary summary;
};

// Runs the search on the caller's thread, so the hits are complete on return. The default token
// has no stop source behind it and can never ask for a stop.
Found search(std::span<const core::TreeKey> files, const CardQuery& query,
             std::stop_token stop = {}) {
    Found found;
    core::CardProgress progress;
    found.summary = core::searchFiles(
        files, query, [&](core::CardHit hit) { found.hits.push_back(std::move(hit)); }, progress,
        stop);
    EXPECT_EQ(progress.files_total, files.size());
    // A file that cannot be read counts as done too: two files searched and three skipped give
    // five done. A display of progress would otherwise never reach its total.
    EXPECT_EQ(progress.files_done, found.summary.files_searched + found.summary.skipped.size());
    return found;
}

// "a.srq:4" per hit, paths below the card's root.
std::vector<std::string> places(const TempCard& card, const std::vector<core::CardHit>& hits) {
    std::vector<std::string> lines;
    for (const auto& hit : hits) {
        // Row 3 of the second file becomes "Songs/verse one.srq:3". The card's own folder differs
        // from run to run, so it must not show in the expected lines.
        lines.push_back(core::pathBelow(card.rootKey(), hit.file) + ":" + std::to_string(hit.row));
    }
    return lines;
}

struct QueryCase {
    std::string name;
    CardQuery query;
    std::vector<std::string> hits;
};

// The members stand in the order kind, channel, number, value, text. An empty optional sets no
// condition, so this asks for the kind alone.
CardQuery kind(RowKind row_kind) {
    return {row_kind, std::nullopt, std::nullopt, std::nullopt, {}};
}
CardQuery text(std::string contained) {
    return {RowKind::Any, std::nullopt, std::nullopt, std::nullopt, std::move(contained)};
}

// Channels in the queries count from 0, in the case names from 1: "channel_6_poly" asks for 5 and
// finds status 0xA5. A bend's value is its low byte plus 128 times its high one: 0, 64 gives 8192
// and 127, 127 gives 16383, so ValueRange{0, 127} finds neither. Numbers 60 to 70 take 60, 60, 61,
// 70 and 61, but leave out controller 7 and program 33. In "text_alone_counts" the other
// conditions would match no row, yet the Clock is found: once a text is given, they are ignored.
const QueryCase QUERY_CASES[] = {
    {"anything",
     {},
     {"a.srq:0", "a.srq:1", "a.srq:2", "a.srq:3", "a.srq:4", "a.srq:5", "Songs/verse one.srq:0",
      "Songs/verse one.srq:1", "Songs/verse one.srq:2", "Songs/verse one.srq:3",
      "Songs/verse one.srq:4", "Songs/verse one.srq:5", "Songs/verse one.srq:6",
      "Songs/verse one.srq:7"}},
    {"note_off", kind(RowKind::NoteOff), {"a.srq:1"}},
    {"note_on_velocity_0_too", kind(RowKind::NoteOn), {"a.srq:0", "a.srq:5"}},
    {"poly_aftertouch", kind(RowKind::PolyAftertouch), {"Songs/verse one.srq:3"}},
    {"control_change", kind(RowKind::ControlChange), {"a.srq:2"}},
    {"program_change", kind(RowKind::ProgramChange), {"a.srq:4"}},
    {"channel_pressure", kind(RowKind::ChannelPressure), {"Songs/verse one.srq:2"}},
    {"pitch_bend", kind(RowKind::PitchBend), {"Songs/verse one.srq:0", "Songs/verse one.srq:1"}},
    {"clock", kind(RowKind::Clock), {"a.srq:3"}},
    {"start", kind(RowKind::Start), {"Songs/verse one.srq:4"}},
    {"continue", kind(RowKind::Continue), {"Songs/verse one.srq:7"}},
    {"stop", kind(RowKind::Stop), {"Songs/verse one.srq:6"}},
    {"song_position", kind(RowKind::SongPosition), {"Songs/verse one.srq:5"}},
    {"channel_1_no_markers",
     {RowKind::Any, 0, std::nullopt, std::nullopt, {}},
     {"a.srq:0", "a.srq:1", "a.srq:4", "a.srq:5"}},
    {"channel_2_of_a_kind",
     {RowKind::PitchBend, 1, std::nullopt, std::nullopt, {}},
     {"Songs/verse one.srq:0", "Songs/verse one.srq:1"}},
    {"channel_6_poly",
     {RowKind::Any, 5, std::nullopt, std::nullopt, {}},
     {"Songs/verse one.srq:3"}},
    {"channel_16_nothing", {RowKind::Any, 15, std::nullopt, std::nullopt, {}}, {}},
    {"channel_of_a_marker_never", {RowKind::Clock, 0, std::nullopt, std::nullopt, {}}, {}},
    {"number_60",
     {RowKind::Any, std::nullopt, ValueRange{60, 60}, std::nullopt, {}},
     {"a.srq:0", "a.srq:1"}},
    // Channel Pressure's pressure is its number; Pitch Bend has none.
    {"number_60_to_70",
     {RowKind::Any, std::nullopt, ValueRange{60, 70}, std::nullopt, {}},
     {"a.srq:0", "a.srq:1", "a.srq:5", "Songs/verse one.srq:2", "Songs/verse one.srq:3"}},
    {"program_33",
     {RowKind::ProgramChange, std::nullopt, ValueRange{33, 33}, std::nullopt, {}},
     {"a.srq:4"}},
    {"number_of_pitch_bend_never",
     {RowKind::PitchBend, std::nullopt, ValueRange{0, 127}, std::nullopt, {}},
     {}},
    {"value_90_to_127",
     {RowKind::Any, std::nullopt, std::nullopt, ValueRange{90, 127}, {}},
     {"a.srq:0", "a.srq:2"}},
    {"value_0_note_on",
     {RowKind::NoteOn, std::nullopt, std::nullopt, ValueRange{0, 0}, {}},
     {"a.srq:5"}},
    {"value_of_one_data_byte_never_and_bend_past_127",
     {RowKind::Any, std::nullopt, std::nullopt, ValueRange{0, 127}, {}},
     {"a.srq:0", "a.srq:1", "a.srq:2", "a.srq:5", "Songs/verse one.srq:3"}},
    {"bend_from_the_middle",
     {RowKind::PitchBend, std::nullopt, std::nullopt, ValueRange{8192, 16383}, {}},
     {"Songs/verse one.srq:0", "Songs/verse one.srq:1"}},
    {"bend_above_the_middle",
     {RowKind::PitchBend, std::nullopt, std::nullopt, ValueRange{8193, 16383}, {}},
     {"Songs/verse one.srq:1"}},
    {"bend_below_the_middle",
     {RowKind::PitchBend, std::nullopt, std::nullopt, ValueRange{0, 8191}, {}},
     {}},
    {"every_condition",
     {RowKind::NoteOn, 0, ValueRange{55, 65}, ValueRange{1, 127}, {}},
     {"a.srq:0"}},
    {"text_ignores_ascii_case",
     text("pITCHbEND"),
     {"Songs/verse one.srq:0", "Songs/verse one.srq:1"}},
    {"text_of_a_marker", text("sto"), {"Songs/verse one.srq:6"}},
    {"text_of_the_note_name", text("60 c3"), {"a.srq:0", "a.srq:1"}},
    {"text_alone_counts",
     {RowKind::NoteOn, 7, ValueRange{0, 0}, ValueRange{0, 0}, "clock"},
     {"a.srq:3"}},
    {"text_found_nowhere", text("Sysex"), {}},
};

class CardQueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(CardQueryTest, FindsTheRowsAskedForInFileAndRowOrder) {
    TempCard card;
    const auto files = makeSearchCard(card);
    const Found found = search(files, GetParam().query);
    EXPECT_EQ(places(card, found.hits), GetParam().hits);
    EXPECT_EQ(found.summary.rows, GetParam().hits.size());
    // Both files count as searched even where a query finds nothing in them; only files_with_hits
    // depends on the query.
    EXPECT_EQ(found.summary.files_searched, 2U);
    // The expected count is worked out from the case's own hits, so a new case needs no number for
    // it: hits "a.srq:0" and "a.srq:2" make one file, an empty list none.
    EXPECT_EQ(found.summary.files_with_hits,
              static_cast<std::size_t>(
                  std::count_if(SEARCH_CARD.begin(), SEARCH_CARD.end(), [&](const auto& file) {
                      return std::any_of(GetParam().hits.begin(), GetParam().hits.end(),
                                         [&](const std::string& hit) {
                                             // The colon ends the file's name, so a file whose
                                             // name merely begins another's would not be counted
                                             // for the other's hits.
                                             return hit.starts_with(file.first + ":");
                                         });
                  })));
    EXPECT_TRUE(found.summary.skipped.empty());
    EXPECT_FALSE(found.summary.stopped);
}

INSTANTIATE_TEST_SUITE_P(Queries, CardQueryTest, testing::ValuesIn(QUERY_CASES),
                         caseName<QueryCase>);

TEST(CardSearch, HitNamesItsFileRowAndTitle) {
    TempCard card;
    const auto files = makeSearchCard(card);
    const Found found = search(files, {RowKind::ProgramChange, 0, ValueRange{33, 33}, {}, {}});
    // Rows count messages, not bytes: the Program Change starts at byte 10 but is row 4, after two
    // notes, a controller and the one-byte Clock.
    EXPECT_EQ(found.hits,
              (std::vector<core::CardHit>{{card.key("a.srq"), 4, "ProgramChange:33 CH:0"}}));
    EXPECT_EQ(core::foundText(found.summary), "Found 1 row in 1 file");
}

// The text depends on the two counts alone, so a summary filled in by hand is enough. Zero takes
// the plural, as 37 does; the test above covers the singular.
TEST(CardSearch, FoundTextCountsRowsAndFiles) {
    core::CardSearchSummary summary;
    summary.rows = 37;
    summary.files_with_hits = 12;
    EXPECT_EQ(core::foundText(summary), "Found 37 rows in 12 files");
    summary.rows = 0;
    summary.files_with_hits = 0;
    EXPECT_EQ(core::foundText(summary), "Found 0 rows in 0 files");
}

core::TreeData treeOf(const TempCard& card) {
    core::TreeData tree;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns one. If loading reports anything, the calling test fails
    // but still gets its tree.
    EXPECT_TRUE(core::addFilesInFolder(tree, core::TreeKey(), card.rootKey()).empty());
    return tree;
}

std::vector<std::string> sortedBelow(const TempCard& card, std::vector<core::TreeKey> files) {
    std::vector<std::string> below;
    for (const auto& file : files) {
        below.push_back(core::pathBelow(card.rootKey(), file));
    }
    // Sorting makes the expected lists independent of the tree's order. It goes by byte, capitals
    // first: "Songs/Live/deep.srq" comes before "Songs/b.srq", and both before "a.srq".
    std::sort(below.begin(), below.end());
    return below;
}

// Files of the command extension as the list loads them: ".SRQ" is another name, a hidden file
// is not in the tree, a folder named like a command file is a folder.
TEST(CommandFilesUnder, EveryCommandFileAtAnyDepthInTheTreesOrder) {
    TempCard card;
    card.file("a.srq");
    card.file("my song.srq");
    card.file("LOUD.SRQ");
    card.file(".hidden.srq");
    card.file("notes.txt");
    card.file("Songs/b.srq");
    card.file("Songs/Live/deep.srq");
    card.file("Songs/Live/c.syx");
    card.file("folder.srq/inside.srq");
    card.folder("Empty");
    const auto tree = treeOf(card);

    const auto all = core::commandFilesUnder(tree, card.rootKey());
    EXPECT_EQ(sortedBelow(card, all),
              (std::vector<std::string>{"Songs/Live/deep.srq", "Songs/b.srq", "a.srq",
                                        "folder.srq/inside.srq", "my song.srq"}));
    // The comparison above sorts the order away, so it is checked here against the tree's own
    // indexes. Dereferencing indexOf relies on every key returned being in that tree.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [&](const auto& one, const auto& other) {
        return *tree.indexOf(one) < *tree.indexOf(other);
    }));
    EXPECT_EQ(sortedBelow(card, core::commandFilesUnder(tree, card.key("Songs"))),
              (std::vector<std::string>{"Songs/Live/deep.srq", "Songs/b.srq"}));
    EXPECT_EQ(sortedBelow(card, core::commandFilesUnder(tree, card.key("Songs/Live"))),
              (std::vector<std::string>{"Songs/Live/deep.srq"}));
    EXPECT_TRUE(core::commandFilesUnder(tree, card.key("Empty")).empty());
}

TEST(CommandFilesUnder, NameThatIsNotUtf8IsFoundAndNamed) {
    SKIP_ON_WINDOWS(NAMES_NOT_UTF8_ON_WINDOWS);
    TempCard card;
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. They must come through the tree, the
    // key and pathBelow unchanged for the hit to name the file.
    const std::string name = "Songs/bad\xff\xfe.srq";
    card.file(name, {0xC0, 33});
    const auto tree = treeOf(card);
    const auto files = core::commandFilesUnder(tree, card.rootKey());
    ASSERT_EQ(files, (std::vector<core::TreeKey>{card.key(name)}));
    const Found found = search(files, text("program"));
    EXPECT_EQ(places(card, found.hits), (std::vector<std::string>{name + ":0"}));
}

TEST(PathBelow, SlashesBetweenNamesAndOnlyBelowTheRoot) {
    EXPECT_EQ(core::pathBelow(core::TreeKey("/card/syx"), core::TreeKey("/card/syx/Songs/a.srq")),
              "Songs/a.srq");
    // The root is written with backslashes, yet the result has slashes, so the shown path has the
    // same form for either kind of key.
    EXPECT_EQ(core::pathBelow(core::TreeKey("C:\\syx"), core::TreeKey("C:\\syx\\Songs\\a.srq")),
              "Songs/a.srq");
    // This root already ends in its separator, so no second one can be expected between it and the
    // name.
    EXPECT_EQ(core::pathBelow(core::TreeKey("/"), core::TreeKey("/a.srq")), "a.srq");
    // A folder whose name the root's begins is no folder below it.
    EXPECT_EQ(core::pathBelow(core::TreeKey("/card/syx"), core::TreeKey("/card/syx2/a.srq")),
              "/card/syx2/a.srq");
}

// Entries the tree lists as files that cannot be read: counted with why, the rest searched.
TEST(CardSearch, UnreadableEntriesAreSkippedAndCounted) {
    // The skip acts only at run time. The body must also be left out of the build on Windows,
    // where the header that declares mkfifo is not included.
    SKIP_ON_WINDOWS(NOT_REGULAR_FILES_ON_WINDOWS);
#ifndef _WIN32
    TempCard card;
    makeSearchCard(card);
    // It holds a Program Change, the kind searched for below, so it would add a hit if it were
    // still read.
    card.file("removed.srq", {0xC0, 1});
    std::filesystem::create_symlink(card.path("nowhere"), card.path("dangling.srq"));
    // Opened, a named pipe would keep the search waiting for a writer for good.
    ASSERT_EQ(::mkfifo(card.path("pipe.srq").c_str(), 0600), 0);
    const auto tree = treeOf(card);
    const auto files = core::commandFilesUnder(tree, card.rootKey());
    // The two files of the search card, the removed one, the dangling link and the pipe. ASSERT,
    // since the counts below mean nothing if the tree left one out.
    ASSERT_EQ(files.size(), 5U);
    // Removed only after the tree has listed it: the search then meets a key whose file has gone,
    // as when a card changes after loading.
    std::filesystem::remove(core::pathFromText(card.path("removed.srq")));

    const Found found = search(files, kind(RowKind::ProgramChange));
    EXPECT_EQ(found.summary.files_searched, 2U);
    EXPECT_EQ(places(card, found.hits), (std::vector<std::string>{"a.srq:4"}));
    std::vector<std::string> skipped;
    for (const auto& error : found.summary.skipped) {
        skipped.push_back(error.text());
    }
    // The skipped files come in the order of the list, which follows the tree, so they are sorted
    // before being compared with fixed lines.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped,
              (std::vector<std::string>{"No such file or directory: " + card.path("dangling.srq"),
                                        "No such file or directory: " + card.path("removed.srq"),
                                        "Not a regular file: " + card.path("pipe.srq")}));
#endif
}

TEST(CardSearch, StopEndsTheSearchAfterTheFileUnderWay) {
    TempCard card;
    const auto files = makeSearchCard(card);
    std::stop_source stop;
    core::CardProgress progress;
    std::vector<core::CardHit> hits;
    // Called directly instead of through search(), because the stop has to come from inside the
    // callback, while the first file is under way.
    const auto summary = core::searchFiles(
        files, {},
        [&](core::CardHit hit) {
            hits.push_back(std::move(hit));
            // Asked for at the first hit and again at each later one; repeated requests change
            // nothing. The token is looked at between files, so the first file still gives its six
            // rows and the second is never searched.
            stop.request_stop();
        },
        progress, stop.get_token());
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.files_searched, 1U);
    EXPECT_EQ(hits.size(), 6U); // every row of the first file
    EXPECT_EQ(summary.rows, 6U);
    EXPECT_EQ(progress.files_done, 1U);
}

// The window's loop: it takes the hits from the count it has, until the search is over.
std::vector<core::CardHit> takeAsTheyCome(const core::CardSearch& running) {
    std::vector<core::CardHit> taken;
    for (bool over = false; !over;) {
        // Must be read before the hits are taken. The other way round, the search could add its
        // last hits and end between the two calls, and the loop would leave without them.
        over = running.over();
        // The number already taken is the index of the next hit, so nothing is taken twice or left
        // out.
        auto more = running.hitsFrom(taken.size());
        taken.insert(taken.end(), more.begin(), more.end());
        std::this_thread::yield();
    }
    return taken;
}

TEST(CardSearch, OnItsThreadHandsOverTheHitsAsTheyCome) {
    TempCard card;
    auto files = makeSearchCard(card);
    const CardQuery query = text("CH:");
    // The same query run on this thread gives the reference: the threaded search must hand over
    // equal hits in equal order.
    const Found direct = search(files, query);

    const core::CardSearch running(files, query);
    // The total is there as soon as the search is constructed, however far its thread has come.
    EXPECT_EQ(running.progress().files_total, files.size());
    EXPECT_EQ(takeAsTheyCome(running), direct.hits);
    // Read only after takeAsTheyCome has seen the search over, so the counts are final.
    EXPECT_EQ(running.summary().rows, direct.hits.size());
    EXPECT_EQ(running.summary().files_searched, 2U);
    EXPECT_EQ(running.progress().files_done, 2U);
    // Taking hits does not use them up: earlier ones can be asked for again from any index, and an
    // index at or past the end gives an empty list.
    EXPECT_EQ(running.hitsFrom(3),
              std::vector<core::CardHit>(direct.hits.begin() + 3, direct.hits.end()));
    EXPECT_TRUE(running.hitsFrom(direct.hits.size()).empty());
    EXPECT_TRUE(running.hitsFrom(direct.hits.size() + 5).empty());
}

// A file of 3 * 10^4 rows listed 2000 times: far more than the search gets through between
// its first hit and the cancel.
TEST(CardSearch, CancelStopsItsThreadBeforeTheLastFile) {
    TempCard card;
    Bytes notes;
    for (int at = 0; at < 30000; ++at) {
        // The remainder keeps the note within a data byte's 0 to 127. Each row is three bytes, so
        // the file holds 90000.
        notes.insert(notes.end(), {0x90, static_cast<std::uint8_t>(at % 128), 100});
    }
    card.file("long.srq", notes);
    // One file stands in the list 2000 times and is searched anew for each entry, which makes 60
    // million rows without filling the disk.
    const std::vector<core::TreeKey> files(2000, card.key("long.srq"));

    core::CardSearch running(files, kind(RowKind::NoteOn));
    // Waits for a first hit, so that the cancel reaches a search that is running and not one yet
    // to start. Every row matches, so a hit is sure to come.
    while (running.hitsFrom(0).empty()) {
        std::this_thread::yield();
    }
    running.cancel();
    // The hits are dropped; the call serves to wait until the search is over, since cancel() only
    // asks and the summary could still change.
    takeAsTheyCome(running);
    const auto summary = running.summary();
    EXPECT_TRUE(summary.stopped);
    EXPECT_LT(summary.files_searched, files.size());
    // A cancelled search ends on a whole file: each one searched adds 90000 / 3 = 30000 rows, so
    // four files would give 120000. A file cut short would break the equation.
    EXPECT_EQ(summary.rows, summary.files_searched * notes.size() / 3);
    EXPECT_EQ(running.progress().files_done, summary.files_searched);
}

// Destroyed while it runs, it stops and waits for its thread, which writes nothing after.
TEST(CardSearch, DestroyedWhileRunningStopsAndJoins) {
    TempCard card;
    card.file("a.srq", {0xC0, 1});
    // Declared outside the search's block, as the card is, so both outlive the search and its
    // thread.
    const std::vector<core::TreeKey> files(5000, card.key("a.srq"));
    { const core::CardSearch running(files, {}); }
    // There is no result to compare: getting here shows that the destructor returned, without a
    // call to cancel() first.
    SUCCEED();
}

} // namespace
