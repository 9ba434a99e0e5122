#pragma once

#include <cstddef>

namespace midi {

// Asks the system to back the 2 MiB-aligned part of this range with huge pages where it can.
// A million rows touch tens of megabytes at once, and on a virtual machine each 4 KiB page
// fault costs microseconds; nothing happens elsewhere or where the system says no.
void adviseHugePages(void* begin, std::size_t bytes) noexcept;

inline constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

} // namespace midi
