#pragma once

#include <string>
#include <vector>

namespace core {

// The MIDI ports chosen for the run, by the names listed; an empty name is "None".
struct PortChoice {
    std::string output;
    std::string input;
    friend bool operator==(const PortChoice&, const PortChoice&) = default;
};

// The "MIDI Ports..." dialog over the ports found, opening with the current choice; answered
// with the new choice.
struct PortsRequest {
    using Answer = PortChoice;
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    PortChoice current;
};

} // namespace core
