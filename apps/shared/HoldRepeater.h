#pragma once
// Press-and-hold timing of the applications' buttons: a hold fires on its first frame, again
// once `repeatDelay` seconds have been counted, then every `repeatInterval` seconds; a release
// (or the pointer leaving) resets it so the next hold fires at once.
//
//     if (repeater.Step(heldInside, true, Orv::GetDeltaTime())) StepPalette();
//
// The counting includes the delta of the frame that fired, and each addition is made in double
// precision and stored back as float, so the firing frames are the same on every machine for
// the same deltas. Pure logic; main thread only.
namespace appui {

struct HoldRepeater {
    float repeatInterval = 0.1f;  ///< seconds between repeated firings
    float repeatDelay = 0.5f;     ///< seconds of holding before the repeating starts
    bool repeating = false;       ///< the repeat phase has been reached
    float heldTime = 0.0f;        ///< seconds counted since the last firing

    /// One frame of `dt` seconds. `held` false: back to idle, false. Otherwise true on the
    /// first frame of a hold and, when `mayRepeat`, whenever the delay (then the interval) has
    /// been counted; without `mayRepeat` a hold fires only once.
    bool Step(bool held, bool mayRepeat, double dt);
};

}  // namespace appui
