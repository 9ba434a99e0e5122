/*
 * Sorts incoming MIDI messages by their first byte and hands the kept ones to the taking thread
 * through a ring, with counters beside it that each take() swaps to zero, so that no count is
 * reported twice.
 */
#include "core/capture_queue.hpp"

namespace core {

namespace {

constexpr std::uint8_t SYSEX = 0xF0;
constexpr std::uint8_t CLOCK = 0xF8;
constexpr std::uint8_t ACTIVE_SENSING = 0xFE;

} // namespace

CaptureQueue::CaptureQueue(std::size_t room) : ring_(room) {}

void CaptureQueue::push(std::span<const std::uint8_t> message) noexcept {
    if (message.empty() || message[0] == CLOCK || message[0] == ACTIVE_SENSING) {
        return;
    }
    if (message[0] == SYSEX) {
        sysex_.fetch_add(1, std::memory_order_release);
        return;
    }
    // Room is checked before the first put, so a message goes in whole or not at all: with 2 bytes
    // free, a 3-byte message adds 1 to lost_.
    if (ring_.freeRoom() < message.size()) {
        lost_.fetch_add(1, std::memory_order_release);
        return;
    }
    for (std::size_t i = 0; i < message.size(); ++i) {
        ring_.put(i, message[i]);
    }
    ring_.handOver(message.size());
}

bool CaptureQueue::waiting() const noexcept {
    return ring_.waiting() || sysex_.load(std::memory_order_acquire) > 0 ||
           lost_.load(std::memory_order_acquire) > 0 || failure_.waitingToBeTaken();
}

CaptureBatch CaptureQueue::take() {
    CaptureBatch batch;
    ring_.takeInto(batch.bytes);
    batch.sysex_left_out = sysex_.exchange(0, std::memory_order_acquire);
    batch.lost = lost_.exchange(0, std::memory_order_acquire);
    batch.failure = failure_.takeOnce();
    return batch;
}

} // namespace core
