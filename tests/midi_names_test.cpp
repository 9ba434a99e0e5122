/*
 * Checks the texts midi gives to numbers: note names, controller names, and General MIDI program
 * and drum names. Two case tables feed parameterized tests that pin single results, chiefly at the
 * edges of a range. Plain loops then walk whole ranges and hold each number to a rule, so a wrong
 * entry between the table's samples also shows up. The tests share only constant tables, so they
 * can run in any order.
 */
#include "midi/names.hpp"
#include "midi/rows.hpp"
#include "midi_test_support.hpp"

#include <gtest/gtest.h>

namespace {

struct NoteCase {
    const char* name;
    int note;
    const char* expected;
};

// Twelve notes make an octave and note 0 is C-2, so the octave is the note divided by 12, rounded
// down, minus 2. Note 66 is 5 * 12 + 6, which gives F# in octave 3. The rounding must go down
// below zero too: -1 becomes -1 * 12 + 11, hence B-3.
const NoteCase NOTE_CASES[] = {
    {"lowest_note", 0, "C-2"},
    {"octave_below_below_c0", 11, "B-2"},
    {"c_minus_one", 12, "C-1"},
    {"b_below_c0_is_octave_minus_one", 23, "B-1"},
    {"c0_is_first_c", 24, "C0"},
    {"middle_c", 60, "C3"},
    {"one_letter_name_has_no_blank", 64, "E3"},
    {"sharp", 66, "F#3"},
    {"a3", 69, "A3"},
    {"a_sharp3", 70, "A#3"},
    {"c4", 72, "C4"},
    {"highest_note", 127, "G8"},
    {"any_integer_below_range", -1, "B-3"},
};

class NoteNameTest : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteNameTest, NamesNote) {
    EXPECT_EQ(midi::noteName(GetParam().note), GetParam().expected);
}

// GoogleTest requires the names caseName returns to be unique here and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Notes, NoteNameTest, testing::ValuesIn(NOTE_CASES), caseName<NoteCase>);

TEST(NoteNameTest, EveryMidiNoteHasABlankFreeNameInOctavesMinus2To8) {
    for (int note = 0; note < 128; ++note) {
        const std::string name = midi::noteName(note);
        EXPECT_EQ(name.find(' '), std::string::npos) << note;
        // The octave starts after the letter and an optional sharp: "F#3" is cut at 2 and "C-2" at
        // 1, where stoi also reads the minus sign.
        const int octave = std::stoi(name.substr(name[1] == '#' ? 2 : 1));
        EXPECT_GE(octave, -2) << note;
        EXPECT_LE(octave, 8) << note;
    }
}

// Literal comparison makes a change of even one letter fail. The names of controllers 7 and 127
// also stand in the expected titles of the read cases.
TEST(ControllerNamesTest, KeepTheirExactSpellings) {
    EXPECT_EQ(midi::CC_names[0], "Bank Select MSB");
    EXPECT_EQ(midi::CC_names[3], "Undefined 3");
    EXPECT_EQ(midi::CC_names[7], "Volume");
    EXPECT_EQ(midi::CC_names[64], "Damper Pedal");
    EXPECT_EQ(midi::CC_names[66], "Sustenuto Pedal");
    EXPECT_EQ(midi::CC_names[71], "Sound Controller 2 Resonance");
    EXPECT_EQ(midi::CC_names[85], "undefined 85");
    EXPECT_EQ(midi::CC_names[92], "Effect 2 Depth Tremelo");
    EXPECT_EQ(midi::CC_names[99], "NRPN MBB");
    EXPECT_EQ(midi::CC_names[127], "Poly Mode");
}

