#include "core/capture_queue.hpp"

#include <algorithm>

namespace core {

namespace {

constexpr std::uint8_t SYSEX = 0xF0;
constexpr std::uint8_t CLOCK = 0xF8;
constexpr std::uint8_t ACTIVE_SENSING = 0xFE;

} // namespace

CaptureQueue::CaptureQueue(std::size_t room)
    : room_(room), ring_(std::make_unique<std::uint8_t[]>(room)) {}

void CaptureQueue::push(std::span<const std::uint8_t> message) noexcept {
    if (message.empty() || message[0] == CLOCK || message[0] == ACTIVE_SENSING) {
        return;
    }
    if (message[0] == SYSEX) {
        sysex_.fetch_add(1, std::memory_order_release);
        return;
    }
    const std::size_t written = written_.load(std::memory_order_relaxed);
    if (room_ - (written - read_.load(std::memory_order_acquire)) < message.size()) {
        lost_.fetch_add(1, std::memory_order_release);
        return;
    }
    for (std::size_t i = 0; i < message.size(); ++i) {
        ring_[(written + i) % room_] = message[i];
    }
    written_.store(written + message.size(), std::memory_order_release);
}

bool CaptureQueue::waiting() const noexcept {
    return written_.load(std::memory_order_acquire) != read_.load(std::memory_order_relaxed) ||
           sysex_.load(std::memory_order_acquire) > 0 ||
           lost_.load(std::memory_order_acquire) > 0 || (!failure_taken_ && failure_.isSet());
}

CaptureBatch CaptureQueue::take() {
    CaptureBatch batch;
    const std::size_t read = read_.load(std::memory_order_relaxed);
    const std::size_t written = written_.load(std::memory_order_acquire);
    // What the ring holds is at most two runs: up to its end, and on from its start.
    const std::uint8_t* const ring = ring_.get();
    const std::size_t start = read % room_;
    const std::size_t first_run = std::min(written - read, room_ - start);
    batch.bytes.reserve(written - read);
    batch.bytes.insert(batch.bytes.end(), ring + start, ring + start + first_run);
    batch.bytes.insert(batch.bytes.end(), ring, ring + (written - read - first_run));
    read_.store(written, std::memory_order_release);
    batch.sysex_left_out = sysex_.exchange(0, std::memory_order_acquire);
    batch.lost = lost_.exchange(0, std::memory_order_acquire);
    if (!failure_taken_) {
        batch.failure = failure_.get();
        failure_taken_ = batch.failure.has_value();
    }
    return batch;
}

} // namespace core
