/*
 * Keeps the main loop's frame clocks: SetDeltaTime stores the measured frame time scaled by
 * timeScale, and AdvanceFrameClocks then adds that delta to the application and shader times.
 */
#include "runtime/FramePacing.h"

#include "core/FrameClock.h"

namespace Orv {

double frameInterval = 1.0 / kMaxFrameRate;
float timeScale = 1.0f;
double deltaTime = 0.0;
double shaderTimeExact = 0.0;
float shaderTime = 0.0f;
float renderTime = 0.0f;

double GetDeltaTime() { return deltaTime; }

void SetDeltaTime(double measured) { deltaTime = timeScale * measured; }

void SetFrameRateCap(uint32_t fps) {
    if (fps == 0 || fps > kMaxFrameRate) fps = kMaxFrameRate;
    frameInterval = 1.0 / fps;
}

void AdvanceFrameClocks() {
    applicationTime += deltaTime;
    shaderTimeExact += deltaTime;
    // The shader time restarts at 0 rather than carrying the excess, so 65536.01 s becomes 0.
    if (shaderTimeExact > kShaderTimeWrap) shaderTimeExact = 0.0;
    shaderTime = static_cast<float>(shaderTimeExact);
}

void ResetFrameClocksForTests() {
    frameInterval = 1.0 / kMaxFrameRate;
    timeScale = 1.0f;
    deltaTime = shaderTimeExact = 0.0;
    shaderTime = renderTime = 0.0f;
    applicationTime = 0.0;
    frameCount = 0;
}

}  // namespace Orv
