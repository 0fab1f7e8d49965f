// The frame renderer on lavapipe: a camera on the main window draws its canvas's sprite, and the
// presented picture read back shows the sprite's colour where it lies and the camera's clear
// colour elsewhere. Each picture is saved under the build tree for a look when a probe fails.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/image/Png.h"
#include "core/Log.h"
#include "core/image/RawImage.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowEvents.h"
#include "gpu/Window.h"
#include "gpu/WindowFrame.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "render/RenderTexture.h"
#include "render/Texture.h"
#include "render/VkRender.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Light.h"
#include "scene/Object3D.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "scene/Transform2D.h"
#include "tests/render/FrameGpuFixture.h"

namespace {

using orv::sptr;
using rendertest::Byte;
using rendertest::Rgb;

class FrameGpuTest : public rendertest::FrameGpuFixture {
protected:
    /// A sprite in the bound canvas, `scale` of the canvas height in the middle, tinted `tint`.
    static sptr<orv::Object2D*> MakeSprite(float scale, const orv::Color& tint) {
        sptr<orv::Object2D*> sprite = orv::Object2D::CreateSprite({});
        sprite->GetComponent<orv::Renderer2D>()->GetMaterial()->SetPushConstantColor("color", tint);
        sprite->GetTransform2D().SetUiScale(scale, scale);
        return sprite;
    }

    /// A camera 3 units in front of the origin, looking at it, drawing 3D only. Its block and
    /// the lights' buffers follow with the scene's update (which also refits canvases to the
    /// window: 2D tests leave it out so that their sprites keep their size).
    sptr<orv::Camera*> Make3DCamera(const orv::Color& srgb, uint8_t renderMode) {
        sptr<orv::Camera*> camera = MakeWindowCamera(srgb);
        camera->SetPosition(orv::Vector3(0, 0, 3));
        camera->clearMode = 2;
        camera->SetRenderMode(renderMode);
        return camera;
    }

    /// A 3D frame: the scene's update (camera blocks, light buffers), then DrawEngineFrame.
    std::vector<uint8_t> Draw3DFrame(const std::string& name) {
        scene->Update();
        return DrawEngineFrame(name);
    }

    /// A white unit cube at the origin with the lit material.
    static sptr<orv::Object3D*> MakeLitCube() {
        sptr<orv::Object3D*> cube = orv::Object3D::Create("cube");
        sptr<orv::Renderer3D*> renderer = cube->AddComponent<orv::Renderer3D>();
        renderer->SetMesh(orv::Mesh::GetCube());
        renderer->SetMaterial(sptr<orv::Material*>(new orv::Material(Graphics::litPipeline)));
        return cube;
    }

    /// The biggest difference of any channel between two pictures of the same size.
    static int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size()) return 256;
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }
};

// Byte an sRGB attachment stores for a linear value.
int LinearByte(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    return Byte(c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f);
}

Rgb Grey(int byte) { return {byte, byte, byte}; }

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

// The renderer and the globals block start again after their shutdown in one process (the
// engine's buffers are handed fresh records, not left without one).
TEST_F(FrameGpuTest, TheRendererStartsAgainAfterItsShutdown) {
    vkDeviceWaitIdle(vk::device);
    VkRender::Shutdown();
    Graphics::FreeGlobalsBuffer();
    Graphics::CreateGlobalsBuffer();
    VkRender::Init();
    const orv::Color background(0.2f, 0.4f, 0.6f, 1.0f);
    sptr<orv::Camera*> camera = MakeWindowCamera(background);
    const std::vector<uint8_t> frame = DrawEngineFrame("restart");
    ExpectPixel(frame, 1, 1, Rgb{Byte(background.r), Byte(background.g), Byte(background.b)}, "clear colour");
}