TEST(ControllerNamesTest, PlaceholderRangesFollowTheirPatterns) {
    for (int number = 0; number < 128; ++number) {
        const auto name = midi::CC_names[static_cast<std::size_t>(number)];
        EXPECT_FALSE(name.empty()) << number;
        EXPECT_NE(name.back(), ' ') << number;
        // Placeholders come in two spellings, and these two conditions fix which numbers use the
        // capital and which the small letter.
        const bool capital = number == 3 || number == 9 || number == 14 || number == 15 ||
                             (number >= 20 && number <= 31);
        const bool small = (number >= 85 && number <= 87) || number == 89 || number == 90 ||
                           (number >= 102 && number <= 119);
        if (capital) {
            EXPECT_EQ(name, "Undefined " + std::to_string(number));
        } else if (small) {
            EXPECT_EQ(name, "undefined " + std::to_string(number));
        } else if (number >= 32 && number <= 63) {
            // Controllers 32 to 63 carry the number of their partner 32 lower, so 39 is "LSB 7".
            EXPECT_EQ(name, "LSB " + std::to_string(number - 32));
        } else {
            // Leaving out the first letter catches both spellings of the placeholder with one
            // search.
            EXPECT_EQ(name.find("ndefined"), std::string_view::npos) << number;
        }
    }
}

// The General MIDI names at the edges of their tables, and the line a message's sound gets.
struct GmCase {
    const char* name;
    int cmd;
    int channel; // the status byte's low four bits: 9 is channel 10
    // An int, so that values no data byte can hold, such as -1 and 128, can be tried.
    int data1;
    // Empty when the message gets no sound line.
    const char* expected;
};

// Programs are sent from 0 but shown from 1: data1 5 reads "program 6". Drum names depend on the
// channel, so key 38 has one on channel 9 and none on 8, while a program keeps its name on channel
// 9.
const GmCase GM_CASES[] = {
    {"first_program_is_general_midi_1", midi::PROGRAM_CHANGE, 0, 0,
     "General MIDI program 1: Acoustic Grand Piano"},
    {"middle_program", midi::PROGRAM_CHANGE, 3, 5, "General MIDI program 6: Electric Piano 2"},
    {"last_program_is_general_midi_128", midi::PROGRAM_CHANGE, 9, 127,
     "General MIDI program 128: Gunshot"},
    {"program_past_the_table", midi::PROGRAM_CHANGE, 0, 128, ""},
    {"program_below_the_table", midi::PROGRAM_CHANGE, 0, -1, ""},
    {"key_below_the_drum_map", midi::NOTE_ON, 9, 34, ""},
    {"first_drum", midi::NOTE_ON, 9, 35, "General MIDI drum: Acoustic Bass Drum"},
    {"snare_by_note_off", midi::NOTE_OFF, 9, 38, "General MIDI drum: Acoustic Snare"},
    {"last_drum_by_aftertouch", midi::POLY_AFTERTOUCH, 9, 81, "General MIDI drum: Open Triangle"},
    {"key_above_the_drum_map", midi::NOTE_ON, 9, 82, ""},
    {"note_on_channel_9_is_no_drum", midi::NOTE_ON, 8, 38, ""},
    {"controller_on_channel_10_is_no_drum", midi::CONTROL_CHANGE, 9, 38, ""},
    {"channel_pressure_is_no_program", midi::CHANNEL_PRESSURE, 0, 5, ""},
};

class GmSoundLineTest : public testing::TestWithParam<GmCase> {};

TEST_P(GmSoundLineTest, NamesTheSoundGeneralMidiGivesIt) {
    const GmCase& c = GetParam();
    EXPECT_EQ(midi::gmSoundLine(c.cmd, c.channel, c.data1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(GeneralMidi, GmSoundLineTest, testing::ValuesIn(GM_CASES),
                         caseName<GmCase>);

TEST(GeneralMidiNamesTest, EveryProgramAndOnlyKeys35To81HaveANameWithoutStrayBlanks) {
    // Starts and ends one step outside the program range, so the bounds themselves are tested.
    for (int number = -1; number <= 128; ++number) {
        const std::string_view program = midi::gmProgramName(number);
        const std::string_view drum = midi::gmDrumName(number);
        // Comparing two bools fails both for a missing name and for one that should not exist.
        EXPECT_EQ(program.empty(), number < 0 || number > 127) << number;
        EXPECT_EQ(drum.empty(), number < 35 || number > 81) << number;
        for (const std::string_view name : {program, drum}) {
            // front() and back() are undefined on an empty view, and key 34, for instance, has a
            // program name but no drum name.
            if (!name.empty()) {
                EXPECT_NE(name.front(), ' ') << number;
                EXPECT_NE(name.back(), ' ') << number;
            }
        }
    }
}

} // namespace
