/*
 * Covers how rows are shown and copied, and how titles share the memory blocks that hold their
 * text. A TitleWriter packs many titles into one block, and a title keeps its text readable after
 * the writer is gone. TitleBlockTally measures the blocks behind a set of titles, and
 * compactTitles uses fresh memory when a few titles hold on to a large block. The later tests
 * compare text pointers to tell a moved title from one left in place.
 */
#include "midi/rows.hpp"
#include "midi/title.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RowsTest, DisplayTextIsTitleOrLabel) {
    const midi::Row command = midi::makeCommandRow("NoteOn:60 C3 100 CH:0", 144, 60, 100, 0);
    EXPECT_EQ(midi::displayText(command), "NoteOn:60 C3 100 CH:0");
    for (const char* label : {"Clock", "Start", "Continue", "Stop", "SPP"}) {
        const auto marker = midi::markerFromLabel(label);
        // ASSERT, because the next line dereferences the marker.
        ASSERT_TRUE(marker) << label;
        EXPECT_EQ(midi::displayText(midi::Row{*marker}), label);
    }
    // Labels are matched with regard to case.
    EXPECT_FALSE(midi::markerFromLabel("clock"));
}

TEST(RowsTest, CopiedRowIsIndependentOfItsOriginal) {
    midi::RowList rows{midi::makeCommandRow("CC7: Volume: 100 CH:0", 176, 7, 100, 0)};
    rows.push_back(rows[0]);
    rows[0] = midi::makeCommandRow("CC7: Volume", 176, 7, 5, 0);
    EXPECT_EQ(midi::displayText(rows[1]), "CC7: Volume: 100 CH:0");
    EXPECT_EQ(std::get<midi::CommandRow>(rows[1]).data2, 100);
}

TEST(TitleTest, TitlesFromOneWriterOutliveItAndEachOther) {
    midi::Title kept;
    {
        midi::TitleWriter writer;
        midi::Title first = writer.make("first");
        // Made after first in the same writer, yet it must survive both of them.
        kept = writer.make("second");
        EXPECT_EQ(first.view(), "first");
    }
    EXPECT_EQ(kept.view(), "second");
    midi::Title moved = std::move(kept);
    EXPECT_EQ(moved.view(), "second");
    // A moved-from title is promised to be empty, not merely valid.
    EXPECT_TRUE(kept.empty());
}

TEST(TitleTest, WriterStartsANewBlockWhenOneIsFull) {
    midi::TitleWriter writer;
    std::vector<midi::Title> titles;
    const std::string text(1000, 'x');
    // About 200 KB of text, more than three times the 64 KiB the tally test expects of one block.
    // Reading back only after the last write shows that new blocks leave earlier titles intact.
    for (int i = 0; i < 200; ++i) {
        titles.push_back(writer.make(text + std::to_string(i)));
    }
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(titles[static_cast<std::size_t>(i)].view(), text + std::to_string(i));
    }
}

// Works for command rows only: std::get throws on a marker row. The view points into the title's
// text, so it must not outlive that text.
std::string_view titleOf(const midi::Row& row) {
    return std::get<midi::CommandRow>(row).title.view();
}

// Each block once, at its full size, however few of its titles were added: also a block seen
// again after more than a few others.
TEST(TitleTest, TallyCountsEachBlockOnceAtItsFullSize) {
    midi::TitleWriter writer;
    const midi::Title shared = writer.make("shared");
    const midi::Title neighbour = writer.make("neighbour");
    std::vector<midi::Title> own;
    for (int i = 0; i < 6; ++i) {
        own.emplace_back("own " + std::to_string(i));
    }
    midi::TitleBlockTally tally;
    tally.add(shared);
    // An empty title adds nothing to either total.
    tally.add(midi::Title());
    for (const auto& title : own) {
        tally.add(title);
    }
    // Its block was counted with shared, six other blocks ago, so only its 9 text bytes may be
    // added.
    tally.add(neighbour);
    midi::TitleBlockTally own_alone;
    for (const auto& title : own) {
        own_alone.add(title);
    }
    EXPECT_EQ(tally.textBytes(), 6 + 9 + 6 * 5U);
    EXPECT_GE(tally.bytes(), 64 * 1024 + own_alone.bytes());
    // Counting the writer's block twice would reach this limit.
    EXPECT_LT(tally.bytes(), 2 * 64 * 1024);
}

// Rows kept apart from the list: titles in a big block the list shares get one block of their
// own with the same texts, and titles that fill their blocks stay where they are.
TEST(TitleTest, CompactTitlesMovesOnlyTitlesKeepingMuchMoreAlive) {
    midi::TitleWriter list_titles;
    midi::RowList list;
    for (int i = 0; i < 50; ++i) {
        list.emplace_back(midi::CommandRow{list_titles.make("row " + std::to_string(i)), 144,
                                           static_cast<std::uint8_t>(i), 100, 0});
    }
    // The copies share the list's block, so two short texts keep the room for all 50 alive.
    midi::RowList kept{list[3], midi::MarkerRow{}, list[7]};
    midi::compactTitles(kept);
    // Rows compare by content: equal here although the next line finds the text at another
    // address.
    EXPECT_EQ(kept, (midi::RowList{list[3], midi::MarkerRow{}, list[7]}));
    EXPECT_NE(titleOf(kept[0]).data(), titleOf(list[3]).data());
    midi::TitleBlockTally tally;
    tally.add(std::get<midi::CommandRow>(kept[0]).title);
    tally.add(std::get<midi::CommandRow>(kept[2]).title);
    EXPECT_EQ(tally.bytes(), tally.apartBytes()) << "one block, just big enough";

    const char* compacted = titleOf(kept[0]).data();
    // A second call must change nothing, as the titles now fill their block.
    midi::compactTitles(kept);
    EXPECT_EQ(titleOf(kept[0]).data(), compacted);
}

} // namespace
