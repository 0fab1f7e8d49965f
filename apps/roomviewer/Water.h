#pragma once
// The room's water surface: a row of points across the whole room, simulated at the viewer's
// fixed step, and the uniform block "waterBuffer" that shows the current screen's part of it.
// Made once at start-up and bound to the room material; main thread only.
//
//     water->SetPointCount(rain::WaterPointCount(width));    // each room load
//     water->Init(levelV, 0, amplitude, waveLength, inFront, windowStart);  // each screen
//     water->AddImpulse(i, 0.7f);                             // the pointer splashes
//     water->Update();                                        // each fixed step
#include <cstdint>
#include <memory>
#include <span>

#include "apps/roomviewer/WaterSim.h"
#include "gpu/memory/UniformBuffer.h"

namespace rain {

class Water {
public:
    using Point = WaterPoint;
    using st_waterBuffer = WaterBlock;

    /// A zeroed block (uploaded now when the device exists, else when it comes up) and no
    /// points.
    Water();
    Water(const Water&) = delete;
    Water& operator=(const Water&) = delete;

    /// Replaces the row with `n` still points; no points for n <= 0.
    void SetPointCount(int n);
    /// Aims the water at a screen: the block's level (screen v), spare, amplitude, wave length,
    /// in-front flag, and the first point shown. Points keep their state. Uploads the block.
    void Init(float level, float spare, float amplitude, float waveLength, bool inFront, int windowStart);
    /// One simulation step and the shown window into the block, then the upload; nothing
    /// without points.
    void Update();
    /// Adds `dv` to point i's velocity; impulses outside the row are dropped.
    void AddImpulse(int i, float dv);
    /// A splash of strength `s` at point i: impulses 0.7 s, 1.2 s and 0.7 s at points i - 1, i
    /// and i + 1 (the pointer and the golf ball crossing the surface).
    void Splash(int i, float s);
    /// Whether screen point `p` is at or below the moving surface now (application time).
    bool IsUnderSurface(orv::Vector2 p, bool interpolate) const;
    /// Whether `p` lies in the band from `above` under to `below` over the surface, now.
    bool IsNearSurface(orv::Vector2 p, float above, float below) const;
    /// The row, for tests and tools.
    std::span<const Point> Points() const { return {points.get(), size_t(pointCount)}; }

    orv::UniformBuffer<st_waterBuffer> buffer;  ///< the block and its GPU buffer
    bool hasPoints = false;                     ///< set once points are allocated
    int32_t windowStart = 0;                    ///< first point shown on the current screen
    int32_t pointCount = 0;                     ///< points in the row
    std::unique_ptr<Point[]> points;            ///< two per tile from camera 0's left edge

private:
    // Sends the block when the device exists; before that the buffer's pending upload sends it.
    void Upload();
};

}  // namespace rain
