#pragma once
// The two clocks frame benchmarks read: the calling thread's CPU time and the wall clock.
#include <time.h>

#include <chrono>

namespace bench {

/// CPU seconds the calling thread has used.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

/// Seconds on the steady wall clock.
inline double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace bench
