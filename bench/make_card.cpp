// Writes the benchmark's card: make_card <root> <entries>
#include "bench/fixtures.hpp"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_card <root> <entries>\n";
        return 2;
    }
    bench::makeCard(argv[1], std::stoul(argv[2]));
    return 0;
}
