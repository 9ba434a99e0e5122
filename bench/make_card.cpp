// Writes the start-up benchmark's card: make_card <root> <files>, the files spread over the
// folders of a card a person keeps.
#include "bench/fixtures.hpp"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_card <root> <files>\n";
        return 2;
    }
    bench::makeCard(argv[1], bench::SMALL_CARD_FANS, std::stoul(argv[2]));
    return 0;
}
