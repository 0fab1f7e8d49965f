// The face-cull override on a picture (lavapipe): a window camera inside a cube sees only the
// cube's back faces, which the pipeline culls; Orv::SetFaceCullOverride decides, frame by frame,
// whether they are drawn, and switching it off gives the pipeline's culling back. The frame's
// picture is read back and its centre probed. The fixture fails a test on any validation error.
#include <gtest/gtest.h>

#include <string>

#include "runtime/WindowCallbacks.h"
#include "tests/render/FrameGpuFixture.h"

namespace {

using orv::sptr;
using rendertest::Byte;
using rendertest::Rgb;

const orv::Color kBackground(0.2f, 0.4f, 0.6f, 1.0f);  // sRGB
const orv::Color kCubeColour(0.0f, 1.0f, 0.0f, 1.0f);   // unlit, linear: green either way

class FaceCullOverrideGpuTest : public rendertest::FrameGpuFixture {
protected:
    void SetUp() override {
        FrameGpuFixture::SetUp();
        camera = MakeWindowCamera(kBackground);
        camera->clearMode = 2;  // 3D only
        camera->Update();       // the 3D view and projection
        cube = rendertest::MakeUnlitCube(10.0f, kCubeColour);  // around the camera: back faces only
    }
    void TearDown() override {
        Orv::SetFaceCullOverride(Orv::kFaceCullOverrideOff);
        vkDeviceWaitIdle(vk::device);
        cube = nullptr;
        camera = nullptr;
        FrameGpuFixture::TearDown();
    }

    /// Whether the frame drawn now shows the cube's inside at the centre (else the background).
    bool CubeDrawn(const std::string& name) {
        const std::vector<uint8_t> frame = DrawEngineFrame(name);
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        const Rgb centre = PixelAt(frame, extent.width / 2, extent.height / 2);
        const Rgb background{Byte(kBackground.r), Byte(kBackground.g), Byte(kBackground.b)};
        EXPECT_TRUE(Near(centre, {0, 255, 0}) || Near(centre, background))
            << name << ": " << centre.r << ", " << centre.g << ", " << centre.b;
        return Near(centre, {0, 255, 0});
    }

    sptr<orv::Camera*> camera;
    sptr<orv::Object3D*> cube;
};

TEST_F(FaceCullOverrideGpuTest, TheOverrideDecidesWhetherBackFacesAreDrawnUntilSwitchedOff) {
    EXPECT_FALSE(CubeDrawn("cull-pipeline")) << "the pipeline culls back faces";
    const struct {
        const char* name;
        int mode;
        bool drawn;
    } steps[] = {
        {"cull-none", VK_CULL_MODE_NONE, true},
        {"cull-front-and-back", VK_CULL_MODE_FRONT_AND_BACK, false},
        {"cull-front", VK_CULL_MODE_FRONT_BIT, true},
        {"cull-refused", 7, true},  // not a cull mode: refused, front culling stays
        {"cull-back", VK_CULL_MODE_BACK_BIT, false},
        {"cull-none-again", VK_CULL_MODE_NONE, true},
        {"cull-off", Orv::kFaceCullOverrideOff, false},  // the pipeline's own culling again
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Orv::SetFaceCullOverride(step.mode);
        EXPECT_EQ(CubeDrawn(step.name), step.drawn);
    }
}

}  // namespace
