#pragma once
#include <cstdint>

// Frame counters kept by the main loop. They live in core so that the crash log, which must
// work even when the failure happened before the main loop existed, can read them.

namespace Orv {

/// Frames completed since start; the main loop adds 1 at the end of every frame. Main thread.
extern uint64_t frameCount;
/// Application time in seconds: the sum of the frames' delta times. Main thread.
extern double applicationTime;

/// Frames completed since start.
int64_t GetFrameCount();
/// Application time in seconds.
double GetApplicationTime();

}  // namespace Orv
