/*
 * Checks encodeRows on rows that parseMidiData made from bytes, with a table of exact outputs and
 * with random streams. Writing is not a plain inverse of reading: running status is spelled out
 * and skipped bytes are gone, so the random test compares rows and a second encoding, not the
 * original input.
 */
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"

#include <gtest/gtest.h>
#include <random>

namespace {

struct WriteCase {
    std::string name;
    Bytes read;
    Bytes written;
};

// A row is placed where its message is completed, so in 144 60 248 100 the clock comes out before
// the note.
const WriteCase WRITE_CASES[] = {
    {"running_status_written_in_full", {144, 60, 100, 62, 90}, {144, 60, 100, 144, 62, 90}},
    {"program_change_two_bytes", {194, 5}, {194, 5}},
    {"channel_pressure_two_bytes", {208, 64}, {208, 64}},
    {"pitch_bend_channel_15", {239, 0, 64}, {239, 0, 64}},
    {"complete_messages_byte_for_byte",
     {144, 60, 100, 128, 60, 0, 176, 7, 90, 193, 3, 224, 0, 64, 160, 60, 20, 209, 30},
     {144, 60, 100, 128, 60, 0, 176, 7, 90, 193, 3, 224, 0, 64, 160, 60, 20, 209, 30}},
    {"markers_as_their_byte", {248, 250, 251, 252}, {248, 250, 251, 252}},
    {"real_time_inside_message_moves_before_it", {144, 60, 248, 100}, {248, 144, 60, 100}},
    {"spp_keeps_only_its_status", {242, 0, 8, 144, 60, 100}, {242, 144, 60, 100}},
    {"skipped_bytes_are_gone",
     {60, 240, 1, 2, 247, 144, 60, 100, 249, 253, 254, 255, 176, 7},
     {144, 60, 100}},
};

class EncodeRowsTest : public testing::TestWithParam<WriteCase> {};

TEST_P(EncodeRowsTest, WritesCompleteMessages) {
    EXPECT_EQ(midi::encodeRows(midi::parseMidiData(GetParam().read)), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Rows, EncodeRowsTest, testing::ValuesIn(WRITE_CASES), caseName<WriteCase>);

// Channel 0 in the row is channel one to the user, and adds nothing to the command: 144 + 0 = 144.
TEST(EncodeRowsTest, EditorRowOnChannelOneUsesStatus144) {
    const midi::RowList rows{midi::makeCommandRow("NoteON: 60 V:100 CH:1", 144, 60, 100, 0)};
    EXPECT_EQ(midi::encodeRows(rows), (Bytes{144, 60, 100}));
}

// Random streams favour the bytes that matter: statuses, real-time and system bytes.
Bytes randomStream(std::mt19937& random) {
    std::uniform_int_distribution<int> length(0, 200);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> any(0, 255);
    Bytes bytes(static_cast<std::size_t>(length(random)));
    for (auto& byte : bytes) {
        const int value = any(random);
        // Six draws in ten lose their top bit and become data bytes, so 0x95 turns into 0x15. The
        // rest keep their full range, which leaves about one byte in five a status.
        byte = static_cast<std::uint8_t>(kind(random) < 6 ? value & 0x7F : value);
    }
    return bytes;
}

TEST(RoundTripTest, ParseEncodeParseKeepsRowsAndEncodeIsAFixedPoint) {
    std::mt19937 random(20261217);
    for (int run = 0; run < 5000; ++run) {
        const Bytes input = randomStream(random);
        const auto rows = midi::parseMidiData(input);
        const Bytes encoded = midi::encodeRows(rows);
        const auto reread = midi::parseMidiData(encoded);
        ASSERT_EQ(describe(reread), describe(rows)) << "run " << run;
        // One pass must settle the form: saving a file that was read back changes nothing more.
        ASSERT_EQ(midi::encodeRows(reread), encoded) << "run " << run;
    }
}

} // namespace
