#include "ports/closing_threads.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace ports {

void ClosingThreads::close(std::function<void()> close) {
    auto end = std::make_shared<ThreadEnd>();
    const std::lock_guard lock(mutex_);
    // Those that are over are joined now, so that a long run does not collect them.
    std::erase_if(closings_, [](Closing& closing) {
        if (!closing.end->ended()) {
            return false;
        }
        closing.thread.join();
        return true;
    });
    try {
        closings_.push_back(
            {std::jthread([end, close]() noexcept {
                 try {
                     close();
                 } catch (const std::exception&) { // a system that fails while closing: closed
                 }
                 end->signal();
             }),
             end});
    } catch (const std::system_error&) {
        close();
    }
}

std::size_t ClosingThreads::joinAll() {
    std::vector<Closing> closings;
    {
        const std::lock_guard lock(mutex_);
        closings = std::exchange(closings_, {});
    }
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    return static_cast<std::size_t>(
        std::count_if(closings.begin(), closings.end(),
                      [&](Closing& c) { return !joinOrLeave(c.thread, *c.end, deadline); }));
}

} // namespace ports
