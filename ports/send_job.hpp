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
#include <thread>
#include <vector>

namespace ports {

using core::CABLE_TIME_PER_BYTE;

// Messages sent to an output on a thread of their own, no faster on average than a cable
// carries them. The thread holds its own copy of everything it uses, so the window's thread
// may give up on it: a send the system never returns from keeps only the thread.
class SendJob {
public:
    // Starts sending; messages are the encoded rows, one vector each.
    static std::unique_ptr<SendJob> start(std::shared_ptr<core::MidiOutput> output,
                                          std::vector<std::vector<std::uint8_t>> messages,
                                          std::chrono::microseconds per_byte = CABLE_TIME_PER_BYTE);
    SendJob(const SendJob&) = delete;
    SendJob& operator=(const SendJob&) = delete;
    // Stops the thread between two messages and waits for it to end; a thread still inside a
    // send after a moment is left behind.
    ~SendJob();

    // Stops between two messages.
    void cancel() { progress_->cancelled = true; }
    bool finished() const { return progress_->finished; }
    std::size_t messagesSent() const { return progress_->sent; }
    std::size_t messageCount() const { return count_; }
    // When the output was handed the message it has not yet taken; nothing while the thread is
    // between messages or has not started.
    std::optional<std::chrono::steady_clock::time_point> sendingSince() const;
    // The system's message when a send failed; read once finished.
    std::optional<std::string> error() const;

private:
    static constexpr auto NOT_SENDING = std::numeric_limits<std::chrono::steady_clock::rep>::min();
    // What the thread and the window's thread share.
    struct Progress {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> finished{false};
        std::atomic<std::size_t> sent{0};
        std::atomic<std::chrono::steady_clock::rep> sending_since{NOT_SENDING};
        std::mutex error_mutex;
        std::optional<std::string> error;
    };

    SendJob() = default;
    static void run(Progress& progress, core::MidiOutput& output,
                    const std::vector<std::vector<std::uint8_t>>& messages,
                    std::chrono::microseconds per_byte);

    std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
    std::size_t count_ = 0;
    std::thread thread_;
};

} // namespace ports
