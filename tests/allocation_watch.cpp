/*
 * Replaces the program's global operator new and delete so that a watch can report the largest
 * request since it was made, through one counter that the constructor resets.
 */
#include "allocation_watch.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> largest_allocation{0};
} // namespace

AllocationWatch::AllocationWatch() noexcept {
    largest_allocation = 0;
}

std::size_t AllocationWatch::largest() const noexcept {
    return largest_allocation;
}

// Kept in a file of its own: the compiler must not see through these into its callers.
void* operator new(std::size_t size) {
    std::size_t seen = largest_allocation.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once the stored size is no smaller.
    while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
    }
    // malloc(0) may return null, which would look like failure.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