// The lit shader: ambient 0.1 plus, per light, colour x intensity x attenuation x n.l; the face
// towards the camera is lit head-on by both lights.
TEST_F(FrameGpuTest, ALitCubeShowsItsPointAndDirectionalLight) {
    sptr<orv::Camera*> camera = Make3DCamera(orv::Color(0, 0, 0, 1), 0);
    sptr<orv::Object3D*> cube = MakeLitCube();
    sptr<orv::Light*> sun = orv::Light::Create(orv::Light::kDirectional, 1.0f, 0.3f);  // towards +z
    sptr<orv::Light*> lamp = orv::Light::Create(0, 10.0f, 0.4f);
    lamp->SetPosition(orv::Vector3(0, 0, 2));

    const std::vector<uint8_t> frame = Draw3DFrame("lit-cube");
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 1u);
    // The front face's centre is 1.5 from the lamp: (1 - 1.5 / 10)^2 of its light.
    const float lampShare = (1.0f - 1.5f / 10.0f) * (1.0f - 1.5f / 10.0f);
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    ExpectPixel(frame, extent.width / 2, extent.height / 2, Grey(LinearByte(0.1f + 0.3f + 0.4f * lampShare)),
                "lit face");
    ExpectPixel(frame, 1, 1, Grey(0), "background");
}

TEST_F(FrameGpuTest, RenderModeOneGivesModeZerosPictureForOpaqueObjects) {
    sptr<orv::Camera*> camera = Make3DCamera(orv::Color(0.1f, 0.2f, 0.3f, 1), 0);
    sptr<orv::Object3D*> cube = MakeLitCube();
    cube->GetTransform3D().SetRotation(30.0f, 40.0f, 0.0f);  // three faces, three shades
    sptr<orv::Light*> sun = orv::Light::Create(orv::Light::kDirectional, 1.0f, 0.8f);
    const std::vector<uint8_t> modeZero = Draw3DFrame("mode-0");
    camera->SetRenderMode(1);
    const std::vector<uint8_t> modeOne = Draw3DFrame("mode-1");
    ASSERT_FALSE(modeOne.empty());
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const size_t centre = (size_t(extent.height / 2) * extent.width + extent.width / 2) * 4;
    EXPECT_NE(modeOne[centre], modeOne[0]) << "the cube covers the centre";
    EXPECT_LE(MaxDifference(modeZero, modeOne), 2);
    EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 2u) << "the pre-pass and the equal-depth pass";
}

// A first camera draws into a render texture (its clear colour); the window's camera then draws
// a sprite sampling it, in the same frame.
TEST_F(FrameGpuTest, ARenderTextureDrawnByOneCameraIsSampledByAQuadInTheSameFrame) {
    const orv::Color textureColour(0.8f, 0.3f, 0.5f, 1.0f);
    const orv::Color background(0.1f, 0.1f, 0.1f, 1.0f);
    auto* rawTexture = new orv::RenderTexture(64, 64, true, true, VK_FILTER_NEAREST);
    sptr<orv::Texture*> texture(rawTexture);
    sptr<orv::Camera*> offscreen = orv::Camera::Create(64, 64, 0);
    offscreen->targetKind = orv::Camera::Target_RenderTexture;
    offscreen->target = rawTexture;
    rawTexture->cameras.push_back(offscreen.Get());
    offscreen->SetClearColor(textureColour);
    offscreen->clearColor = textureColour;
    offscreen->renderOrder = -1;
    sptr<orv::Camera*> screen = MakeWindowCamera(background);
    sptr<orv::Object2D*> quad = MakeSprite(0.5f, orv::Color(1, 1, 1, 1));
    quad->GetComponent<orv::Renderer2D>()->GetMaterial()->SetTexture("mainTex", texture);

    const std::vector<uint8_t> frame = DrawEngineFrame("render-texture");
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(rawTexture->currentIndex, 0) << "swapped once: set 0, drawn this frame, is sampled";
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    ExpectPixel(frame, extent.width / 2, extent.height / 2,
                {Byte(textureColour.r), Byte(textureColour.g), Byte(textureColour.b)}, "quad");
    ExpectPixel(frame, 1, 1, {Byte(background.r), Byte(background.g), Byte(background.b)}, "background");
}

