#pragma once
// Frame pacing and the frame clocks of the main loop. Pure logic on time stamps in seconds, so
// it is tested with an injected clock.
#include <cstdint>

namespace Orv {

/// Highest frame rate the cap allows, frames per second.
constexpr uint32_t kMaxFrameRate = 1500;
/// The shader time starts again from 0 once it passes this many seconds (shaders get it in
/// single precision; the wrap keeps it fine-grained).
constexpr double kShaderTimeWrap = 65536.0;

/// Minimum time between the starts of two frames, seconds (1/1500 by default).
extern double frameInterval;
/// Factor applied to every measured frame time (1 = real time).
extern float timeScale;
/// This frame's scaled frame time, seconds.
extern double deltaTime;
/// Sum of the delta times since the last wrap, seconds, in double so it keeps advancing by
/// sub-millisecond deltas for the whole 65536 s.
extern double shaderTimeExact;
/// shaderTimeExact in single precision: the value the frame renderer gives the shaders.
extern float shaderTime;
/// Milliseconds the last frame spent preparing, recording and presenting.
extern float renderTime;

/// This frame's scaled frame time, seconds.
double GetDeltaTime();
/// Stores timeScale x `measured` (seconds) as this frame's delta time.
void SetDeltaTime(double measured);
/// Caps the frame rate at `fps` frames per second; 0 or more than 1500 means 1500.
void SetFrameRateCap(uint32_t fps);
/// Adds this frame's delta time to the application time and the shader time (the shader time
/// becomes 0 when the sum passes 65536 s).
void AdvanceFrameClocks();
/// Back to the values of program load (tests only).
void ResetFrameClocksForTests();

}  // namespace Orv

namespace orv {

/// When the main loop may start a frame, and how long the last frame took. Both time stamps
/// are taken when the loop is entered, so the first frame waits one full interval.
class FramePacer {
public:
    /// `now`: the clock when the main loop is entered, seconds.
    explicit FramePacer(double now) : lastFrameStart(now), lastDeltaStamp(now) {}

    /// Whether at least Orv::frameInterval has passed since the last frame started.
    bool IsFrameDue(double now) const { return now - lastFrameStart >= Orv::frameInterval; }
    /// Records `now` (the time read for IsFrameDue) as the start of this frame.
    void StartFrame(double now) { lastFrameStart = now; }
    /// Seconds since the previous measurement: the whole previous frame plus the wait before
    /// this one.
    double MeasureDelta(double now) {
        const double measured = now - lastDeltaStamp;
        lastDeltaStamp = now;
        return measured;
    }

private:
    double lastFrameStart;
    double lastDeltaStamp;
};

}  // namespace orv
