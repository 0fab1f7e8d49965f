#pragma once
// The viewer's view arithmetic, apart from cameras and windows so it can be checked alone.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Vector2.h"

namespace vrn {
struct RoomCamera;
}

namespace rain {

/// Height of the room view in world units (tiles): 768 pixels of a 1366 x 768 view.
constexpr float kRoomViewHeight = 38.4f;
/// Width of the room view at 16:9, world units.
constexpr float kRoomViewWidth = 68.3f;
/// Height the room is drawn at in filter mode, pixels.
constexpr int32_t kFilterHeight = 750;

/// The room camera's render size for a window of `width` x `height` pixels: the window's size,
/// or in filter mode 750 pixels high at the window's aspect (width truncated). False, leaving
/// `size` alone, for a window without height (minimised): the last size stays.
bool RoomRenderSize(float width, float height, bool filter, orv::Vector2Int& size);

/// Orthographic width of a view of `width` x `height` pixels: always 38.4 high, as wide as
/// the aspect allows (68.3 at 16:9). 0 for a zero height (callers keep the last projection).
float ViewWidthFor(float width, float height);

/// The UI scale after `scroll` wheel notches with left control held: 5 percent a notch of the
/// current value, kept within 0.4..3.
float ScrolledUiScale(float uiScale, float scroll);

/// The room shader's void fade on camera screen `shown`: 1, or 0 when another screen lies more
/// than 100 pixels below it.
float VoidFadeIntensity(const std::vector<vrn::RoomCamera>& cameras, size_t shown);

/// Fixed steps a frame of `dt` seconds runs: adds dt to `accumulator`, caps a backlog of more
/// than two steps at one step (a long frame runs one step, not many), then takes whole steps of
/// `step` seconds out of it.
int TakeFixedSteps(float& accumulator, float step, float dt);

}  // namespace rain
