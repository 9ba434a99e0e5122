#pragma once

#include <array>
#include <string>
#include <string_view>

namespace midi {

// Twelve note names from C, two characters each; one-letter names carry a trailing blank.
inline constexpr std::string_view note_names = "C C#D D#E F F#G G#A A#B ";

// The MIDI note number that is named C0.
inline constexpr int first_c = 24;

extern const std::array<std::string_view, 128> CC_names;

// A note's name in two parts: its letter with an optional "#", and its octave, which counts
// down into negative numbers below C0 (rounded toward minus infinity, so the letter stays right).
struct NoteParts {
    std::string_view letter;
    int octave;
};

constexpr NoteParts noteParts(int midi_note_number) {
    const int n = midi_note_number - first_c;
    const int octave = n / 12 - (n % 12 < 0 ? 1 : 0);
    const auto slot = static_cast<std::size_t>(n - 12 * octave);
    const std::string_view pair = note_names.substr(slot * 2, 2);
    return {pair.back() == ' ' ? pair.substr(0, 1) : pair, octave};
}

std::string noteName(int midi_note_number);

// Appends noteName(midi_note_number) to out without a temporary string.
void appendNoteName(std::string& out, int midi_note_number);

// The General MIDI Level 1 sound set, by the program number a Program Change carries (0..127;
// General MIDI counts them 1..128). Empty outside 0..127.
std::string_view gmProgramName(int program) noexcept;

// The General MIDI Level 1 percussion key map, which sounds on channel 10 (channel field 9): the
// drum of notes 35..81; empty for every other note.
std::string_view gmDrumName(int note) noexcept;

// Channel 10 as the status byte's low four bits count it.
inline constexpr int GM_DRUM_CHANNEL = 9;

// What General MIDI names the sound a message picks: the program of a Program Change
// ("General MIDI program 6: Electric Piano 2" for program 5), or the drum of a note or a key's
// aftertouch on channel 10 ("General MIDI drum: Acoustic Snare"); empty where it names none.
std::string gmSoundLine(int cmd, int channel, int data1);

} // namespace midi
