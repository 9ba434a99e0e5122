/*
 * Checks that a row list put on the clipboard comes back unchanged from both forms it is written
 * in, a binary one behind a head and a text one of titles and hex. roundTrip() sends rows through
 * both writers and both readers, and the round-trip tests compare the results as described rows,
 * some also as re-encoded bytes. Another test pins the exact bytes and text written. Table-driven
 * tests then feed hand-made input to each reader: a refusal by the binary reader gives no rows at
 * all, one by the text reader gives the line it stopped at.
 */
#include "midi/clipboard.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_read_cases.hpp"
#include "midi_test_support.hpp"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Bytes in the own form: its head, the version, then rows written as the caller gives them.
Bytes ownForm(const Bytes& rows, std::uint8_t version = 1) {
    // The head is eight characters and the version one byte, so ownForm({3, 144, 60, 100}) is 13
    // bytes long. Each row is a count followed by that many MIDI bytes.
    Bytes bytes{'s', 'r', 'q', ' ', 'r', 'o', 'w', 's', version};
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

// Rows both forms carry: what the own form reads back, and what the text form does.
struct ClipboardRoundTrip {
    midi::RowList from_own;
    midi::RowList from_text;
};

// A refusal is recorded with ADD_FAILURE, which does not leave the function, so both forms are
// tried and a refused one comes back as an empty list.
ClipboardRoundTrip roundTrip(const midi::RowList& rows) {
    ClipboardRoundTrip back;
    if (auto own = midi::readClipboardRows(midi::clipboardRows(rows))) {
        back.from_own = std::move(*own);
    } else {
        ADD_FAILURE() << "the own form was refused";
    }
    auto text = midi::readClipboardText(midi::clipboardText(rows));
    if (auto* read = std::get_if<midi::RowList>(&text)) {
        back.from_text = std::move(*read);
    } else {
        ADD_FAILURE() << "the text was refused at line "
                      << std::get<midi::UnreadableLine>(text).number;
    }
    return back;
}

class ClipboardRoundTripTest : public testing::TestWithParam<ReadCase> {};

// Every kind of row the reader makes comes back as it went, titles and all, in either form.
TEST_P(ClipboardRoundTripTest, BothFormsGiveBackTheRowsByteForByte) {
    const midi::RowList rows = midi::parseMidiData(GetParam().bytes);
    const auto back = roundTrip(rows);
    EXPECT_EQ(describe(back.from_own), GetParam().rows);
    EXPECT_EQ(describe(back.from_text), GetParam().rows);
    // The comparison is with the encoded rows, not with the case's own bytes, because the reader
    // drops bytes that make no row, such as data bytes with no status before them.
    EXPECT_EQ(midi::encodeRows(back.from_own), midi::encodeRows(rows));
    EXPECT_EQ(midi::encodeRows(back.from_text), midi::encodeRows(rows));
}

INSTANTIATE_TEST_SUITE_P(ReaderRows, ClipboardRoundTripTest, testing::ValuesIn(READ_CASES),
                         caseName<ReadCase>);

TEST(ClipboardRoundTripTest, EveryCommandOnEveryChannelAndEveryMarker) {
    // The markers come first, one byte each. 242 is followed at once by status 0x80, so it has to
    // make its row without data bytes.
    Bytes bytes{248, 250, 251, 252, 242};
    for (int status = 0x80; status < 0xF0; ++status) {
        // Even status bytes get 0 as first data byte and odd ones 127, so both ends of the range
        // occur: 0x80 gives 80 00 7F, 0x91 gives 91 7F 7F.
        const auto extreme = static_cast<std::uint8_t>(status % 2 == 0 ? 0 : 127);
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(status), extreme, 127});
        // Commands with one data byte lose the third byte again: 0xC0 gives C0 00. A byte left
        // over would be read as running status and add a row.
        if (midi::dataByteCount(status & 0xF0) == 1) {
            bytes.pop_back();
        }
    }
    const midi::RowList rows = midi::parseMidiData(bytes);
    // Five markers, then seven commands on 16 channels, 0x80 to 0xEF.
    ASSERT_EQ(rows.size(), 5U + 112U);
    const auto back = roundTrip(rows);
    EXPECT_EQ(describe(back.from_own), describe(rows));
    EXPECT_EQ(describe(back.from_text), describe(rows));
    // This can equal the input because every message spells out its status, so the reader has
    // nothing to drop or expand.
    EXPECT_EQ(midi::encodeRows(back.from_own), bytes);
}

