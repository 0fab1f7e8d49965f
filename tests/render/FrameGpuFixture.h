// Whole engine frames on lavapipe: the frame renderer up on an engine window, a scene made
// active, a window camera, one frame drawn and its presented picture read back, saved as PNG
// under the build tree and probed pixel by pixel.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "gpu/Window.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/WindowList.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "tests/render/RenderGpuFixture.h"

namespace rendertest {

/// An RGB pixel as bytes.
struct Rgb {
    int r, g, b;
};

/// Byte of an sRGB colour component in [0, 1], as an sRGB attachment stores it.
inline int Byte(float srgb) { return int(srgb * 255.0f + 0.5f); }

/// A cube `size` units across at the origin, drawn unlit in `colour` (linear). A camera at the
/// origin inside it sees only its back faces, which the pipeline culls.
inline orv::sptr<orv::Object3D*> MakeUnlitCube(float size, const orv::Color& colour) {
    orv::sptr<orv::Object3D*> cube = orv::Object3D::Create(0.0f, 0.0f, 0.0f, "cube");
    cube->GetTransform3D().SetScale(size, size, size);
    auto renderer = cube->AddComponent<orv::Renderer3D>();
    renderer->SetMesh(orv::Mesh::GetCube());
    orv::sptr<orv::Material*> unlit(new orv::Material("unlit color", Graphics::GetPipeline("unlit color")));
    unlit->SetPushConstantColor("color", colour);
    renderer->SetMaterial(unlit);
    return cube;
}

class FrameGpuFixture : public RenderGpuTest {
protected:
    void SetUp() override {
        RenderGpuTest::SetUp();
        orv::FactoryHub::Init();
        orv::Mesh::Init();
        Graphics::CreateGlobalsBuffer();
        VkRender::Init();
        scene = new orv::Scene("frame");
        Orv::SetActiveScene(scene);
    }
    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        VkRender::Shutdown();
        Orv::boundCanvas = nullptr;
        Orv::mainCamera = nullptr;
        delete scene;  // its objects, cameras, canvases and renderers
        Orv::SetActiveScene(nullptr);
        Graphics::FreeGlobalsBuffer();
        orv::Mesh::Shutdown();
        orv::FactoryHub::Shutdown();
        RenderGpuTest::TearDown();
    }

    /// A camera on the main window (its size), clearing to `srgb`, with its canvas bound.
    orv::sptr<orv::Camera*> MakeWindowCamera(const orv::Color& srgb) {
        const orv::Window& window = *Graphics::mainWindow;
        orv::sptr<orv::Camera*> camera =
            orv::Camera::Create(int(window.swapchainExtent.width), int(window.swapchainExtent.height), 0);
        camera->SetRenderTargetWindow(0);
        camera->clearColor = srgb;
        camera->SetClearColor(srgb);
        Orv::mainCamera = camera;
        Orv::BindCanvas(camera->GetCanvas());
        return camera;
    }

    /// One engine frame (BeforeUploads, every scene's post-frame uploads, prepare, record and submit, present), then the
    /// presented picture as RGBA bytes, saved as "<name>.png" in the build tree's picture folder.
    std::vector<uint8_t> DrawEngineFrame(const std::string& name) {
        BeforeUploads();
        for (orv::Scene* each : Orv::scenes) each->PostFrameUpload();
        VkRender::PrepareFrame(Orv::cameras, 0.0f);
        VkRender::RenderFrame();
        VkRender::Present();
        return ReadPresentedPicture(name);
    }

    /// What a suite's frame needs before the uploads (scene updates, other modules' frame steps).
    virtual void BeforeUploads() {}

    /// The pixel at (x, y), top row first.
    static Rgb PixelAt(const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y) {
        const size_t at = (size_t(y) * Graphics::mainWindow->swapchainExtent.width + x) * 4;
        return at + 3 < rgba.size() ? Rgb{rgba[at], rgba[at + 1], rgba[at + 2]} : Rgb{-1, -1, -1};
    }

    /// Whether `got` is `expected` within 2 per channel.
    static bool Near(Rgb got, Rgb expected) {
        return std::abs(got.r - expected.r) <= 2 && std::abs(got.g - expected.g) <= 2 && std::abs(got.b - expected.b) <= 2;
    }

    /// The pixel at (x, y), top row first, is `expected` within 2 per channel.
    static void ExpectPixel(const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y, Rgb expected,
                            const char* what) {
        const Rgb got = PixelAt(rgba, x, y);
        EXPECT_TRUE(Near(got, expected)) << what << " at " << x << ", " << y << ": " << got.r << ", " << got.g << ", "
                                         << got.b << " instead of " << expected.r << ", " << expected.g << ", "
                                         << expected.b;
    }

    orv::Scene* scene = nullptr;
};

}  // namespace rendertest
