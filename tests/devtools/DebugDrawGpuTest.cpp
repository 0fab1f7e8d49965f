// The debug tools on lavapipe: Debug::Init's overlay scene and camera over a known main camera;
// lines, a wire cube, a sphere and a label drawn through the debug drawing, and a physics
// collider and an octree through their drawer, read back on their projected pixels in their
// colours and gone the frame after ClearDraw; a watched value in the overlay's top-left corner. The fixture fails a test on any validation error. Pictures are saved as
// "debugdraw-*.png" under the build tree's picture folder.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

#include "core/EngineState.h"
#include "devtools/DebugDraw.h"
#include "devtools/DebugDrawDevice.h"
#include "devtools/DebugOverlay.h"
#include "devtools/Watch.h"
#include "physics/DebugDraw.h"
#include "render/InstanceRenderer.h"
#include "resources/Resources.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Octree.h"
#include "tests/core/TempFolder.h"
#include "tests/devtools/DebugToolsGpuFixture.h"
#include "tests/render/FrameGpuFixture.h"
#include "ui/FontRenderer.h"

namespace {

using orv::Color;
using orv::Vector3;
using rendertest::Rgb;

class DebugDrawGpuTest : public devtoolstest::DebugToolsGpuFixture {
protected:
    void SetUp() override {
        FrameGpuFixture::SetUp();
        StartDebugTools(Color(0, 0, 0, 1));  // the main camera looks down -z from the origin
    }
    void TearDown() override {
        StopDebugTools();
        FrameGpuFixture::TearDown();
    }

    /// One engine frame: ClearDraw, the draw calls, SubmitDraw and the overlay's Update, the
    /// scenes' updates, then the frame, read back.
    std::vector<uint8_t> Frame(const std::string& name, const std::function<void()>& draw) {
        orv::Debug::ClearDraw();
        draw();
        orv::Debug::SubmitDraw();
        orv::Debug::Update();
        for (orv::Scene* each : Orv::scenes) each->Update();
        return DrawEngineFrame(name);
    }

    /// The pixel a world point lands on (rows from the top).
    std::pair<int, int> PixelOf(const Vector3& world) {
        const orv::Vector4 ndc = camera->WorldToScreenPoint(world);
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        return {int((ndc.x + 1.0f) * 0.5f * float(extent.width)), int((1.0f - ndc.y) * 0.5f * float(extent.height))};
    }

    /// Whether a pixel within 2 of the projection of `world` passes `match`.
    bool InkNear(const std::vector<uint8_t>& picture, const Vector3& world, const std::function<bool(Rgb)>& match) {
        const auto [cx, cy] = PixelOf(world);
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                if (x >= 0 && y >= 0 && match(PixelAt(picture, uint32_t(x), uint32_t(y)))) return true;
        return false;
    }

    /// Yellow pixels in the 16 x 16 box standing centred on the projection of `world`.
    int YellowAbove(const std::vector<uint8_t>& picture, const Vector3& world) {
        const auto [cx, cy] = PixelOf(world);
        int count = 0;
        for (int y = cy - 16; y <= cy + 1; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x) {
                if (x < 0 || y < 0) continue;
                const Rgb p = PixelAt(picture, uint32_t(x), uint32_t(y));
                count += p.r > 100 && p.g > 100 && p.b < p.r / 2;
            }
        return count;
    }

    /// Lit pixels of a picture: green-dominant ones in the top-left corner (left half, top
    /// third) and any other.
    struct Ink {
        int corner = 0, elsewhere = 0;
    };
    static Ink InkOf(const std::vector<uint8_t>& picture) {
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        Ink ink;
        for (uint32_t y = 0; y < extent.height; ++y)
            for (uint32_t x = 0; x < extent.width; ++x) {
                const Rgb p = PixelAt(picture, x, y);
                if (p.r < 8 && p.g < 8 && p.b < 8) continue;
                const bool corner = x < extent.width / 2 && y < extent.height / 3 && p.g >= p.r && p.g >= p.b;
                ++(corner ? ink.corner : ink.elsewhere);
            }
        return ink;
    }

