/*
 * Shrinks a memory range to the whole huge pages inside it and passes those to madvise on Linux.
 */
#include "midi/huge_pages.hpp"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace midi {

void adviseHugePages(void* begin, std::size_t bytes) noexcept {
#ifdef __linux__
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t last = (start + bytes) & ~(HUGE_PAGE - 1);
    // A range holding no whole huge page leaves last at or below first, where the subtraction
    // could wrap.
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace midi
