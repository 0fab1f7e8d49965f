/*
 * Runs the water row's physics and surface tests on spans and the block, with no GPU involved.
 * StepWater changes heights in place and CopyWaterWindow copies one screen's 140 points into the
 * block, scaled by 0.01. The two tests combine the block's level with a sine ripple, and
 * UnderWaterSurface can also use the row's heights.
 */
#include "apps/roomviewer/WaterSim.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace rain {

namespace {

constexpr float kPullAbove = 1.2f;  // restoring pull above rest, relative to below
constexpr float kPull = 0.1f;       // restoring pull per unit of displacement
constexpr float kDamping = 0.92f;
constexpr double kNear = 0.3, kFar = 0.15;  // share of a point's push its neighbours get

void Push(WaterPoint& point, double amount) { point.velocity = float(double(point.velocity) + amount); }

}  // namespace

// Example: width 300 gives 300 / 140 = 2 screens, so 2 * 280 + 330 = 890 points; any width under
// 140 gives 330.
int WaterPointCount(int width) { return width / 140 * 280 + 330; }

void StepWater(std::span<WaterPoint> points) {
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const float h = points[i].height;
        float v = points[i].velocity;
        float push = 0.0f;
        // Above rest the pull is 1.2 times stronger: h = 2 gives v -= 0.24 and push 0.24, while h
        // = -2 gives v += 0.2 and push -0.2.
        if (h > 0.0f) {
            v -= kPullAbove * (kPull * std::abs(h));
            push = kPullAbove * (kPull * std::abs(h));
        }
        if (h < 0.0f) {
            v += kPull * std::abs(h);
            push = -(kPull * std::abs(h));
        }
        // Neighbours get 0.3 of the push one point away and 0.15 two away, but only while the
        // point still moves; the bounds checks stop the ends reaching outside the row.
        if (std::abs(v) > 0.0f) {
            if (i > 0) Push(points[i - 1], kNear * push);
            if (i > 1) Push(points[i - 2], kFar * push);
            if (i + 1 < n) Push(points[i + 1], kNear * push);
            if (i + 2 < n) Push(points[i + 2], kFar * push);
        }
        points[i].height = h + v;
        points[i].velocity = kDamping * v;
    }
}

bool CopyWaterWindow(std::span<const WaterPoint> points, int windowStart, WaterBlock& block) {
    if (windowStart < 0 || size_t(windowStart) + kWaterWindowPoints > points.size()) {
        LogError("index out of bounds in waterlevel buffer.");
        return false;
    }
    for (int j = 0; j < kWaterWindowPoints; ++j)
        block.heights[j].height = 0.01f * points[size_t(windowStart + j)].height;
    return true;
}

int TruncatedIndex(double x) {
    constexpr double kLimit = 1 << 30;
    return int(std::trunc(std::clamp(std::isnan(x) ? 0.0 : x, -kLimit, kLimit)));
}

bool UnderWaterSurface(const WaterBlock& block, std::span<const WaterPoint> points, int windowStart,
                       orv::Vector2 p, bool interpolate, double time) {
    float d = 0.0f;
    if (interpolate) {
        // Clamping p.x to 0..0.99 keeps f under 139, so k is at most 138 and the pair k, k + 1
        // lies inside the window.
        const float t = std::clamp(p.x, 0.0f, 0.99f);
        const float f = 139.0f * t;
        const int k = int(f);
        const float a = f - float(k);
        const int64_t i = int64_t(k) + windowStart;
        if (i >= 0 && size_t(i) + 1 < points.size())
            d = (1.0f - a) * points[size_t(i)].height + a * points[size_t(i) + 1].height;
    }
    // A wave length of 0 would make the phase infinite (NaN): the wave then stands still.
    const double phase = block.waveLength != 0.0f ? double(p.x) * (10.0 / double(block.waveLength)) : 0.0;
    const double w = std::sin(time + phase) * (double(block.amplitude) / 20.0);
    const float surface = float(double(block.level) + w - double(d));
    return surface >= p.y;
}

bool NearWaterSurface(const WaterBlock& block, std::span<const WaterPoint> points, int windowStart,
                      orv::Vector2 p, float above, float below, double time) {
    // Saturating the index keeps a far-off or NaN p.x from overflowing int before windowStart is
    // added in 64 bits.
    const int64_t i = int64_t(TruncatedIndex(139.0 * double(p.x))) + windowStart;
    if (i < 0 || i >= int64_t(points.size()) - 1) return false;
    // The clamp applies only where amplitude divides; the ripple's height still scales by the raw
    // amplitude.
    const double c = std::clamp(double(block.amplitude), 0.001, 1000.0);
    const float surface =
        float(double(block.level) - 0.01 * double(block.amplitude) * std::sin(time * (3.0 / c) + double(p.x) * (20.0 / c)));
    return (p.y - surface < below) && (surface - p.y < above);
}

}  // namespace rain
