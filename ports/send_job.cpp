#include "ports/send_job.hpp"

#include <exception>
#include <system_error>
#include <thread>

namespace ports {

std::shared_ptr<SendJob> SendJob::start(std::shared_ptr<core::MidiOutput> output,
                                        std::vector<std::vector<std::uint8_t>> messages,
                                        std::chrono::microseconds per_byte) {
    auto job = std::make_shared<SendJob>();
    job->count_ = messages.size();
    try {
        // Detached: a thread stuck in a system that died is left behind, not waited for.
        std::thread([job, output = std::move(output), messages = std::move(messages),
                     per_byte]() mutable {
            job->run(std::move(output), std::move(messages), per_byte);
        }).detach();
    } catch (const std::system_error& error) {
        const std::lock_guard lock(job->error_mutex_);
        job->error_ = error.what();
        job->finished_ = true;
    }
    return job;
}

void SendJob::run(std::shared_ptr<core::MidiOutput> output,
                  std::vector<std::vector<std::uint8_t>> messages,
                  std::chrono::microseconds per_byte) {
    const auto started = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    try {
        for (const std::vector<std::uint8_t>& message : messages) {
            if (cancelled_) {
                break;
            }
            // Each message leaves no earlier than a cable would have carried the bytes before
            // it, so the mean rate never passes the cable's.
            std::this_thread::sleep_until(started + per_byte * bytes);
            sending_since_ = std::chrono::steady_clock::now().time_since_epoch().count();
            output->send(message);
            sending_since_ = NOT_SENDING;
            bytes += message.size();
            ++sent_;
        }
    } catch (const std::exception& error) {
        const std::lock_guard lock(error_mutex_);
        error_ = error.what();
    }
    finished_ = true;
}

std::optional<std::chrono::steady_clock::time_point> SendJob::sendingSince() const {
    const auto since = sending_since_.load();
    if (since == NOT_SENDING) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(since));
}

std::optional<std::string> SendJob::error() const {
    const std::lock_guard lock(error_mutex_);
    return error_;
}

} // namespace ports
