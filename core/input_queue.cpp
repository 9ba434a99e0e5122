/*
 * Carries what a MIDI input delivers to the window: one side pushes bytes into a ring and adds to
 * atomic counts, the other polls and empties both. The kind given as Kept decides which bytes go
 * in and when they are handed over, so the window reads only whole messages. Messages that are not
 * kept leave just a count behind. The counts are raised with release and read with acquire, and
 * taking them sets them back to zero.
 */
#include "core/input_queue.hpp"

#include <algorithm>

namespace core {

template <class Kept> bool InputQueue<Kept>::waiting() const noexcept {
    return ring_.waiting() || counts_.left_out.load(std::memory_order_acquire) > 0 ||
           counts_.lost.load(std::memory_order_acquire) > 0 || failure_.waitingToBeTaken();
}

// Empties the ring first and the counts after it, each in a step of its own. A message lost in
// between is reported with this batch, while one handed over in between waits for the next.
// Exchange reads and zeroes at once, so no increment falls between the two.
template <class Kept> InputBatch InputQueue<Kept>::take() {
    InputBatch batch;
    ring_.takeInto(batch.bytes);
    batch.messages = Kept::messagesIn(batch.bytes);
    batch.left_out = counts_.left_out.exchange(0, std::memory_order_acquire);
    batch.lost = counts_.lost.exchange(0, std::memory_order_acquire);
    batch.failure = failure_.takeOnce();
    return batch;
}

// The header declares these two extern, so the template bodies above are compiled here alone;
// another kind of Kept needs its own line.
template class InputQueue<ChannelMessages>;
template class InputQueue<SysexMessages>;

namespace {

constexpr std::uint8_t SYSEX = 0xF0;
constexpr std::uint8_t CLOCK = 0xF8;
constexpr std::uint8_t ACTIVE_SENSING = 0xFE;

} // namespace

void ChannelMessages::push(std::span<const std::uint8_t> message, ByteRing& ring,
                           InputCounts& counts) noexcept {
    if (message.empty() || message[0] == CLOCK || message[0] == ACTIVE_SENSING) {
        return;
    }
    if (message[0] == SYSEX) {
        counts.left_out.fetch_add(1, std::memory_order_release);
        return;
    }
    // Room is checked for the whole message before its first byte is put, so a full ring never
    // holds a beginning without its end.
    if (ring.freeRoom() < message.size()) {
        counts.lost.fetch_add(1, std::memory_order_release);
        return;
    }
    for (std::size_t i = 0; i < message.size(); ++i) {
        ring.put(i, message[i]);
    }
    ring.handOver(message.size());
}

// Each message the systems deliver begins with its status byte, the only byte of it at 0x80 or
// above once system exclusive messages are left out.
std::size_t ChannelMessages::messagesIn(std::span<const std::uint8_t> bytes) noexcept {
    return static_cast<std::size_t>(
        std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte >= 0x80; }));
}

void SysexMessages::keep(ByteRing& ring, std::uint8_t byte) noexcept {
    // Once a byte has found no room, the rest of the message is refused too, even if the window
    // frees room meanwhile; otherwise the message would have a hole. With 4 bytes free, a message
    // of 6 puts offsets 0 to 3, and the fifth byte sets overflowed_.
    if (!overflowed_ && message_bytes_ < ring.freeRoom()) {
        ring.put(message_bytes_, byte);
    } else {
        overflowed_ = true;
    }
    // Counts refused bytes as well, so that the unfinished count tells the message's full length.
    ++message_bytes_;
}

void SysexMessages::push(std::span<const std::uint8_t> message, ByteRing& ring,
                         InputCounts& counts) noexcept {
    for (const std::uint8_t byte : message) {
        // Read before take, which may change the state: a Begin inside a message means that the
        // earlier one never ended.
        const bool was_in_message = assembler_.inMessage();
        switch (assembler_.take(byte)) {
        case midi::SysexStep::Begin:
            if (was_in_message) {
                counts.left_out.fetch_add(1, std::memory_order_release);
            }
            // Bytes of an abandoned message were never handed over, so starting again at offset 0
            // writes over them.
            message_bytes_ = 0;
            overflowed_ = false;
            keep(ring, byte);
            break;
        case midi::SysexStep::Data:
            keep(ring, byte);
            break;
        case midi::SysexStep::End:
            keep(ring, byte);
            if (overflowed_) {
                counts.lost.fetch_add(1, std::memory_order_release);
            } else {
                ring.handOver(message_bytes_);
            }
            message_bytes_ = 0;
            break;
        case midi::SysexStep::CutShort:
            counts.left_out.fetch_add(1, std::memory_order_release);
            message_bytes_ = 0;
            break;
        case midi::SysexStep::Outside:
        case midi::SysexStep::RealTime:
            break;
        }
    }
    // Stored once per push: a push of F0 01 02 leaves 3, and one that ends between messages leaves
    // 0.
    counts.unfinished.store(message_bytes_, std::memory_order_release);
}

// Each message handed over holds one 0xF7, its last byte.
std::size_t SysexMessages::messagesIn(std::span<const std::uint8_t> bytes) noexcept {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), midi::SYSEX_END));
}

} // namespace core
