#pragma once
// A device-free 2D scene for tests that make sprites and read the cursor over them.
#include "core/Config.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "tests/render/FrameTestSupport.h"
#include "tests/render/MeshTestSupport.h"

namespace rendertest {

// A bound canvas on a 1280 x 720 main window, the built-in quad on fake buffers, and a default
// material whose pipeline has a "color" push constant and a "tex" sampler.
class SpriteFixture : public RenderSceneFixture {
protected:
    void SetUp() override {
        RenderSceneFixture::SetUp();
        Config::ResetForTests();
        window.framebufferSize = orv::Vector2Int(1280, 720);
        window.pixelSize = orv::Vector2(1280, 720);
        Graphics::mainWindow = &window;
        orv::Canvas::SetUiScale(1.0f);
        camera = orv::Camera::Create(1280, 720, 0);
        Orv::mainCamera = camera;
        Orv::BindCanvas(nullptr);  // the main camera's canvas

        savedBufferCalls = orv::Mesh::bufferCalls;
        orv::Mesh::bufferCalls = {&orv::test::FakeMeshBuffers::Create, &orv::test::FakeMeshBuffers::Write,
                                  &orv::test::FakeMeshBuffers::Free};
        orv::Mesh::Init();
        rendertest::PipelineSpec spec;
        spec.sets = {{0, false}};
        spec.samplers = {{1, 0, "tex"}};
        spec.pushConstants = {{false, "color", 0, 16}};
        spec.pushConstantSize = 16;
        spritePipeline = rendertest::MakePipeline(spec);
        orv::Material::defaultMaterial = orv::sptr<orv::Material*>(new orv::Material("default", spritePipeline.get()));
    }
    void TearDown() override {
        Orv::boundCanvas = nullptr;
        Orv::mainCamera = nullptr;
        camera = nullptr;
        orv::Material::defaultMaterial = nullptr;
        // The scene takes the camera, its canvas and the sprites with their meshes.
        RenderSceneFixture::TearDown();
        orv::Mesh::Shutdown();
        orv::Mesh::bufferCalls = savedBufferCalls;
        spritePipeline.reset();
        Graphics::mainWindow = nullptr;
    }

    orv::Window window;
    orv::sptr<orv::Camera*> camera;
    rendertest::PipelinePtr spritePipeline;
    orv::Mesh::BufferCalls savedBufferCalls{};
};

}  // namespace rendertest
