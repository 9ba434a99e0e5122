// Writes the benchmark's Standard MIDI File, so that a peer library can be timed on the same
// bytes: make_midi_fixture <path> <channel messages>
#include "bench/fixtures.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_midi_fixture <path> <channel messages>\n";
        return 2;
    }
    bench::writeBytes(argv[1], bench::makeMidiFileBytes(std::stoul(argv[2])));
    return 0;
}
