#pragma once

#include "ports/thread_end.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ports {

// Threads that close MIDI clients off the window's thread (closing one can wait for a server
// that is gone), owned here: each is joined when this goes, all within one time limit, past
// which a client stuck in its system is left to end on its own.
class ClosingThreads {
public:
    explicit ClosingThreads(std::chrono::milliseconds patience = std::chrono::seconds(3))
        : patience_(patience) {}
    ~ClosingThreads() { joinAll(); }
    ClosingThreads(const ClosingThreads&) = delete;
    ClosingThreads& operator=(const ClosingThreads&) = delete;

    // Runs close on a thread of its own, or here when no thread is to be had.
    void close(std::function<void()> close);
    // Joins every thread, waiting for all of them until the time limit; returns how many were
    // still closing then and were left.
    std::size_t joinAll();

private:
    struct Closing {
        std::jthread thread;
        std::shared_ptr<ThreadEnd> end;
    };

    std::chrono::milliseconds patience_;
    std::mutex mutex_;
    std::vector<Closing> closings_;
};

} // namespace ports
