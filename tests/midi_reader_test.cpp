/*
 * Runs the shared read cases through parseMidiData, comparing rows as text, then adds a long input
 * and a direct call of parseMidiMessage for one message.
 */
#include "midi/reader.hpp"
#include "midi_read_cases.hpp"
#include "midi_test_support.hpp"

#include <gtest/gtest.h>

namespace {

class ParseMidiDataTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ParseMidiDataTest, MakesRows) {
    EXPECT_EQ(describe(midi::parseMidiData(GetParam().bytes)), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ParseMidiDataTest, testing::ValuesIn(READ_CASES),
                         caseName<ReadCase>);

TEST(ParseMidiDataTest, ReadsAFileOfRunningStatusWhole) {
    Bytes bytes{144};
    // One status byte serves all 100,000 pairs. The last has i = 99,999, and 99,999 % 128 is 31,
    // the G0 expected below.
    for (int i = 0; i < 100'000; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i % 128));
        bytes.push_back(64);
    }
    const auto rows = midi::parseMidiData(bytes);
    // ASSERT stops here on a wrong count, since back() on an empty list is undefined.
    ASSERT_EQ(rows.size(), 100'000u);
    EXPECT_EQ(describe(rows.back()), "NoteOn:31 G0 64 CH:0 [144 31 64 0]");
}

TEST(ParseMidiMessageTest, GivesTheRowWithItsOwnTitle) {
    const Bytes msg{144, 60, 100};
    const midi::CommandRow row = midi::parseMidiMessage(msg);
    EXPECT_EQ(row.title.view(), "NoteOn:60 C3 100 CH:0");
    EXPECT_EQ(row.cmd, 144);
    EXPECT_EQ(row.data1, 60);
    EXPECT_EQ(row.data2, 100);
    EXPECT_EQ(row.channel, 0);
}

} // namespace