TEST(ClipboardRoundTripTest, RandomStreamsKeepTheirRows) {
    // The fixed seed repeats the same streams on each run with the same standard library; the
    // distributions may differ between libraries.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> length(0, 120);
    std::uniform_int_distribution<int> any(0, 255);
    for (int run = 0; run < 2000; ++run) {
        Bytes stream(static_cast<std::size_t>(length(random)));
        for (auto& byte : stream) {
            const int value = any(random);
            // Two values in three are cut to data bytes, so that whole messages are common: 145
            // becomes 17, while 144, a multiple of 3, stays a status byte. Status bytes that get
            // through are therefore multiples of 3, among them 240 and 252.
            byte = static_cast<std::uint8_t>(value % 3 != 0 ? value & 0x7F : value);
        }
        const midi::RowList rows = midi::parseMidiData(stream);
        const auto back = roundTrip(rows);
        ASSERT_EQ(describe(back.from_own), describe(rows)) << "run " << run;
        ASSERT_EQ(describe(back.from_text), describe(rows)) << "run " << run;
    }
}

// A row the row editor titled is pasted with the title the reader gives its bytes, as it would
// be after the file is saved and read again.
TEST(ClipboardRoundTripTest, RowsComeBackWithTheReadersTitles) {
    const midi::RowList rows{midi::makeCommandRow("NoteON: 60 V:100 CH:1", 144, 60, 100, 0)};
    // The text form writes the row's title as it stands. The hex after the tab is what gets read
    // back, so the differing title has no effect there.
    EXPECT_EQ(midi::clipboardText(rows), "NoteON: 60 V:100 CH:1\t90 3C 64\n");
    const auto back = roundTrip(rows);
    const std::vector<std::string> read{"NoteOn:60 C3 100 CH:0 [144 60 100 0]"};
    EXPECT_EQ(describe(back.from_own), read);
    EXPECT_EQ(describe(back.from_text), read);
}

// The forms other windows and programs read: a change here breaks a paste between two
// versions of the editor, or a person's script.
TEST(ClipboardFormsTest, WriteEachRowAsDocumented) {
    // The stream splits into 144 60 100, 194 5, 248, 242 and 239 0 64. The pitch bend value is 0 +
    // 64 * 128 = 8192.
    const midi::RowList rows =
        midi::parseMidiData(Bytes{144, 60, 100, 194, 5, 248, 242, 239, 0, 64});
    EXPECT_EQ(midi::clipboardText(rows), "NoteOn:60 C3 100 CH:0\t90 3C 64\n"
                                         "ProgramChange:5 CH:2\tC2 05\n"
                                         "Clock\tF8\n"
                                         "SPP\tF2\n"
                                         "Pitchbend:8192 CH:15\tEF 00 40\n");
    EXPECT_EQ(midi::clipboardRows(rows),
              ownForm({3, 144, 60, 100, 2, 194, 5, 1, 248, 1, 242, 3, 239, 0, 64}));
    // An empty list still writes the head and version, while its text form is the empty string.
    EXPECT_EQ(midi::clipboardRows({}), ownForm({}));
    EXPECT_EQ(midi::clipboardText({}), "");
}

struct OwnFormRefusal {
    std::string name;
    Bytes bytes;
};

// One bad row refuses the whole form: in count_without_its_row the first row is complete, yet no
// row is given. A marker row holds its status byte alone, so 242 with its two data bytes is
// refused as well.
const OwnFormRefusal OWN_FORM_REFUSALS[] = {
    {"nothing", {}},
    {"head_cut_short", {'s', 'r', 'q', ' ', 'r', 'o', 'w'}},
    {"head_without_version", {'s', 'r', 'q', ' ', 'r', 'o', 'w', 's'}},
    {"other_head", {'s', 'r', 'q', ' ', 'R', 'O', 'W', 'S', 1}},
    {"later_version", ownForm({3, 144, 60, 100}, 2)},
    {"row_of_no_bytes", ownForm({0})},
    {"row_of_four_bytes", ownForm({4, 144, 60, 100, 100})},
    {"row_cut_off", ownForm({3, 144, 60})},
    {"count_without_its_row", ownForm({3, 144, 60, 100, 1})},
    {"data_byte_out_of_range", ownForm({3, 144, 60, 128})},
    {"status_where_data_goes", ownForm({3, 144, 144, 100})},
    {"program_change_with_two_data_bytes", ownForm({3, 192, 5, 0})},
    {"note_with_one_data_byte", ownForm({2, 144, 60})},
    {"data_without_status", ownForm({2, 60, 100})},
    {"status_byte_alone", ownForm({1, 144})},
    {"real_time_byte_no_row_keeps", ownForm({1, 249})},
    {"system_exclusive", ownForm({3, 240, 1, 247})},
    {"song_position_with_its_data", ownForm({3, 242, 0, 8})},
};

class OwnFormRefusalTest : public testing::TestWithParam<OwnFormRefusal> {};

