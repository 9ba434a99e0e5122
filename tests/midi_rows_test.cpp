#include "midi/rows.hpp"
#include "midi/title.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RowsTest, DisplayTextIsTitleOrLabel) {
    const midi::Row command = midi::makeCommandRow("NoteOn:60 C3 100 CH:0", 144, 60, 100, 0);
    EXPECT_EQ(midi::displayText(command), "NoteOn:60 C3 100 CH:0");
    for (const char* label : {"Clock", "Start", "Continue", "Stop", "SPP"}) {
        const auto marker = midi::markerFromLabel(label);
        ASSERT_TRUE(marker) << label;
        EXPECT_EQ(midi::displayText(midi::Row{*marker}), label);
    }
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
        kept = writer.make("second");
        EXPECT_EQ(first.view(), "first");
    }
    EXPECT_EQ(kept.view(), "second");
    midi::Title moved = std::move(kept);
    EXPECT_EQ(moved.view(), "second");
    EXPECT_TRUE(kept.empty());
}

TEST(TitleTest, WriterStartsANewBlockWhenOneIsFull) {
    midi::TitleWriter writer;
    std::vector<midi::Title> titles;
    const std::string text(1000, 'x');
    for (int i = 0; i < 200; ++i) {
        titles.push_back(writer.make(text + std::to_string(i)));
    }
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(titles[static_cast<std::size_t>(i)].view(), text + std::to_string(i));
    }
}

} // namespace
