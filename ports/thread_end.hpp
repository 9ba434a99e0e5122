#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ports {

// The end of a thread's work, told by the thread and waited for by its owner.
class ThreadEnd {
public:
    void signal() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        ended_signal_.notify_all();
    }
    bool ended() const {
        const std::lock_guard lock(mutex_);
        return ended_;
    }
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const {
        std::unique_lock lock(mutex_);
        return ended_signal_.wait_until(lock, deadline, [this] { return ended_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_signal_;
    bool ended_ = false;
};

// Joins the thread once its work has ended, waiting until the deadline; a thread still at work
// then (inside a system call that does not return) is left to end on its own, and false says
// so. See the .cpp for why a thread that ended is never detached.
bool joinOrLeave(std::jthread& thread, const ThreadEnd& end,
                 std::chrono::steady_clock::time_point deadline);

} // namespace ports
