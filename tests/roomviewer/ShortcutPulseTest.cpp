// Pulses along a shortcut and the viewer's fixed step, without a device.
#include <gtest/gtest.h>

#include <vector>

#include "apps/roomviewer/IconPlan.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/ViewMath.h"
#include "apps/roomviewer/rwdata/TileFlags.h"
#include "runtime/FramePacing.h"

namespace {

namespace TF = vrn::TileFlags;

// Entrance (2, 2), passages (3, 2) and (4, 2), entrance (5, 2): a walk of four nodes.
std::vector<rain::ShortcutNode> FourNodeShortcut() {
    const auto flagsAt = [](int x, int y) {
        if (x < 0 || y < 0 || x >= 8 || y >= 5) return 0xFFFF;
        if (y != 2) return 0;
        if (x == 2 || x == 5) return int(TF::ShortcutEntrance);
        return x == 3 || x == 4 ? int(TF::Shortcut) : 0;
    };
    orv::octree<int, 8> tree({-100, -100, -100}, {100, 100, 100}, 10);
    rain::IconPlan plan = rain::PlanIcons(8, 5, flagsAt, tree);
    rain::LinkShortcutNodes(plan, tree);
    return plan.nodes;
}

TEST(ShortcutPulse, WalkArmsDelaysOneStepApartAndTheFirstNodeDoesNotFlash) {
    std::vector<rain::ShortcutNode> nodes = FourNodeShortcut();
    ASSERT_EQ(nodes.size(), 4u);
    const std::vector<int> walk = rain::WalkShortcut(nodes, 0);
    ASSERT_EQ(walk.size(), 4u);
    rain::PulseShortcut(nodes, walk[0], 0.02f);
    const float delays[4] = {0.0f, 0.02f, 0.04f, 0.06f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(nodes[size_t(walk[i])].pulseTimers[0], delays[i], 1e-6) << i;
        EXPECT_EQ(nodes[size_t(walk[i])].pulseTimers[1], 0.0f) << i;
    }

    // Frames of 10 ms: each later node fires in turn; the first never does.
    const orv::Color rest{0.1f, 0.2f, 0.3f, 1.0f};
    std::vector<int> firstFlashFrame(4, -1);
    for (int frame = 1; frame <= 10; ++frame) {
        for (size_t i = 0; i < 4; ++i) {
            rain::ShortcutNode& node = nodes[size_t(walk[i])];
            node.Update(0.01f, rest);
            if (node.flash > 0.0f && firstFlashFrame[i] == -1) firstFlashFrame[i] = frame;
        }
    }
    // Delays of 2, 4 and 6 frames (a frame later when the float sum lands just above 0).
    EXPECT_EQ(firstFlashFrame[0], -1);
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(firstFlashFrame[i], 2 * int(i), 1) << i;
}

TEST(ShortcutPulse, FlashFadesWithinHalfASecond) {
    rain::ShortcutNode node(nullptr, 0, 0, 0);
    node.StartPulse(0.02f);
    const orv::Color rest{0.1f, 0.2f, 0.3f, 1.0f};
    node.Update(0.02f, rest);  // fires, then starts fading
    EXPECT_NEAR(node.flash, 0.96f, 1e-6);
    float elapsed = 0.0f;
    while (node.flash > 0.0f && elapsed < 1.0f) {
        node.Update(1.0f / 60.0f, rest);
        elapsed += 1.0f / 60.0f;
    }
    EXPECT_EQ(node.flash, 0.0f);
    EXPECT_LE(elapsed, 0.5f);
    EXPECT_FALSE(node.TickPulses(1.0f));  // nothing left pending
}

TEST(ShortcutPulse, NinthPendingPulseReplacesTheEighth) {
    rain::ShortcutNode node(nullptr, 0, 0, 0);
    for (int i = 1; i <= 9; ++i) node.StartPulse(0.1f * float(i));
    EXPECT_FLOAT_EQ(node.pulseTimers[6], 0.7f);
    EXPECT_FLOAT_EQ(node.pulseTimers[7], 0.9f);
    node.StartPulse(0.0f);  // a delay of 0 arms nothing: it lands on the last timer, still 0
    EXPECT_EQ(node.pulseTimers[7], 0.0f);
}

TEST(ShortcutPulse, FixedStepRunsOnceForLongFrames) {
    struct Case {
        float frame;           // seconds
        int steps;             // fixed steps run
        float accumulatorLeft; // seconds
    };
    const Case cases[] = {{0.03f, 1, 0.03f - 1.0f / 60.0f}, {0.05f, 1, 0.0f}, {0.01f, 0, 0.01f}, {1.0f / 30.0f, 2, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        float accumulator = 0.0f;
        EXPECT_EQ(rain::TakeFixedSteps(accumulator, 1.0f / 60.0f, c.frame), c.steps);
        EXPECT_NEAR(accumulator, c.accumulatorLeft, 1e-6);
    }

    // The viewer's own: one step moves the pointer's previous position to the current one,
    // a second would make the velocity 0 again.
    for (const float frame : {0.03f, 0.05f}) {
        rain::Rain viewer;
        viewer.pointerTile = {3.0f, 0.0f};
        Orv::deltaTime = frame;
        viewer.FixedUpdate();
        EXPECT_EQ(viewer.pointerVelocity.x, -3.0f) << frame;
        EXPECT_EQ(viewer.previousPointerTile.x, 3.0f) << frame;
        EXPECT_NEAR(viewer.fixedAccumulator, frame == 0.03f ? 0.0133333f : 0.0f, 1e-5) << frame;
    }
    Orv::deltaTime = 0.0;
}

}  // namespace
