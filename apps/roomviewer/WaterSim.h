#pragma once
// The water surface's arithmetic apart from the GPU: the row of surface points and its step,
// the 2276-byte block the room shader reads, and the two surface tests. `rain::Water` holds a
// row and the block's GPU buffer and calls these.
//
//     std::vector<rain::WaterPoint> row(330);
//     row[100].height = 1;
//     rain::StepWater(row);                       // one step of 1/60 s
//     rain::CopyWaterWindow(row, 0, block);       // the 140 points of the shown screen
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Vector2.h"

namespace rain {

/// Points shown on one camera screen: two per tile over 70 tiles.
inline constexpr int kWaterWindowPoints = 140;

/// One surface point: displacement and its velocity, in the row's own units per step.
struct WaterPoint {
    float height = 0.0f;
    float velocity = 0.0f;
};

/// The uniform block "waterBuffer" exactly as the room shader receives it (std140, 2276 bytes,
/// little-endian). Screen v runs from 0 at the bottom edge to 1 at the top edge.
struct WaterBlock {
    float level = 0.0f;       ///< water level as a screen v
    float inFront = 0.0f;     ///< 1 when the room draws its water in front of the terrain, else 0
    float amplitude = 0.0f;   ///< the room settings' wave amplitude
    float spare = 0.0f;       ///< the second argument of Water::Init; the viewer passes 0
    float waveLength = 0.0f;  ///< the room settings' wave length
    uint8_t padding[12] = {};
    /// One per shown point: 0.01 times the point's height, then std140 array padding.
    struct Entry {
        float height = 0.0f;
        uint8_t padding[12] = {};
    } heights[kWaterWindowPoints];
    float trailer = 0.0f;  ///< always 0
};
static_assert(offsetof(WaterBlock, level) == 0);
static_assert(offsetof(WaterBlock, inFront) == 4);
static_assert(offsetof(WaterBlock, amplitude) == 8);
static_assert(offsetof(WaterBlock, spare) == 12);
static_assert(offsetof(WaterBlock, waveLength) == 16);
static_assert(offsetof(WaterBlock, padding) == 20);
static_assert(offsetof(WaterBlock, heights) == 32);
static_assert(sizeof(WaterBlock::Entry) == 16);
static_assert(offsetof(WaterBlock, trailer) == 2272);
static_assert(sizeof(WaterBlock) == 2276);

/// Points of a room `width` tiles wide: two per tile from camera 0's left edge, whole screens
/// of 140 tiles (integer division) plus 330.
int WaterPointCount(int width);

/// One simulation step over the row, in place from the left: neighbours already passed are
/// seen with their new values. Pulls each point back towards 0 (0.12 per unit above, 0.1
/// below), pushes its neighbours two deep, damps velocity by 0.92.
void StepWater(std::span<WaterPoint> points);

/// Copies 0.01 times the heights of points windowStart .. windowStart + 139 into `block`.
/// False, logging "index out of bounds in waterlevel buffer." and leaving the heights alone,
/// when that window does not lie inside the row (a negative start too).
bool CopyWaterWindow(std::span<const WaterPoint> points, int windowStart, WaterBlock& block);

/// Whether screen point `p` (u across, v up, both 0..1 on the shown screen) is at or below
/// the moving surface at application time `time` seconds. With `interpolate` the row's
/// heights under p lower the surface; points outside the row count as 0.
bool UnderWaterSurface(const WaterBlock& block, std::span<const WaterPoint> points, int windowStart,
                       orv::Vector2 p, bool interpolate, double time);

/// Whether `p` lies less than `below` above and less than `above` under the surface's ripple;
/// false when p's point (or the one after it) is outside the row.
bool NearWaterSurface(const WaterBlock& block, std::span<const WaterPoint> points, int windowStart,
                      orv::Vector2 p, float above, float below, double time);

/// trunc(x) as an int, saturated far outside any row, so stray screen points index nothing.
int TruncatedIndex(double x);

}  // namespace rain
