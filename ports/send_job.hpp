#pragma once

#include "core/midi_ports.hpp"
#include "midi/writer.hpp"
#include "ports/thread_end.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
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
    // Starts sending the messages, with a pause after each but the last once a cable would have
    // carried it.
    static std::unique_ptr<SendJob> start(std::shared_ptr<core::MidiOutput> output,
                                          midi::EncodedMessages messages,
                                          std::chrono::microseconds per_byte = CABLE_TIME_PER_BYTE,
                                          std::chrono::microseconds pause = {});
    SendJob(const SendJob&) = delete;
    SendJob& operator=(const SendJob&) = delete;
    ~SendJob() { stop(); }

    // Stops between two messages; a wait for the cable ends at once.
    void cancel() { thread_.request_stop(); }
    // Cancels and waits for the thread to end. True when it ended and was joined; false when it
    // was still inside the system's send after a moment, and was left to end on its own.
    bool stop();

    bool finished() const { return progress_->end.ended(); }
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
        std::atomic<std::size_t> sent{0};
        std::atomic<std::chrono::steady_clock::rep> sending_since{NOT_SENDING};
        std::mutex error_mutex;
        std::optional<std::string> error;
        ThreadEnd end;
    };

    SendJob() = default;
    static void run(std::stop_token stop, Progress& progress, core::MidiOutput& output,
                    const midi::EncodedMessages& messages, std::chrono::microseconds per_byte,
                    std::chrono::microseconds pause);

    std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
    std::size_t count_ = 0;
    std::jthread thread_;
};

} // namespace ports
