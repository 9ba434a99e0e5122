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

std::string noteName(int midi_note_number);

// Appends noteName(midi_note_number) to out without a temporary string.
void appendNoteName(std::string& out, int midi_note_number);

} // namespace midi
