#pragma once

#include "core/byte_ring.hpp"
#include "core/first_reason.hpp"
#include "midi/sysex.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// What an input's queue received since the window last took it.
struct InputBatch {
    std::vector<std::uint8_t> bytes;    // the kept messages back to back, each whole
    std::size_t messages = 0;           // how many bytes holds
    std::size_t left_out = 0;           // messages counted and not kept, as the kind kept says
    std::size_t lost = 0;               // messages that found the ring full
    std::optional<std::string> failure; // the input stopped, with the system's reason
};

// The counts the input's side keeps for the window's.
struct InputCounts {
    std::atomic<std::size_t> left_out{0};
    std::atomic<std::size_t> lost{0};
    // The bytes so far of a message begun and not ended.
    std::atomic<std::size_t> unfinished{0};
};

// Messages from an input's thread to the window's thread. The input's side takes no lock and
// allocates nothing, since a JACK input calls it on the server's real-time thread: what the
// kind Kept keeps of each message goes into a ring of fixed room, and a message that finds the
// ring full is counted as lost. The window looks whether anything waits on its own clock and
// takes it all; nothing on the input's side wakes it. One thread pushes; any thread may fail.
template <class Kept> class InputQueue {
public:
    static constexpr std::size_t ROOM = Kept::ROOM;

    explicit InputQueue(std::size_t room = ROOM) : ring_(room) {}

    void push(std::span<const std::uint8_t> message) noexcept {
        kept_.push(message, ring_, counts_);
    }
    void fail(std::string_view reason) noexcept { failure_.set(reason); }

    // From the window's thread.
    bool waiting() const noexcept;
    InputBatch take();
    // Once the input is closed, what an unfinished message would have held.
    std::size_t unfinishedBytes() const noexcept {
        return counts_.unfinished.load(std::memory_order_acquire);
    }

private:
    ByteRing ring_;
    Kept kept_; // the input's own
    InputCounts counts_;
    FirstReason failure_;
};

// A capture's: channel messages kept whole, system exclusive messages only counted as left out,
// clock and active sensing dropped.
class ChannelMessages {
public:
    // Bytes of channel messages: seconds of the fastest stream a person plays, where the window
    // takes a batch every few milliseconds.
    static constexpr std::size_t ROOM = std::size_t{1} << 16;

    void push(std::span<const std::uint8_t> message, ByteRing& ring, InputCounts& counts) noexcept;
    static std::size_t messagesIn(std::span<const std::uint8_t> bytes) noexcept;
};

// A receive's: system exclusive messages assembled byte by byte as they come (a message may
// arrive in pieces, real-time bytes inside it), put into the ring as each grows and handed over
// once its 0xF7 is in: the window never sees part of one. Everything outside the messages
// (channel messages, clock, active sensing) is dropped; a message another status byte ends
// unfinished is counted as left out, and one that outgrows the room left is dropped whole and
// counted as lost.
class SysexMessages {
public:
    // Seconds of a fast dump over a software port, where the window takes a batch every few
    // milliseconds; a single message must fit in it whole.
    static constexpr std::size_t ROOM = std::size_t{1} << 20;

    void push(std::span<const std::uint8_t> message, ByteRing& ring, InputCounts& counts) noexcept;
    static std::size_t messagesIn(std::span<const std::uint8_t> bytes) noexcept;

private:
    void keep(ByteRing& ring, std::uint8_t byte) noexcept;

    // The message under way, its bytes put into the ring so far, and whether it has outgrown
    // the room.
    midi::SysexAssembler assembler_;
    std::size_t message_bytes_ = 0;
    bool overflowed_ = false;
};

extern template class InputQueue<ChannelMessages>;
extern template class InputQueue<SysexMessages>;

using CaptureQueue = InputQueue<ChannelMessages>;
using SysexQueue = InputQueue<SysexMessages>;

} // namespace core
