#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace core {

// What a capture received since the window last took it.
struct CaptureBatch {
    std::vector<std::uint8_t> bytes; // the kept messages back to back, as a command file holds them
    std::size_t sysex_left_out = 0;
    std::optional<std::string> failure; // the input stopped, with the system's reason
};

// Messages from an input's thread to the window's thread, taken in batches: the input's
// thread never touches the row list. Clock and Active Sensing are dropped here and system
// exclusive messages only counted, so a flood of either costs the window nothing.
class CaptureQueue {
public:
    // From the input's thread. True when the queue was empty before, which is when the window
    // must be told to take a batch; while one is waiting, more messages join it.
    bool push(std::span<const std::uint8_t> message);
    bool fail(std::string reason);
    // From the window's thread: everything received so far.
    CaptureBatch take();

private:
    bool waiting() const {
        return !batch_.bytes.empty() || batch_.sysex_left_out > 0 || batch_.failure;
    }

    std::mutex mutex_;
    CaptureBatch batch_;
};

} // namespace core
