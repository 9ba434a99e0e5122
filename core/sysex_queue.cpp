/*
 * Assembles an input's bytes into whole messages inside the ring. keep writes each byte beyond
 * what was already handed over, and handOver at the end byte releases the message to take. A
 * message given up needs no cleaning: with the count back at 0, the next one overwrites it.
 */
#include "core/sysex_queue.hpp"

#include <algorithm>

namespace core {

SysexQueue::SysexQueue(std::size_t room) : ring_(room) {}

// Once set, the overflow lasts for the rest of the message: if take freed room midway, later bytes
// would otherwise follow a gap. With 4 bytes free, a message of 6 stores four and still counts 6.
void SysexQueue::keep(std::uint8_t byte) noexcept {
    if (!overflowed_ && message_bytes_ < ring_.freeRoom()) {
        ring_.put(message_bytes_, byte);
    } else {
        overflowed_ = true;
    }
    ++message_bytes_;
}

void SysexQueue::push(std::span<const std::uint8_t> message) noexcept {
    for (const std::uint8_t byte : message) {
        // Read before take changes the assembler's state; a Begin inside a message means the
        // earlier one never ended.
        const bool was_in_message = assembler_.inMessage();
        switch (assembler_.take(byte)) {
        case midi::SysexStep::Begin:
            if (was_in_message) {
                cut_short_.fetch_add(1, std::memory_order_release);
            }
            message_bytes_ = 0;
            overflowed_ = false;
            keep(byte);
            break;
        case midi::SysexStep::Data:
            keep(byte);
            break;
        case midi::SysexStep::End:
            keep(byte);
            if (overflowed_) {
                lost_.fetch_add(1, std::memory_order_release);
            } else {
                ring_.handOver(message_bytes_);
            }
            message_bytes_ = 0;
            break;
        case midi::SysexStep::CutShort:
            cut_short_.fetch_add(1, std::memory_order_release);
            message_bytes_ = 0;
            break;
        case midi::SysexStep::Outside:
        case midi::SysexStep::RealTime:
            break;
        }
    }
    unfinished_.store(message_bytes_, std::memory_order_release);
}

SysexBatch SysexQueue::take() {
    SysexBatch batch;
    ring_.takeInto(batch.bytes);
    // Each message handed over holds one 0xF7, its last byte.
    batch.messages = static_cast<std::size_t>(
        std::count(batch.bytes.begin(), batch.bytes.end(), midi::SYSEX_END));
    // Reading and zeroing in one step keeps an increment made by the input's thread meanwhile for
    // the next batch.
    batch.cut_short = cut_short_.exchange(0, std::memory_order_acquire);
    batch.lost = lost_.exchange(0, std::memory_order_acquire);
    batch.failure = failure_.takeOnce();
    return batch;
}

} // namespace core
