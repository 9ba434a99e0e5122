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

} // namespace midi
