#include "core/capture_queue.hpp"

#include <utility>

namespace core {

namespace {

constexpr std::uint8_t SYSEX = 0xF0;
constexpr std::uint8_t CLOCK = 0xF8;
constexpr std::uint8_t ACTIVE_SENSING = 0xFE;

} // namespace

bool CaptureQueue::push(std::span<const std::uint8_t> message) {
    if (message.empty() || message[0] == CLOCK || message[0] == ACTIVE_SENSING) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    const bool was_waiting = waiting();
    if (message[0] == SYSEX) {
        ++batch_.sysex_left_out;
    } else {
        batch_.bytes.insert(batch_.bytes.end(), message.begin(), message.end());
    }
    return !was_waiting;
}

bool CaptureQueue::fail(std::string reason) {
    const std::lock_guard lock(mutex_);
    const bool was_waiting = waiting();
    batch_.failure = std::move(reason);
    return !was_waiting;
}

CaptureBatch CaptureQueue::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(batch_, {});
}

} // namespace core
