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

// What a receive of system exclusive messages got since the window last took it.
struct SysexBatch {
    std::vector<std::uint8_t> bytes; // complete messages back to back, each 0xF0 ... 0xF7
    std::size_t messages = 0;
    std::size_t cut_short = 0;          // messages another status byte ended unfinished
    std::size_t lost = 0;               // messages that found the ring full
    std::optional<std::string> failure; // the input stopped, with the system's reason
};

// System exclusive messages from an input's thread to the window's, as the capture queue hands
// over channel messages: the input's side takes no lock and allocates nothing. It assembles the
// messages byte by byte as they come (a message may arrive in pieces, real-time bytes inside it),
// puts each into the ring as it grows and hands it over once its 0xF7 is in: the window never
// sees part of one. Everything outside the messages (channel messages, clock, active sensing)
// is dropped; a message that outgrows the room left is dropped whole and counted as lost.
// One thread pushes; any thread may fail.
class SysexQueue {
public:
    // Seconds of a fast dump over a software port, where the window takes a batch every few
    // milliseconds; a single message must fit in it whole.
    static constexpr std::size_t ROOM = std::size_t{1} << 20;

    explicit SysexQueue(std::size_t room = ROOM);

    void push(std::span<const std::uint8_t> message) noexcept;
    void fail(std::string_view reason) noexcept { failure_.set(reason); }

    // From the window's thread.
    SysexBatch take();
    // The bytes so far of a message begun and not ended: once the input is closed, what an
    // unfinished message would have held.
    std::size_t unfinishedBytes() const noexcept {
        return unfinished_.load(std::memory_order_acquire);
    }

private:
    void keep(std::uint8_t byte) noexcept;

    ByteRing ring_;
    // The input's own: the message under way, its bytes put into the ring so far, and whether
    // it has outgrown the room.
    midi::SysexAssembler assembler_;
    std::size_t message_bytes_ = 0;
    bool overflowed_ = false;

    std::atomic<std::size_t> unfinished_{0};
    std::atomic<std::size_t> cut_short_{0};
    std::atomic<std::size_t> lost_{0};
    FirstReason failure_;
};

} // namespace core
