#pragma once

#include "core/byte_ring.hpp"
#include "core/first_reason.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// What a capture received since the window last took it.
struct CaptureBatch {
    std::vector<std::uint8_t> bytes; // the kept messages back to back, as a command file holds them
    std::size_t sysex_left_out = 0;
    std::size_t lost = 0;               // messages that found the queue full
    std::optional<std::string> failure; // the input stopped, with the system's reason
};

// Messages from an input's thread to the window's thread. The input's side takes no lock and
// allocates nothing, since a JACK input calls it on the server's real-time thread: channel
// messages go into a ring of fixed room, system exclusive messages are only counted, clock and
// active sensing dropped, and a message that finds the ring full is counted as lost. The window
// looks whether anything waits on its own clock and takes it all; nothing on the input's side
// wakes it. One thread pushes; any thread may fail.
class CaptureQueue {
public:
    // Bytes of channel messages: seconds of the fastest stream a person plays, where the window
    // takes a batch every few milliseconds.
    static constexpr std::size_t ROOM = std::size_t{1} << 16;

    explicit CaptureQueue(std::size_t room = ROOM);

    void push(std::span<const std::uint8_t> message) noexcept;
    void fail(std::string_view reason) noexcept { failure_.set(reason); }

    // From the window's thread.
    bool waiting() const noexcept;
    CaptureBatch take();

private:
    ByteRing ring_;
    std::atomic<std::size_t> sysex_{0};
    std::atomic<std::size_t> lost_{0};
    FirstReason failure_;
};

} // namespace core
