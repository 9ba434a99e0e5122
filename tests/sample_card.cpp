#include "sample_card.hpp"

// The build gives the path to this one file only: every other test source then compiles the same
// in each clone of the project, and a second clone takes them from the compiler cache.
std::string sampleCard() {
    return SAMPLE_CARD;
}
