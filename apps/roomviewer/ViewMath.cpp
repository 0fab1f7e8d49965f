/*
 * Pure view arithmetic for render size, projection width, UI zoom, void fade and fixed-step
 * timing.
 */
#include "apps/roomviewer/ViewMath.h"

#include <algorithm>

#include "apps/roomviewer/rwdata/Room.h"

namespace rain {

bool RoomRenderSize(float width, float height, bool filter, orv::Vector2Int& size) {
    // NaN fails both tests and is rejected.
    if (!(height >= 1.0f) || !(width >= 1.0f)) return false;
    if (filter) {
        // 1920 x 1080 in filter mode gives 1920/1080·750 = 1333.3, truncated to 1333 x 750.
        size = {int32_t(width / height * float(kFilterHeight)), kFilterHeight};
    } else {
        size = {int32_t(width), int32_t(height)};
    }
    return size.x > 0;
}

float ViewWidthFor(float width, float height) {
    if (!(height > 0.0f)) return 0.0f;
    // 0.5625 is 9/16, so 16:9 gives 68.3, and 4:3 gives about 51.2.
    return width / height * kRoomViewWidth * 0.5625f;
}

float ScrolledUiScale(float uiScale, float scroll) {
    // The product in single precision, the sum in double, stored as float.
    const float step = scroll * uiScale;
    const float scaled = float(double(step) * 0.05 + double(uiScale));
    return std::clamp(scaled, 0.4f, 3.0f);
}

float VoidFadeIntensity(const std::vector<vrn::RoomCamera>& cameras, size_t shown) {
    for (size_t k = 0; k < cameras.size(); ++k)
        if (k != shown && cameras[shown].y - cameras[k].y < -100) return 0.0f;
    return 1.0f;
}

int TakeFixedSteps(float& accumulator, float step, float dt) {
    accumulator += dt;
    // With step 0.02, a backlog of 0.05 (ratio 2.5) is reset to 0.02 and runs one step.
    if (accumulator / step > 2.0f) accumulator = step;
    int steps = 0;
    while (accumulator >= step) {
        accumulator -= step;
        ++steps;
    }
    return steps;
}

}  // namespace rain