    orv::test::TempFolder temp{true};
};

bool Red(Rgb p) { return p.r > 200 && p.g < 40 && p.b < 40; }
bool Green(Rgb p) { return p.g > 200 && p.r < 40 && p.b < 40; }
bool Blue(Rgb p) { return p.b > 200 && p.r < 40 && p.g < 40; }
bool Black(Rgb p) { return p.r < 8 && p.g < 8 && p.b < 8; }

TEST_F(DebugDrawGpuTest, InitMakesTheOverlayScene) {
    ASSERT_NE(orv::Debug::debugScene, nullptr);
    EXPECT_EQ(orv::Debug::debugScene->name, "Orv::Debug");
    ASSERT_TRUE(orv::Debug::debugCamera);
    EXPECT_EQ(orv::Debug::debugCamera->renderOrder, FLT_MAX);
    EXPECT_EQ(orv::Debug::debugCamera->clearMode, 3);
    EXPECT_EQ(orv::Debug::debugCamera->GetScene(), orv::Debug::debugScene);
    EXPECT_EQ(orv::Debug::debugCamera->layerMask, uint64_t(1) << 63);
    ASSERT_TRUE(orv::Debug::debugCanvas);
    EXPECT_EQ(orv::Debug::debugCanvas->GetName(), "Debug Canvas");
    EXPECT_FALSE(orv::Debug::debugCanvas->IsVisible()) << "nothing watched yet";
    ASSERT_TRUE(orv::Debug::debugFont) << "the engine font from the pack";
    EXPECT_EQ(orv::FontRenderer::defaultFont, orv::Debug::debugFont);
    ASSERT_TRUE(orv::Debug::overlayText);
    EXPECT_EQ(orv::Debug::overlayText->layerMask, uint64_t(1) << 63);
    EXPECT_EQ(Orv::GetActiveScene(), scene) << "the active scene is given back";
    EXPECT_EQ(Orv::mainCamera, camera) << "the overlay camera is not the main camera";
}

TEST_F(DebugDrawGpuTest, SetFontCopiesIntoTheObjectEveryHolderShares) {
    ASSERT_TRUE(orv::Debug::debugFont);
    orv::Font* shared = orv::Debug::debugFont.Get();
    orv::sptr<orv::Font*> other(new orv::Font(*shared));
    other->lineHeight = shared->lineHeight * 2.0f;
    orv::Debug::SetFont(other);
    EXPECT_EQ(orv::Debug::debugFont.Get(), shared) << "the same object, so the default font's holders follow";
    EXPECT_EQ(orv::FontRenderer::defaultFont.Get(), shared);
    EXPECT_EQ(shared->lineHeight, other->lineHeight);
    EXPECT_EQ(shared->atlas.Get(), other->atlas.Get()) << "the atlas is shared, not copied";
}

TEST_F(DebugDrawGpuTest, LinesCubesAndSpheresLandOnTheirPixelsAndLeaveAfterClearDraw) {
    const Vector3 lineMiddle(0, 1.5f, -10), cubeTopFront(0, -0.5f, -9), sphereTop(-4, -0.5f, -10);
    const std::vector<uint8_t> drawn = Frame("debugdraw-shapes", [] {
        orv::Debug::SetColor(1, 0, 0, 1);
        orv::Debug::DrawLine(Vector3(-3, 1.5f, -10), Vector3(3, 1.5f, -10));
        orv::Debug::SetColor(0, 1, 0, 1);
        orv::Debug::DrawCube(Vector3(0, -1.5f, -10), Vector3(2, 2, 2), Vector3(0, 0, 0));
        orv::Debug::SetColor(0, 0, 1, 1);
        orv::Debug::DrawSphere(Vector3(-4, -1.5f, -10), 1.0f);
        orv::Debug::SetColor(1, 1, 0, 1);
        orv::Debug::DrawText("II", Vector3(4, -2, -10), 2.0f);  // lines 0.4 of the canvas's 2 high
    });
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(InkNear(drawn, lineMiddle, Red)) << "the red line";
    EXPECT_TRUE(InkNear(drawn, cubeTopFront, Green)) << "the green cube's top front edge";
    EXPECT_TRUE(InkNear(drawn, sphereTop, Blue)) << "the top of the blue sphere's XY circle";
    EXPECT_GT(YellowAbove(drawn, Vector3(4, -2, -10)), 3) << "the yellow label stands on its point";
    EXPECT_TRUE(InkNear(drawn, Vector3(0, 3, -10), Black)) << "nothing drawn elsewhere";
    EXPECT_EQ(orv::Debug::drawingObjects.cubeRenderer->GetInstanceCount(), 1u);

    const std::vector<uint8_t> cleared = Frame("debugdraw-cleared", [] {});
    for (const Vector3& point : {lineMiddle, cubeTopFront, sphereTop})
        EXPECT_FALSE(InkNear(cleared, point, [](Rgb p) { return !Black(p); })) << "gone after ClearDraw";
    EXPECT_EQ(YellowAbove(cleared, Vector3(4, -2, -10)), 0) << "the label too";
    EXPECT_EQ(orv::Debug::drawingObjects.cubeRenderer->GetInstanceCount(), 0u);
}

TEST_F(DebugDrawGpuTest, PhysicsCollidersAndOctreeBoxesDrawThroughTheDebugDrawing) {
    orv::octree<int, 8> tree(Vector3(-2, -2, -14), Vector3(2, 2, -10), 4);
    tree.Insert(1, Vector3(0, 0, -12));
    const std::vector<uint8_t> drawn = Frame("debugdraw-drawers", [&] {
        talPhys::debugDraw.SetColor(Color(1, 1, 0, 1));
        talPhys::debugDraw.DrawCube(Vector3(-4.5f, 0, -10), Vector3(1, 1, 1));
        tree.DebugDraw();  // one leaf at depth 0: green
    });
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(InkNear(drawn, Vector3(-4.5f, 0.5f, -9.5f), [](Rgb p) { return p.r > 200 && p.g > 200 && p.b < 40; }))
        << "the yellow collider's top front edge";
    EXPECT_TRUE(InkNear(drawn, Vector3(0, 2, -10), Green)) << "the octree's leaf box";
}

TEST_F(DebugDrawGpuTest, TheOverlayShowsAWatchedValueTopLeft) {
    // Big enough for a line of the overlay (0.06 UI units, 32 pixels at 540 pixels per unit).
    Graphics::mainWindow->SetSize(480, 270);
    for (orv::Camera* each : {camera.Get(), orv::Debug::debugCamera.Get()}) {
        each->SetAutoResize(false);  // the test window reports no size change of its own
        each->Resize(480, 270);
    }
    orv::Debug::Watch(5, "n");
    Frame("debugdraw-overlay-resize", [] {});  // the swapchain follows the new size
    const std::vector<uint8_t> picture = Frame("debugdraw-overlay", [] {});
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(orv::Debug::debugCanvas->IsVisible());
    // The overlay's colour tag is (.4, 1, .5): green-dominant ink, all in the top-left corner.
    const Ink shown = InkOf(picture);
    EXPECT_GT(shown.corner, 200) << "the text \"[0 : n] 5<0.0>\" in the corner";
    EXPECT_EQ(shown.elsewhere, 0);

    orv::Debug::ClearWatches();
    const Ink hidden = InkOf(Frame("debugdraw-overlay-hidden", [] {}));
    EXPECT_FALSE(orv::Debug::debugCanvas->IsVisible());
    EXPECT_EQ(hidden.corner + hidden.elsewhere, 0) << "nothing watched, nothing shown";
}

}  // namespace
