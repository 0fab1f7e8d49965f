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
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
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

}  // namespace
