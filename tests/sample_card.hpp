#pragma once

#include <string>

// The syx folder of the sample card in examples/.
std::string sampleCard();
