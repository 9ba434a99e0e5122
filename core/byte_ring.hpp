#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace core {

// Bytes from one thread to another through a ring of fixed room. The putting side takes no
// lock and allocates nothing, so that a MIDI input's real-time thread may put; it puts bytes
// after those it handed over and hands them over in one step, so that the taking side sees only
// whole messages. One thread puts, one other thread takes.
class ByteRing {
public:
    explicit ByteRing(std::size_t room);

    // The putting side. Room for the bytes put but not handed over, and those to come.
    std::size_t freeRoom() const noexcept {
        return room_ -
               (written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
    }
    // Puts a byte `offset` bytes after those handed over; offset is below freeRoom().
    void put(std::size_t offset, std::uint8_t byte) noexcept {
        ring_[(written_.load(std::memory_order_relaxed) + offset) % room_] = byte;
    }
    // Hands over the first `count` bytes put.
    void handOver(std::size_t count) noexcept {
        written_.store(written_.load(std::memory_order_relaxed) + count, std::memory_order_release);
    }

    // The taking side.
    bool waiting() const noexcept {
        return written_.load(std::memory_order_acquire) != read_.load(std::memory_order_relaxed);
    }
    // Appends every byte handed over to `bytes`.
    void takeInto(std::vector<std::uint8_t>& bytes);

private:
    std::size_t room_;
    std::unique_ptr<std::uint8_t[]> ring_;
    // Bytes ever handed over and ever taken: their difference is what the ring holds.
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};
};

} // namespace core
