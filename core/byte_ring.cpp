#include "core/byte_ring.hpp"

#include <algorithm>

namespace core {

ByteRing::ByteRing(std::size_t room) : room_(room), ring_(std::make_unique<std::uint8_t[]>(room)) {}

void ByteRing::takeInto(std::vector<std::uint8_t>& bytes) {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    const std::size_t written = written_.load(std::memory_order_acquire);
    // What the ring holds is at most two runs: up to its end, and on from its start.
    const std::uint8_t* const ring = ring_.get();
    const std::size_t start = read % room_;
    const std::size_t first_run = std::min(written - read, room_ - start);
    bytes.reserve(bytes.size() + (written - read));
    bytes.insert(bytes.end(), ring + start, ring + start + first_run);
    bytes.insert(bytes.end(), ring, ring + (written - read - first_run));
    read_.store(written, std::memory_order_release);
}

} // namespace core
