#pragma once
// One node of a room's shortcut network: a shortcut tile with its links and flash state.
#include <cstdint>

#include "core/Color.h"

namespace rain {

class Sprite;

/// A shortcut tile: passage, room exit, den, entrance or the ninth feature.
struct ShortcutNode {
    /// A node of `kind` at tile (x, y) drawn by `sprite` (owned by the viewer's icon list; null
    /// for room exits).
    ShortcutNode(Sprite* sprite, uint8_t kind, int x, int y);

    uint8_t kind = 0;          ///< 0 passage, 1 room exit, 2 den, 3 entrance, 4 feature 9
    bool visited = false;      ///< a link walk passed this node
    Sprite* sprite = nullptr;  ///< not owned
    int32_t x = 0;             ///< tile column
    int32_t y = 0;             ///< tile row, 0 at the top
    int32_t index = 0;         ///< position in the viewer's node list
    int32_t down = -1;         ///< linked node at (x, y + 1), -1 when none
    int32_t up = -1;           ///< linked node at (x, y - 1)
    int32_t left = -1;         ///< linked node at (x - 1, y)
    int32_t right = -1;        ///< linked node at (x + 1, y)
    orv::Color color{1, 1, 1, 1};  ///< flash colour
    float flash = 0.0f;            ///< 1 at a flash, decaying to 0
    float pulseTimers[8] = {};     ///< pending pulse delays, seconds; 0 is free
    bool hovered = false;          ///< the pointer was within half a tile last frame

    /// Arms one pulse timer `delay` seconds ahead: the first free timer (exactly 0), else the
    /// last one is replaced. A delay of 0 arms nothing.
    void StartPulse(float delay);
    /// Counts the timers down by `dt` seconds; true when one ran out.
    bool TickPulses(float dt);
    /// Per-frame flash and recolouring with the frame's delta time and the viewer's `pathColor`.
    void Update();
    /// The same for a frame of `dt` seconds, passages resting at `restColor`: a timer that runs
    /// out flashes the node; a flash fades out in half a second.
    void Update(float dt, const orv::Color& restColor);
    /// flash = 1, then UpdateColor.
    void Flash();
    /// Recolours a passage node's sprite between `color` and the viewer's `pathColor`.
    void UpdateColor();
    /// The same with passages resting at `restColor`: "color1" = color * flash + restColor *
    /// (1 - flash), only for a passage (kind 0) with a sprite that does not pulse.
    void UpdateColor(const orv::Color& restColor);
};

}  // namespace rain
