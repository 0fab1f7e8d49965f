// The frame renderer on lavapipe: a camera on the main window draws its canvas's sprite, and the
// presented picture read back shows the sprite's colour where it lies and the camera's clear
// colour elsewhere. Each picture is saved under the build tree for a look when a probe fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "gpu/Pipeline.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "render/Texture.h"
#include "render/VkRender.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "scene/Transform2D.h"
#include "tests/render/FrameGpuFixture.h"

namespace {

using orv::sptr;
using rendertest::Byte;
using rendertest::Rgb;

class FrameGpuTest : public rendertest::FrameGpuFixture {};

TEST_F(FrameGpuTest, ASpriteDrawnByACameraShowsItsColourOverTheClearColour) {
    const orv::Color background(0.2f, 0.4f, 0.6f, 1.0f);
    const orv::Color tint(0.9f, 0.5f, 0.1f, 1.0f);
    sptr<orv::Camera*> camera = MakeWindowCamera(background);
    sptr<orv::Object2D*> sprite = orv::Object2D::CreateSprite({});
    sprite->GetComponent<orv::Renderer2D>()->GetMaterial()->SetPushConstantColor("color", tint);
    // Half the canvas height, in the middle: it covers the centre and leaves the corners.
    sprite->GetTransform2D().SetUiScale(0.5f, 0.5f);

    const std::vector<uint8_t> frame = DrawEngineFrame("sprite");
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 1u);
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const Rgb spriteBytes{Byte(tint.r), Byte(tint.g), Byte(tint.b)};
    const Rgb clearBytes{Byte(background.r), Byte(background.g), Byte(background.b)};
    ExpectPixel(frame, extent.width / 2, extent.height / 2, spriteBytes, "sprite centre");
    ExpectPixel(frame, extent.width / 2 - 4, extent.height / 2 + 4, spriteBytes, "inside the sprite");
    for (const auto& [x, y] : {std::pair{1u, 1u}, {extent.width - 2, 1u}, {1u, extent.height - 2},
                               {extent.width - 2, extent.height - 2}})
        ExpectPixel(frame, x, y, clearBytes, "corner");
}

TEST_F(FrameGpuTest, ThePixelOutlineShaderRingsCoveredTexelsWithItsColour) {
    // An 8x8 texture, clear but for a red 2x2 block in the middle, on a sprite over the whole
    // 64x64 window: one texel is 8x8 pixels, sampled nearest.
    constexpr uint32_t kSide = 8;
    auto* pixels = new uint8_t[kSide * kSide * 4]();
    for (uint32_t y = 3; y <= 4; ++y)
        for (uint32_t x = 3; x <= 4; ++x) {
            pixels[(y * kSide + x) * 4] = 255;
            pixels[(y * kSide + x) * 4 + 3] = 255;
        }
    const uint8_t nearest = VK_FILTER_NEAREST;
    orv::TextureSettings settings;
    settings.mipmaps = 0;
    settings.anisotropy = 0;
    sptr<orv::Texture*> texture(new orv::Texture(pixels, kSide, kSide, &nearest, &nearest, &settings));

    orv::PipelineSettings blended;
    blended.alphaBlend = 1;
    blended.depthWrite = 0;
    orv::Pipeline* pipeline = Graphics::AddPipeline(".engine/pixel outline", ".engine/pixel outline", &blended);
    ASSERT_NE(pipeline, nullptr);
    sptr<orv::Material*> material(new orv::Material(pipeline));
    material->SetTexture("mainTex", texture, true)
        .SetPushConstantVector2("texDimensions", {float(kSide), float(kSide)})
        .SetPushConstantColor("color", {0, 1, 0, 1})
        .SetPushConstantInt("thickness", 1);

    const orv::Color background(0, 0, 1, 1);
    sptr<orv::Camera*> camera = MakeWindowCamera(background);
    sptr<orv::Object2D*> logo = orv::Object2D::CreateSprite(material);
    logo->GetTransform2D().SetUiScale(2.0f, 2.0f);
    RunFrame();  // the texture's upload
    const std::vector<uint8_t> frame = DrawEngineFrame("pixel-outline");
    ASSERT_FALSE(frame.empty());
    // Texel centres, in pixels: texel k spans 8k..8k+7. The block is symmetric, so a flipped
    // axis reads the same.
    const auto centre = [](uint32_t texel) { return texel * 8 + 4; };
    ExpectPixel(frame, centre(4), centre(4), {255, 0, 0}, "covered texel");
    ExpectPixel(frame, centre(5), centre(4), {0, 255, 0}, "one texel out: outline");
    ExpectPixel(frame, centre(3), centre(2), {0, 255, 0}, "one texel out above: outline");
    ExpectPixel(frame, centre(5), centre(5), {0, 0, 255}, "diagonal, outside the disk");
    ExpectPixel(frame, centre(6), centre(4), {0, 0, 255}, "two texels out");
    ExpectPixel(frame, centre(0), centre(0), {0, 0, 255}, "corner");
}

}  // namespace