// The second camera loads what the first drew: its own clear colour never shows, and the
// window is presented once.
TEST_F(FrameGpuTest, TwoCamerasInOneWindowTheSecondLoadsWhatTheFirstDrew) {
    const orv::Color firstClear(0.2f, 0.6f, 0.2f, 1.0f);
    sptr<orv::Camera*> first = MakeWindowCamera(firstClear);
    sptr<orv::Camera*> second = Make3DCamera(orv::Color(1, 1, 1, 1), 0);
    second->renderOrder = 1;
    sptr<orv::Object3D*> cube = MakeLitCube();

    const std::vector<uint8_t> frame = Draw3DFrame("two-cameras");
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(VkRender::PresentationCount(), 1);
    EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 2u) << "the cube, once by each camera";
    ExpectPixel(frame, 1, 1, {Byte(firstClear.r), Byte(firstClear.g), Byte(firstClear.b)}, "first camera's clear");
}

TEST_F(FrameGpuTest, WithoutAScreenCameraTheErrorIsLoggedOnceAndNothingIsPresented) {
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 3; ++frame) {
        VkRender::PrepareFrame(Orv::cameras, 0.0f);
        VkRender::RenderFrame();
        VkRender::Present();
        EXPECT_EQ(VkRender::PresentationCount(), 0);
    }
    FlushPrintQueue();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string error = "There is no camera rendering to Window_ID: 0";
    const size_t at = out.find(error);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(error, at + 1), std::string::npos) << "logged once";
}

TEST_F(FrameGpuTest, AMinimisedMainWindowSubmitsNothing) {
    sptr<orv::Camera*> camera = MakeWindowCamera(orv::Color(0, 0, 0, 1));
    sptr<orv::Object2D*> sprite = MakeSprite(0.5f, orv::Color(1, 1, 1, 1));
    Graphics::mainWindow->minimised = true;
    VkRender::PrepareFrame(Orv::cameras, 0.0f);
    VkRender::RenderFrame();
    VkRender::Present();
    EXPECT_EQ(VkRender::PresentationCount(), 0);
    EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 0u);
    Graphics::mainWindow->minimised = false;
    DrawEngineFrame("restored");
    EXPECT_EQ(VkRender::PresentationCount(), 1);
}

// ORV_MISC carries the size the swapchain was built at: neither a size the callback reported
// ahead of the delayed rebuild nor a minimised window's zero size reaches the shaders.
TEST_F(FrameGpuTest, TheGlobalsKeepTheSwapchainsSizeUntilTheRebuild) {
    struct Case {
        const char* what;
        orv::Vector2 pixelSize;  ///< as the size and iconify callbacks leave it
        bool minimised;
        float rebuildDelay;  ///< seconds the queued rebuild still waits
    };
    const Case cases[] = {
        {"resized, the rebuild still delayed", {32, 16}, false, 0.1f},
        {"minimised, the rebuild refused", {0, 0}, true, 0.0f},
    };
    orv::Window& window = *Graphics::mainWindow;
    const orv::Vector2 opened = window.pixelSize;
    const VkSwapchainKHR swapchain = window.swapchain;
    const VkExtent2D extent = window.swapchainExtent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.pixelSize = c.pixelSize;
        window.minimised = c.minimised;
        window.rebuildDelay = c.rebuildDelay;
        Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, 0});
        VkRender::PrepareFrame(Orv::cameras, 2.5f);
        ASSERT_EQ(window.swapchain, swapchain) << "the swapchain was not rebuilt";

        const std::vector<uint8_t> bytes = ReadPooled(Graphics::globalsBuffer);
        Graphics::GlobalsBlock globals;
        ASSERT_EQ(bytes.size(), sizeof(globals));
        std::memcpy(&globals, bytes.data(), sizeof(globals));
        EXPECT_EQ(globals.shaderTime, 2.5f);
        EXPECT_EQ(globals.width, float(extent.width));
        EXPECT_EQ(globals.height, float(extent.height));

        Graphics::windowEvents.clear();
        window.pixelSize = opened;
        window.minimised = false;
        window.rebuildDelay = 0.0f;
    }
}

