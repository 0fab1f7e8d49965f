// The water surface without a device: the row's size and step, impulses, the shown window,
// the surface tests, the block's bytes, and the pointer's splash and wake in the fixed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Water.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/Log.h"
#include "runtime/FramePacing.h"

namespace {

using rain::WaterPoint;

size_t CountErrors(const std::string& text) {
    const auto history = orv::Debug::CopyErrorHistory();
    size_t n = 0;
    for (uint32_t i = 0; i < history.Count(); ++i) n += history.At(i).find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST(Water, RowHasTwoPointsATileOfWholeScreensPlusMargin) {
    const int widths[] = {48, 140, 300, 0};
    const int counts[] = {330, 610, 890, 330};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rain::WaterPointCount(widths[i]), counts[i]) << widths[i];
}

TEST(Water, StepPullsPointsBackAndPushesNeighbours) {
    struct Case {
        const char* label;
        float height;  // of point 10 in a still row of 30
        // heights and velocities of points 8..12 after one step
        float heights[5];
        float velocities[5];
    };
    const Case cases[] = {
        {"above rest", 1.0f, {0, 0, 0.88f, 0.036f, 0.018f}, {0.018f, 0.036f, -0.1104f, 0.03312f, 0.01656f}},
        {"below rest", -1.0f, {0, 0, -0.9f, -0.03f, -0.015f}, {-0.015f, -0.03f, 0.092f, -0.0276f, -0.0138f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<WaterPoint> row(30);
        row[10].height = c.height;
        rain::StepWater(row);
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(row[size_t(8 + k)].height, c.heights[k], 1e-6) << k;
            EXPECT_NEAR(row[size_t(8 + k)].velocity, c.velocities[k], 1e-6) << k;
        }
        EXPECT_EQ(row[7].velocity, 0.0f);
        EXPECT_EQ(row[13].height, 0.0f);
    }
    // The row's ends push only the neighbours that exist.
    std::vector<WaterPoint> row(3);
    row[0].height = 1.0f;
    row[2].height = 1.0f;
    rain::StepWater(row);
    EXPECT_NEAR(row[1].height, 0.036f, 1e-6);
}

TEST(Water, ImpulsesOutsideTheRowAreDropped) {
    rain::Water water;
    water.AddImpulse(0, 1.0f);  // no points yet
    water.SetPointCount(330);
    for (const int i : {-1, 330}) water.AddImpulse(i, 1.0f);
    for (const WaterPoint& point : water.Points()) EXPECT_EQ(point.velocity, 0.0f);
    water.AddImpulse(329, 0.5f);
    EXPECT_EQ(water.Points()[329].velocity, 0.5f);
    water.SetPointCount(0);
    EXPECT_FALSE(water.hasPoints);
    water.Update();  // nothing to step
}

TEST(Water, WindowOutsideTheRowLogsAndKeepsTheHeights) {
    for (const int start : {200, -2}) {
        SCOPED_TRACE(start);
        rain::Water water;
        water.SetPointCount(330);
        water.buffer.data.heights[5].height = 0.25f;
        water.Init(0.5f, 0.0f, 0.1f, 1.0f, false, start);
        water.points[size_t(std::max(start, 0) + 5)].height = 1.0f;
        const size_t before = CountErrors("index out of bounds in waterlevel buffer.");
        water.Update();
        water.Update();
        EXPECT_EQ(CountErrors("index out of bounds in waterlevel buffer."), before + 2);
        EXPECT_EQ(water.buffer.data.heights[5].height, 0.25f);
    }
    rain::Water water;
    water.SetPointCount(330);
    water.Init(0.5f, 0.0f, 0.1f, 1.0f, false, 190);  // the last window that fits
    water.points[195].height = 2.0f;
    water.Update();
    EXPECT_NEAR(water.buffer.data.heights[5].height, 0.01f * water.points[195].height, 1e-7);
}

TEST(Water, SurfaceTestsStayInsideTheRow) {
    rain::WaterBlock block;
    block.level = 0.5f;
    block.amplitude = 0.0f;  // no ripple: the surface is the level
    block.waveLength = 1.0f;
    std::vector<WaterPoint> row(330);
    const orv::Vector2 justUnder{1.0f, 0.49f};
    // p.u = 1.0 reads point 139 + windowStart; the last point has no next one.
    EXPECT_TRUE(rain::NearWaterSurface(block, row, 0, justUnder, 0.06f, 0.0f, 0.0));
    EXPECT_TRUE(rain::NearWaterSurface(block, row, 189, justUnder, 0.06f, 0.0f, 0.0));
    EXPECT_FALSE(rain::NearWaterSurface(block, row, 190, justUnder, 0.06f, 0.0f, 0.0));
    EXPECT_FALSE(rain::NearWaterSurface(block, row, 0, {-0.01f, 0.49f}, 0.06f, 0.0f, 0.0));
    EXPECT_FALSE(rain::NearWaterSurface(block, row, 0, {0.5f, 0.51f}, 0.06f, 0.0f, 0.0));  // above
    EXPECT_FALSE(rain::NearWaterSurface(block, row, 0, {0.5f, 0.40f}, 0.06f, 0.0f, 0.0));  // too deep

    // Interpolated heights lower the surface where they lie inside the row, and count as 0
    // outside it (a screen left of camera 0, or past the row's end).
    row[0].height = 0.3f;
    row[1].height = 0.3f;
    EXPECT_FALSE(rain::UnderWaterSurface(block, row, 0, {0.0f, 0.45f}, true, 0.0));
    EXPECT_TRUE(rain::UnderWaterSurface(block, row, 0, {0.0f, 0.45f}, false, 0.0));
    EXPECT_TRUE(rain::UnderWaterSurface(block, row, -5, {0.0f, 0.45f}, true, 0.0));
    EXPECT_TRUE(rain::UnderWaterSurface(block, row, 329, {0.0f, 0.45f}, true, 0.0));
    // The wave term: amplitude / 20 at its crest.
    block.amplitude = 2.0f;
    EXPECT_TRUE(rain::UnderWaterSurface(block, row, 100, {0.0f, 0.59f}, false, 3.14159265 / 2));
    EXPECT_FALSE(rain::UnderWaterSurface(block, row, 100, {0.0f, 0.61f}, false, 3.14159265 / 2));
}

TEST(Water, BlockHoldsItsFieldsAtTheirOffsets) {
    rain::Water water;
    const std::vector<uint8_t> zero(sizeof(rain::Water::st_waterBuffer), 0);
    EXPECT_EQ(std::memcmp(&water.buffer.data, zero.data(), zero.size()), 0);
    water.SetPointCount(330);
    water.Init(0.25f, 0.5f, 0.75f, 2.0f, true, 10);
    water.AddImpulse(13, 1.0f);  // after one step from rest, point 13's height is 1
    water.Update();

    uint8_t bytes[2276];
    static_assert(sizeof(bytes) == sizeof(rain::Water::st_waterBuffer));
    std::memcpy(bytes, &water.buffer.data, sizeof(bytes));
    const auto floatAt = [&](size_t offset) {
        float f;
        std::memcpy(&f, bytes + offset, 4);
        return f;
    };
    EXPECT_EQ(floatAt(0), 0.25f);
    EXPECT_EQ(floatAt(4), 1.0f);
    EXPECT_EQ(floatAt(8), 0.75f);
    EXPECT_EQ(floatAt(12), 0.5f);
    EXPECT_EQ(floatAt(16), 2.0f);
    for (size_t i = 20; i < 32; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_FLOAT_EQ(floatAt(32 + 16 * 3), 0.01f);  // entry 3 is point 13
    EXPECT_EQ(floatAt(32 + 16 * 2), 0.0f);
    for (size_t i = 36 + 16 * 3; i < 48 + 16 * 3; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(floatAt(2272), 0.0f);
}

// A viewer with a 140 x 80 room on one screen at (0, 0) and a still surface at screen v 0.5.
struct ViewerOverWater {
    ViewerOverWater() {
        viewer.room = new vrn::Room();
        viewer.room->geometry.width = 140;
        viewer.room->geometry.height = 80;
        viewer.room->geometry.cameras = {vrn::RoomCamera{0, 0, 0}};
        viewer.water = new rain::Water();
        viewer.water->SetPointCount(rain::WaterPointCount(140));
        viewer.water->Init(0.5f, 0.0f, 0.0f, 1.0f, false, 0);
        Orv::deltaTime = viewer.fixedStep;
    }
    ~ViewerOverWater() { Orv::deltaTime = 0.0; }
    // The heights after the step: from rest, a step turns each impulse into that height.
    std::vector<float> Heights() const {
        std::vector<float> heights;
        for (const WaterPoint& point : viewer.water->Points()) heights.push_back(point.height);
        return heights;
    }
    rain::Rain viewer;
};

TEST(Water, PointerSplashesCrossingTheSurfaceAndWakesJustUnderIt) {
    {
        ViewerOverWater f;  // screen v = (39.5 - y) / 40: y 10 is above the surface, 30 under it
        f.viewer.previousPointerTile = {20.2f, 10.0f};
        f.viewer.pointerTile = {20.2f, 30.0f};
        f.viewer.FixedUpdate();
        EXPECT_TRUE(f.viewer.pointerWasInWater);
        std::vector<float> expected(610, 0.0f);
        const float s = -5.5f;  // half the downward speed of 20 tiles a step, clamped
        expected[40] = 0.7f * s, expected[41] = 1.2f * s, expected[42] = 0.7f * s;  // u 20.7 / 70: point 41
        const std::vector<float> heights = f.Heights();
        for (size_t i = 0; i < 610; ++i) EXPECT_NEAR(heights[i], expected[i], 1e-5) << i;
    }
    {
        ViewerOverWater f;  // moving right just under the surface, at screen v 0.48
        f.viewer.pointerWasInWater = true;
        f.viewer.previousPointerTile = {20.0f, 20.3f};
        f.viewer.pointerTile = {21.2f, 20.3f};
        f.viewer.FixedUpdate();
        std::vector<float> expected(610, 0.0f);
        expected[42] = -0.7f * 0.2f * 0.8f, expected[44] = 0.7f * 0.2f * 0.8f;  // u 21.7 / 70: point 43
        const std::vector<float> heights = f.Heights();
        for (size_t i = 0; i < 610; ++i) EXPECT_NEAR(heights[i], expected[i], 1e-5) << i;
    }
    {
        ViewerOverWater f;  // the same crossing over solid ground disturbs nothing
        f.viewer.hoveredTileFlags = 1;
        f.viewer.previousPointerTile = {20.0f, 10.0f};
        f.viewer.pointerTile = {20.0f, 30.0f};
        f.viewer.FixedUpdate();
        for (const float h : f.Heights()) EXPECT_EQ(h, 0.0f);
    }
}

}  // namespace
