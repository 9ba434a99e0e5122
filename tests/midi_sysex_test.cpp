/*
 * Runs splitSysex and manufacturerId over two tables of byte strings, one gtest case for each
 * table row, named after the row. The splitter must keep each complete message from 0xF0 to 0xF7
 * and count the bytes that belong to none; the id lookup must find the one or three bytes behind
 * the 0xF0. Both tables are plain data, so a new case needs only a row with a unique name.
 */
#include "midi/sysex.hpp"
#include "midi_test_support.hpp"

#include <gtest/gtest.h>

namespace {

// Copies each message into a vector of its own, so that a whole split compares with the expected
// list in one EXPECT_EQ.
std::vector<Bytes> messagesOf(const midi::EncodedMessages& messages) {
    std::vector<Bytes> split;
    for (std::size_t at = 0; at < messages.size(); ++at) {
        split.emplace_back(messages[at].begin(), messages[at].end());
    }
    return split;
}

struct SplitCase {
    std::string name;
    Bytes bytes;
    std::vector<Bytes> messages;
    std::size_t left_out;
};

// A real-time byte, 0xF8 to 0xFF, is lifted out and counted while its message goes on; another
// status byte drops the message begun. So F0 01 F8 02 F7 keeps four bytes and counts one, while F0
// 01 F6 02 F7 keeps none and counts all five, since 02 and F7 then have no start.
const SplitCase SPLIT_CASES[] = {
    {"nothing", {}, {}, 0},
    {"one_message", {0xF0, 0x43, 0x10, 0x4C, 0xF7}, {{0xF0, 0x43, 0x10, 0x4C, 0xF7}}, 0},
    {"back_to_back",
     {0xF0, 0x43, 0x01, 0xF7, 0xF0, 0x00, 0x20, 0x33, 0x02, 0xF7},
     {{0xF0, 0x43, 0x01, 0xF7}, {0xF0, 0x00, 0x20, 0x33, 0x02, 0xF7}},
     0},
    {"no_data_between_start_and_end", {0xF0, 0xF7}, {{0xF0, 0xF7}}, 0},
    {"bytes_before_between_and_after",
     {0x00, 0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x64, 0xF0, 0x02, 0xF7, 0x7F},
     {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}},
     5},
    {"clock_inside_message", {0xF0, 0x01, 0xF8, 0x02, 0xF7}, {{0xF0, 0x01, 0x02, 0xF7}}, 1},
    {"every_real_time_byte_inside_message",
     {0xF0, 0xF8, 0xF9, 0xFA, 0x01, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0xF7},
     {{0xF0, 0x01, 0xF7}},
     8},
    {"real_time_outside_message", {0xF8, 0xF0, 0x01, 0xF7, 0xFE}, {{0xF0, 0x01, 0xF7}}, 2},
    {"note_cuts_message_short",
     {0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64, 0xF0, 0x03, 0xF7},
     {{0xF0, 0x03, 0xF7}},
     6},
    {"system_common_cuts_message_short", {0xF0, 0x01, 0xF6, 0x02, 0xF7}, {}, 5},
    {"undefined_status_cuts_message_short",
     {0xF0, 0x01, 0xF5, 0xF0, 0x02, 0xF7},
     {{0xF0, 0x02, 0xF7}},
     3},
    {"start_cuts_message_short", {0xF0, 0x01, 0xF0, 0x02, 0xF7}, {{0xF0, 0x02, 0xF7}}, 2},
    {"unfinished_at_the_end", {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03}, {{0xF0, 0x01, 0xF7}}, 3},
    {"end_without_start", {0xF7, 0xF0, 0x01, 0xF7, 0xF7}, {{0xF0, 0x01, 0xF7}}, 2},
    {"data_without_start", {0x01, 0x02, 0x03}, {}, 3},
};

class SplitSysexTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitSysexTest, KeepsCompleteMessagesAndCountsEveryOtherByte) {
    const midi::SysexDump dump = midi::splitSysex(GetParam().bytes);
    EXPECT_EQ(messagesOf(dump.messages), GetParam().messages);
    EXPECT_EQ(dump.left_out, GetParam().left_out);
    // Catches a byte lost or counted twice: in bytes_before_between_and_after, 6 kept and 5 left
    // out make the 11 given.
    EXPECT_EQ(dump.messages.bytes.size() + dump.left_out, GetParam().bytes.size())
        << "each byte is kept or counted, once";
}

INSTANTIATE_TEST_SUITE_P(Dumps, SplitSysexTest, testing::ValuesIn(SPLIT_CASES),
                         caseName<SplitCase>);

struct ManufacturerCase {
    std::string name;
    Bytes message;
    Bytes id;
};

// A zero in first place announces a three-byte id. When 0xF7 comes too early, as in F0 00 20 F7,
// the id is empty, not partial.
const ManufacturerCase MANUFACTURER_CASES[] = {
    {"one_byte", {0xF0, 0x43, 0x10, 0xF7}, {0x43}},
    {"one_byte_and_nothing_else", {0xF0, 0x41, 0xF7}, {0x41}},
    {"three_bytes_after_zero", {0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7}, {0x00, 0x20, 0x33}},
    {"three_bytes_and_nothing_else", {0xF0, 0x00, 0x20, 0x33, 0xF7}, {0x00, 0x20, 0x33}},
    {"zero_cut_short", {0xF0, 0x00, 0x20, 0xF7}, {}},
    {"universal", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, {0x7E}},
    {"no_data", {0xF0, 0xF7}, {}},
};

class ManufacturerIdTest : public testing::TestWithParam<ManufacturerCase> {};

TEST_P(ManufacturerIdTest, IsTheOneOrThreeBytesAfterTheStart) {
    const std::span<const std::uint8_t> id = midi::manufacturerId(GetParam().message);
    // std::span has no operator==, so the id is copied into Bytes to be compared.
    EXPECT_EQ(Bytes(id.begin(), id.end()), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Messages, ManufacturerIdTest, testing::ValuesIn(MANUFACTURER_CASES),
                         caseName<ManufacturerCase>);

} // namespace
