// Writes the benchmark's command file, so that a peer reader can be timed on the same bytes:
// make_fixture <path> <messages>
#include "bench/fixtures.hpp"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_fixture <path> <messages>\n";
        return 2;
    }
    bench::writeBytes(argv[1], bench::makeCommandBytes(std::stoul(argv[2])));
    return 0;
}
