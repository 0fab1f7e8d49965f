/*
 * Advances a hold's timer by one frame and decides whether the hold fires.
 */
#include "apps/shared/HoldRepeater.h"

namespace appui {

bool HoldRepeater::Step(bool held, bool mayRepeat, double dt) {
    if (!held) {
        heldTime = 0.0f;
        repeating = false;
        return false;
    }
    bool fire = heldTime == 0.0f;  // the first frame of a hold
    // Once it has fired, it waits repeatDelay, then repeatInterval; heldTime restarts at zero, so
    // the firing frame's dt is counted.
    if (!fire && mayRepeat && heldTime >= (repeating ? repeatInterval : repeatDelay)) {
        heldTime = 0.0f;
        repeating = true;
        fire = true;
    }
    heldTime = float(double(heldTime) + dt);
    return fire;
}

}  // namespace appui
