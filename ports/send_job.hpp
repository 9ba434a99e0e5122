#pragma once

#include "core/midi_ports.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ports {

// A MIDI cable carries 31,250 bits a second, ten bits to a byte.
inline constexpr std::chrono::microseconds CABLE_TIME_PER_BYTE{320};

// Messages sent to an output on a thread of their own, no faster on average than a cable
// carries them. The thread holds its own copy of everything it uses, so the window's thread
// may give up on it: a send the system never returns from keeps only the thread.
class SendJob {
public:
    // Starts sending; messages are the encoded rows, one vector each.
    static std::shared_ptr<SendJob> start(std::shared_ptr<core::MidiOutput> output,
                                          std::vector<std::vector<std::uint8_t>> messages,
                                          std::chrono::microseconds per_byte = CABLE_TIME_PER_BYTE);

    // Stops between two messages.
    void cancel() { cancelled_ = true; }
    bool finished() const { return finished_; }
    std::size_t messagesSent() const { return sent_; }
    std::size_t messageCount() const { return count_; }
    // When the output was handed the message it has not yet taken; nothing while the thread is
    // between messages or has not started.
    std::optional<std::chrono::steady_clock::time_point> sendingSince() const;
    // The system's message when a send failed; read once finished.
    std::optional<std::string> error() const;

private:
    void run(std::shared_ptr<core::MidiOutput> output,
             std::vector<std::vector<std::uint8_t>> messages, std::chrono::microseconds per_byte);

    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::size_t> sent_{0};
    static constexpr auto NOT_SENDING = std::numeric_limits<std::chrono::steady_clock::rep>::min();
    std::atomic<std::chrono::steady_clock::rep> sending_since_{NOT_SENDING};
    std::size_t count_ = 0;
    mutable std::mutex error_mutex_;
    std::optional<std::string> error_;
};

} // namespace ports
