#pragma once

#include "core/midi_ports.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ports {

// MIDI ports in memory, for tests: outputs record what was sent to them, inputs deliver what
// the test plays into them, on the test's thread. A port can vanish, or stop answering.
class FakePorts : public core::MidiPorts {
public:
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;

    std::vector<std::string> outputNames() override { return outputs; }
    std::vector<std::string> inputNames() override { return inputs; }
    std::unique_ptr<core::MidiOutput> openOutput(const std::string& name) override;
    std::unique_ptr<core::MidiInput> openInput(const std::string& name,
                                               core::InputReceiver receiver) override;

    // The messages an output received, one vector each, in order.
    std::vector<std::vector<std::uint8_t>> sent(const std::string& output) const;
    // When each of them arrived.
    std::vector<std::chrono::steady_clock::time_point> sentAt(const std::string& output) const;
    // Removes a port: opening it fails, and an open one fails its next send or, for an input,
    // tells its receiver it stopped.
    void vanish(const std::string& name);
    // The output's sends from the nth on (counted from 0) wait until answer() is called.
    void hangAfter(const std::string& output, std::size_t sends);
    void answer();
    // Plays a message into an open input; false when it is not open.
    bool play(const std::string& input, const std::vector<std::uint8_t>& message);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_ = makeShared();
    static std::shared_ptr<Shared> makeShared();
};

} // namespace ports