TEST_P(OwnFormRefusalTest, GivesNoRows) {
    EXPECT_EQ(midi::readClipboardRows(GetParam().bytes), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Bytes, OwnFormRefusalTest, testing::ValuesIn(OWN_FORM_REFUSALS),
                         caseName<OwnFormRefusal>);

// An empty rows list means that the text was read and made no row, which is different from a
// refusal.
struct ClipboardTextCase {
    std::string name;
    std::string text;
    std::vector<std::string> rows;
};

// These strings must stay above the table that copies them, because globals of one source file are
// initialised in the order they are written.
const std::string VOLUME = "CC7: Volume: 100 CH:0 [176 7 100 0]";
const std::string PROGRAM_5 = "ProgramChange:5 CH:0 [192 5 0 0]";

// Text as a manual, a forum post, a spreadsheet or another editor gives it.
const ClipboardTextCase CLIPBOARD_TEXT_CASES[] = {
    {"hex_bytes", "B0 07 64", {VOLUME}},
    {"lower_case", "b0 07 64", {VOLUME}},
    {"blanks_around_and_between", "  B0   07\t64 \t", {VOLUME}},
    {"crlf_line_ends", "B0 07 64\r\nC0 05\r\n", {VOLUME, PROGRAM_5}},
    {"old_line_ends", "B0 07 64\rC0 05", {VOLUME, PROGRAM_5}},
    {"title_and_tab_before_the_hex", "CC7: Volume: 100 CH:0\tB0 07 64", {VOLUME}},
    {"any_label_before_the_tab", "Volume up\tb0 07 64\nPatch\tC0 05", {VOLUME, PROGRAM_5}},
    {"cells_of_a_table", "B0\t07\t64", {VOLUME}},
    {"one_digit_bytes", "C0 5", {PROGRAM_5}},
    {"running_status_across_lines",
     "90 3C 64\n3E 64",
     {"NoteOn:60 C3 100 CH:0 [144 60 100 0]", "NoteOn:62 D3 100 CH:0 [144 62 100 0]"}},
    {"message_across_lines", "90\n3C\n64", {"NoteOn:60 C3 100 CH:0 [144 60 100 0]"}},
    {"empty_and_blank_lines_skipped", "\n  \nC0 05\n\t\n\n", {PROGRAM_5}},
    {"system_exclusive_read_as_the_reader_does", "F0 7E 7F 06 01 F7\n01 02\nC0 05", {PROGRAM_5}},
    {"markers", "F8\nFA FB\nFC\nF2 00 08", {"Clock", "Start", "Continue", "Stop", "SPP"}},
    {"data_bytes_alone_make_no_row", "3C 64", {}},
    {"nothing", "", {}},
};

class ClipboardTextTest : public testing::TestWithParam<ClipboardTextCase> {};

// A tab can end a label or separate bytes: "Volume up\tb0 07 64" loses its label, while
// "B0\t07\t64" is one message. Lines are joined before messages are formed, so running status and
// unfinished messages carry over a line end.
TEST_P(ClipboardTextTest, ReadsTheHexAsTheReaderReadsAFile) {
    const auto read = midi::readClipboardText(GetParam().text);
    // The streamed message is evaluated only when the assertion fails; on success std::get would
    // throw, since the variant holds rows.
    ASSERT_TRUE(std::holds_alternative<midi::RowList>(read))
        << "refused line " << std::get<midi::UnreadableLine>(read).number;
    EXPECT_EQ(describe(std::get<midi::RowList>(read)), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Texts, ClipboardTextTest, testing::ValuesIn(CLIPBOARD_TEXT_CASES),
                         caseName<ClipboardTextCase>);

// The line number counts from 1 and includes empty lines, with CR LF as one line end. The text
// loses its outer blanks but keeps inner tabs: "\r\n\r\n  zz \r\n" gives 3 and "zz".
struct UnreadableTextCase {
    std::string name;
    std::string text;
    midi::UnreadableLine line;
};

const UnreadableTextCase UNREADABLE_TEXT_CASES[] = {
    {"title_without_bytes", "NoteOn:60 C3 100 CH:0", {1, "NoteOn:60 C3 100 CH:0"}},
    {"words_on_the_second_line", "B0 07 64\nhello world\nzz", {2, "hello world"}},
    {"empty_lines_count", "\r\n\r\n  zz \r\n", {3, "zz"}},
    {"three_digits", "B0 070 64", {1, "B0 070 64"}},
    {"prefixed_hex", "0xB0 0x07 0x64", {1, "0xB0 0x07 0x64"}},
    {"decimal_with_commas", "176, 7, 100", {1, "176, 7, 100"}},
    {"words_after_the_tab", "Volume\tloud", {1, "Volume\tloud"}},
    {"hex_before_the_tab_words_after", "B0 07 64\tvolume", {1, "B0 07 64\tvolume"}},
};

class UnreadableTextTest : public testing::TestWithParam<UnreadableTextCase> {};

TEST_P(UnreadableTextTest, NamesTheFirstLineWithoutBytes) {
    const auto read = midi::readClipboardText(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<midi::UnreadableLine>(read));
    EXPECT_EQ(std::get<midi::UnreadableLine>(read), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnreadableTextTest, testing::ValuesIn(UNREADABLE_TEXT_CASES),
                         caseName<UnreadableTextCase>);

} // namespace
