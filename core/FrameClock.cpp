/*
 * Defines the frame counter and application time; GetFrameCount returns the count as signed.
 */
#include "core/FrameClock.h"

namespace Orv {

uint64_t frameCount = 0;
double applicationTime = 0.0;

int64_t GetFrameCount() { return static_cast<int64_t>(frameCount); }
double GetApplicationTime() { return applicationTime; }

}  // namespace Orv
