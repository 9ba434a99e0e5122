#pragma once

#include <cstddef>

// The largest single allocation through operator new since the watch was made. The test program
// that links allocation_watch.cpp replaces the global operator new to see it; one watch at a
// time, on one thread.
class AllocationWatch {
public:
    AllocationWatch() noexcept;
    std::size_t largest() const noexcept;
};
