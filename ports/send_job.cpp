#include "ports/send_job.hpp"

#include <algorithm>
#include <exception>
#include <system_error>

namespace ports {

namespace {

// How long a stopped job waits for its thread: one message at a cable's pace is a millisecond.
constexpr std::chrono::milliseconds PATIENCE{100};

} // namespace

std::unique_ptr<SendJob> SendJob::start(std::shared_ptr<core::MidiOutput> output,
                                        midi::EncodedMessages messages,
                                        std::chrono::microseconds per_byte,
                                        std::chrono::microseconds pause) {
    std::unique_ptr<SendJob> job(new SendJob);
    job->count_ = messages.size();
    try {
        job->thread_ = std::jthread([progress = job->progress_, output = std::move(output),
                                     messages = std::move(messages), per_byte,
                                     pause](const std::stop_token& stop) {
            run(stop, *progress, *output, messages, per_byte, pause);
        });
    } catch (const std::system_error& error) {
        {
            const std::lock_guard lock(job->progress_->error_mutex);
            job->progress_->error = error.what();
        }
        job->progress_->end.signal();
    }
    return job;
}

bool SendJob::stop() {
    cancel();
    return joinOrLeave(thread_, progress_->end, std::chrono::steady_clock::now() + PATIENCE);
}

void SendJob::run(std::stop_token stop, Progress& progress, core::MidiOutput& output,
                  const midi::EncodedMessages& messages, std::chrono::microseconds per_byte,
                  std::chrono::microseconds pause) {
    const auto started = std::chrono::steady_clock::now();
    // When the instrument has stored the message before: the next one leaves no earlier.
    auto stored = started;
    std::size_t bytes = 0;
    std::mutex pace_mutex;
    std::condition_variable_any pace;
    try {
        for (std::size_t at = 0; at < messages.size(); ++at) {
            const std::span<const std::uint8_t> message = messages[at];
            // Each message leaves no earlier than a cable would have carried the bytes before
            // it, so the mean rate never passes the cable's. Cancel ends the wait.
            {
                std::unique_lock lock(pace_mutex);
                pace.wait_until(lock, stop,
                                std::max<std::chrono::steady_clock::time_point>(
                                    started + per_byte * bytes, stored),
                                [] { return false; });
            }
            if (stop.stop_requested()) {
                break;
            }
            progress.sending_since = std::chrono::steady_clock::now().time_since_epoch().count();
            output.send(message);
            progress.sending_since = NOT_SENDING;
            // The pause counts from the moment the cable has carried the message, however late
            // it went: a send that fell behind does not catch up by cutting a pause short.
            if (pause > std::chrono::microseconds::zero()) {
                stored = std::chrono::steady_clock::now() + per_byte * message.size() + pause;
            }
            bytes += message.size();
            ++progress.sent;
        }
    } catch (const std::exception& error) {
        const std::lock_guard lock(progress.error_mutex);
        progress.error = error.what();
    }
    progress.end.signal();
}

std::optional<std::chrono::steady_clock::time_point> SendJob::sendingSince() const {
    const auto since = progress_->sending_since.load();
    if (since == NOT_SENDING) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(since));
}

std::optional<std::string> SendJob::error() const {
    const std::lock_guard lock(progress_->error_mutex);
    return progress_->error;
}

} // namespace ports
