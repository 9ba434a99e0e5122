#include "ports/thread_end.hpp"

namespace ports {

// Workaround: MinGW-w64 10.0's winpthreads (Debian 12's g++-mingw-w64-x86-64-posix) can lose a
// new thread that starts while a detached thread is ending, about once in two thousand
// (SendJobTest.EveryOneOfManySendsInARowReachesTheOutput showed it under wine). So a thread that
// ended is always joined, and only one stuck in the system is detached. Detaching freely again
// needs a winpthreads without that race, shown by that test passing on Windows with every
// thread detached.
bool joinOrLeave(std::jthread& thread, const ThreadEnd& end,
                 std::chrono::steady_clock::time_point deadline) {
    if (!thread.joinable()) {
        return true;
    }
    if (end.waitUntil(deadline)) {
        thread.join();
        return true;
    }
    thread.detach();
    return false;
}

} // namespace ports
