/*
 * Keeps a water row and its uniform block in step. SetPointCount sizes the row, Init aims the
 * block at a screen, and Update steps the row, copies the screen's window into the block and
 * uploads it. The two surface tests only read the block and the row.
 */
#include "apps/roomviewer/Water.h"

#include "core/EngineState.h"
#include "core/FrameClock.h"

namespace rain {

Water::Water() { Upload(); }

void Water::SetPointCount(int n) {
    // The row is cleared before allocating, so n <= 0 leaves an empty row with hasPoints false,
    // not the old row.
    points.reset();
    pointCount = 0;
    hasPoints = false;
    if (n <= 0) return;
    points = std::make_unique<Point[]>(size_t(n));
    pointCount = n;
    hasPoints = true;
}

void Water::Init(float level, float spare, float amplitude, float waveLength, bool inFront, int start) {
    windowStart = start;
    st_waterBuffer& block = buffer.data;
    block.level = level;
    block.inFront = inFront ? 1.0f : 0.0f;
    block.amplitude = amplitude;
    block.spare = spare;
    block.waveLength = waveLength;
    Upload();
}

void Water::Update() {
    if (!hasPoints) return;
    const std::span<Point> row(points.get(), size_t(pointCount));
    StepWater(row);
    CopyWaterWindow(row, windowStart, buffer.data);
    Upload();
}

void Water::AddImpulse(int i, float dv) {
    if (hasPoints && i >= 0 && i < pointCount) points[size_t(i)].velocity += dv;
}

void Water::Splash(int i, float s) {
    // Example: Splash(0, 1) gives point 0 +1.2 and point 1 +0.7; the impulse at -1 is dropped by
    // AddImpulse's bounds check.
    constexpr float kSide = 0.7f, kCentre = 1.2f;
    AddImpulse(i - 1, kSide * s);
    AddImpulse(i, kCentre * s);
    AddImpulse(i + 1, kSide * s);
}

bool Water::IsUnderSurface(orv::Vector2 p, bool interpolate) const {
    return UnderWaterSurface(buffer.data, Points(), windowStart, p, interpolate, Orv::GetApplicationTime());
}

bool Water::IsNearSurface(orv::Vector2 p, float above, float below) const {
    return NearWaterSurface(buffer.data, Points(), windowStart, p, above, below, Orv::GetApplicationTime());
}

void Water::Upload() {
    if (orv::EngineStatus::IsGraphicsReady()) buffer.Upload();
}

}  // namespace rain