// A driver that acquires an index past the window's images, forged: the acquire signals its
// semaphore (an empty submission does it here, so no image is held) and names no image. The
// frame draws and presents nothing, the index goes back to 0 and the signal is spent (validation
// would see the semaphore signalled twice otherwise); the next frame acquires and draws as usual.
TEST_F(FrameGpuTest, AnAcquiredIndexPastTheWindowsImagesSkipsTheFrameAndTheNextOneDraws) {
    static uint32_t forgedIndex = 0;
    static int acquires = 0;
    const orv::Color background(0.3f, 0.5f, 0.7f, 1.0f);
    const orv::Color tint(0.9f, 0.5f, 0.1f, 1.0f);
    sptr<orv::Camera*> camera = MakeWindowCamera(background);
    sptr<orv::Object2D*> sprite = MakeSprite(0.5f, tint);
    sptr<orv::Camera*> later = MakeWindowCamera(background);  // a second camera into the window
    later->renderOrder = 1;
    const uint32_t images = Graphics::mainWindow->ImageCount();
    for (const uint32_t index : {images, images + 1, UINT32_MAX}) {
        SCOPED_TRACE(index);
        forgedIndex = index;
        acquires = 0;
        vk::acquireNextImage = [](VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore semaphore, VkFence,
                                  uint32_t* imageIndex) {
            VkSubmitInfo signal{VK_STRUCTURE_TYPE_SUBMIT_INFO};
            signal.signalSemaphoreCount = 1;
            signal.pSignalSemaphores = &semaphore;
            vkQueueSubmit(vk::graphicsQueue, 1, &signal, VK_NULL_HANDLE);
            *imageIndex = forgedIndex;
            ++acquires;
            return VK_SUCCESS;
        };
        testing::internal::CaptureStdout();
        VkRender::PrepareFrame(Orv::cameras, 0.0f);
        VkRender::RenderFrame();
        VkRender::Present();
        FlushPrintQueue();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Swapchain image index out of range."), std::string::npos) << out;
        EXPECT_EQ(acquires, 1) << "the second camera into the window is not tried";
        EXPECT_EQ(Graphics::mainWindow->imageIndex, 0u);
        EXPECT_EQ(VkRender::PresentationCount(), 0);
        EXPECT_EQ(VkRender::GetRenderStats().drawCalls, 0u);
    }
    vk::acquireNextImage = &vkAcquireNextImageKHR;
    const std::vector<uint8_t> frame = DrawEngineFrame("after-forged-index");
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(VkRender::PresentationCount(), 1);
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    ExpectPixel(frame, extent.width / 2, extent.height / 2, {Byte(tint.r), Byte(tint.g), Byte(tint.b)}, "sprite");
    ExpectPixel(frame, 1, 1, {Byte(background.r), Byte(background.g), Byte(background.b)}, "background");
}

// Resizing makes the swapchain out of date or suboptimal: the window is rebuilt and the frames
// after it draw at the new size.
TEST_F(FrameGpuTest, AResizedWindowIsRebuiltAndDrawsAtItsNewSize) {
    const orv::Color background(0.3f, 0.5f, 0.7f, 1.0f);
    sptr<orv::Camera*> camera = MakeWindowCamera(background);
    DrawEngineFrame("before-resize");
    const VkExtent2D before = Graphics::mainWindow->swapchainExtent;
    glfwSetWindowSize(Graphics::mainWindow->handle, int(before.width) / 2, int(before.height) / 2);
    Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, 0});  // as an out-of-date present queues it
    std::vector<uint8_t> frame;
    for (int tries = 0; tries < 20 && Graphics::mainWindow->swapchainExtent.width == before.width; ++tries) {
        glfwPollEvents();
        frame = DrawEngineFrame("resized");
    }
    frame = DrawEngineFrame("resized");
    const VkExtent2D after = Graphics::mainWindow->swapchainExtent;
    EXPECT_EQ(after.width, before.width / 2);
    ASSERT_FALSE(frame.empty());
    ExpectPixel(frame, after.width - 2, after.height - 2,
                {Byte(background.r), Byte(background.g), Byte(background.b)}, "corner at the new size");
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
