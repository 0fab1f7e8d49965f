// The text box drawn on lavapipe by the engine's canvas pass: the dark box, the text inside
// it, and the stencil clipping a text that runs past the box's right edge.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/roomviewer/TextInput.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "tests/render/FrameGpuFixture.h"
#include "tests/ui/FontTestSupport.h"
#include "ui/Font.h"
#include "ui/FontRasterizer.h"
#include "ui/FontRenderer.h"

namespace rain {
namespace {

using rendertest::Rgb;

// Clear colour of the window camera; 0.5 lands on byte 128, the value every pixel outside the box
// is compared with.
const orv::Color kGrey(0.5f, 0.5f, 0.5f, 1.0f);

class TextInputGpuTest : public rendertest::FrameGpuFixture {
protected:
    // Fixture set-up runs first so the device and window exist; then the default font is
    // rasterized at 32 from the test font's bytes. The UI scale is saved so TearDown can put it
    // back.
    void SetUp() override {
        FrameGpuFixture::SetUp();
        orv::FontRasterizer::Init();
        const std::vector<uint8_t> bytes = orv::test::ReadBytes(orv::test::kDejaVuSans);
        orv::FontRenderer::defaultFont =
            orv::sptr<orv::Font*>(new orv::Font(orv::RasterizeFont(bytes.data(), uint32_t(bytes.size()), 32.0f)));
        // A canvas two units high: half-canvas units are UI units.
        savedUiScale = orv::Canvas::GetUiScale();
        orv::Canvas::SetUiScale(float(Graphics::mainWindow->swapchainExtent.height) / 2.0f /
                                orv::Canvas::kReferenceHeight);
        camera = MakeWindowCamera(kGrey);
    }
    void TearDown() override {
        // Waits for the device to go idle before dropping the box, camera and font, whose GPU
        // resources the last frame may still use. It then restores the saved scale before the
        // fixture tears the device down.
        vkDeviceWaitIdle(vk::device);
        box.reset();
        camera = {};
        orv::FontRenderer::defaultFont = {};
        orv::Canvas::SetUiScale(savedUiScale);
        FrameGpuFixture::TearDown();
    }

    /// Pixel under the point (x, y) in half-canvas units.
    static Rgb PixelUnder(const std::vector<uint8_t>& frame, float x, float y) {
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        // Maps x from -1..1, left to right, and y from 1..-1, top to bottom, onto pixel columns
        // and rows; for example, x = 0.9 lands at 95% of the width.
        return PixelAt(frame, uint32_t((x + 1.0f) / 2.0f * float(extent.width)),
                       uint32_t((1.0f - y) / 2.0f * float(extent.height)));
    }
    // Ink means near-white in all three channels, which neither the grey clear colour nor the dark
    // box reaches.
    static bool IsInk(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }

    std::unique_ptr<TextInput> box;
    orv::sptr<orv::Camera*> camera;
    float savedUiScale = 1.0f;
};

TEST_F(TextInputGpuTest, TheBoxIsDarkAndClipsItsText) {
    box = std::make_unique<TextInput>(1.2f, 0.6f, 1, TextInput::FreeText);
    box->SetText("WWWWWWWWWWWW");  // far wider than the box
    const std::vector<uint8_t> frame = DrawEngineFrame("roomviewer-text-box");
    ASSERT_FALSE(frame.empty());

    int inkInside = 0, inkOutside = 0, darkInside = 0;
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    for (uint32_t py = 0; py < extent.height; ++py)
        for (uint32_t px = 0; px < extent.width; ++px) {
            // Each pixel's centre in half-canvas units, with y flipped so up is positive.
            const float x = (float(px) + 0.5f) / float(extent.width) * 2.0f - 1.0f;
            const float y = 1.0f - (float(py) + 0.5f) / float(extent.height) * 2.0f;
            // The two bands leave a strip from 0.02 inside to 0.04 outside the box's edges at 0.6
            // and 0.3 unchecked. That way the antialiased border counts as neither inside nor
            // outside.
            const bool inside = std::abs(x) < 0.58f && std::abs(y) < 0.28f;
            const bool outside = std::abs(x) > 0.64f || std::abs(y) > 0.34f;
            const Rgb p = PixelAt(frame, px, py);
            if (inside && IsInk(p)) ++inkInside;
            if (inside && p.r < 80) ++darkInside;
            if (outside && !Near(p, {128, 128, 128})) ++inkOutside;
        }
    EXPECT_GT(inkInside, 0) << "the text shows in the box";
    EXPECT_GT(darkInside, 0) << "the box darkens what is behind it";
    EXPECT_EQ(inkOutside, 0) << "nothing beyond the box: the text is clipped to it";
    EXPECT_TRUE(Near(PixelUnder(frame, 0.9f, 0.0f), {128, 128, 128})) << "right of the box, on the text's line";
}

}  // namespace
}  // namespace rain
