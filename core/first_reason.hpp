#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The first reason any thread gives for something that stopped, kept for another thread to read.
// Setting it takes no lock and allocates nothing, so that a real-time thread (JACK's) may: the
// text goes into room of its own, cut to fit.
class FirstReason {
public:
    static constexpr std::size_t ROOM = 256;

    void set(std::string_view reason) noexcept {
        int none = EMPTY;
        if (!state_.compare_exchange_strong(none, WRITING, std::memory_order_acquire)) {
            return;
        }
        size_ = std::min(reason.size(), ROOM);
        std::copy_n(reason.begin(), size_, text_.begin());
        state_.store(SET, std::memory_order_release);
    }

    bool isSet() const noexcept { return state_.load(std::memory_order_acquire) == SET; }

    std::optional<std::string> get() const {
        if (state_.load(std::memory_order_acquire) != SET) {
            return std::nullopt;
        }
        return std::string(text_.data(), size_);
    }
    // For the one thread that reads it: the reason the first time it is asked for once set,
    // nothing before and after.
    std::optional<std::string> takeOnce() {
        if (taken_) {
            return std::nullopt;
        }
        auto reason = get();
        taken_ = reason.has_value();
        return reason;
    }
    bool waitingToBeTaken() const noexcept { return !taken_ && isSet(); }

private:
    static constexpr int EMPTY = 0;
    static constexpr int WRITING = 1;
    static constexpr int SET = 2;

    std::atomic<int> state_{EMPTY};
    std::size_t size_ = 0;
    std::array<char, ROOM> text_{};
    bool taken_ = false; // the reading thread's own
};

} // namespace core
