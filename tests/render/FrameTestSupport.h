// Frame tests without a device: a scene, a window, meshes on numbered fake buffers and pipelines
// described as data, as the draw-list and recording tests need them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/Config.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "render/Mesh.h"
#include "render/RenderableBinding.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "tests/render/RenderTestSupport.h"

namespace rendertest {

using orv::Material;
using orv::sptr;

/// A made-up Vulkan handle.
template <typename T>
T Fake(uintptr_t id) {
    return reinterpret_cast<T>(id);
}

inline uintptr_t Id(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

/// Mesh buffers with distinct fake handles, so binds of different meshes can be told apart.
struct NumberedMeshBuffers {
    static inline uintptr_t next = 0x5000;
    static void Create(uint32_t size, vk::Buffer* buffer, uint8_t) {
        buffer->Resource()->flags &= static_cast<uint8_t>(~vk::BufferResource::kNull);
        buffer->Resource()->size = size;
        buffer->Resource()->buffer = Fake<VkBuffer>(++next);
    }
    static void Write(vk::Buffer*, uint32_t, uint32_t, const void*) {}
    static void Free(vk::Buffer* buffer) {
        buffer->Resource()->flags |= vk::BufferResource::kNull;
        buffer->Resource()->buffer = VK_NULL_HANDLE;
    }
};

/// The fixture camera's passes are numbered as their slots: target-first 3, target-load 4, target-second 5.
constexpr uintptr_t kPassBase = 0x100;
inline std::string Begin(int slot) { return "begin " + std::to_string(kPassBase + uintptr_t(slot)); }

/// MaterialFixture with CPU transforms, the renderable hooks, lighting off and an active scene
/// whose objects go with it.
class RenderSceneFixture : public MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        scenetest::CpuTransformPool::Install();
        orv::IRenderable::materialChangedHook = &orv::OnRenderableMaterialChanged;
        orv::IRenderable::releaseHook = &orv::ReleaseRenderable;
        savedLighting = Orv::lightingEnabled;
        Orv::lightingEnabled = false;
        orv::FactoryHub::Init();
        scene = new orv::Scene("renderers");
        Orv::SetActiveScene(scene);
    }
    void TearDown() override {
        ReleaseScene();
        MaterialFixture::TearDown();
    }
    /// The scene with its objects, and the hooks and lighting flag as they were.
    void ReleaseScene() {
        delete scene;
        scene = nullptr;
        orv::FactoryHub::Shutdown();
        Orv::lightingEnabled = savedLighting;
        orv::IRenderable::materialChangedHook = nullptr;
        orv::IRenderable::releaseHook = nullptr;
    }
    orv::Scene* scene = nullptr;
    bool savedLighting = true;
};

/// A 64 x 64 main window, meshes on numbered fake buffers, an opaque and a sprite pipeline
/// described as data (fake Vulkan handles), and a window camera with fake render passes.
/// Culling off until a test says otherwise.
class FrameFixture : public RenderSceneFixture {
protected:
    void SetUp() override {
        RenderSceneFixture::SetUp();
        Config::ResetForTests();
        window.framebufferSize = orv::Vector2Int(64, 64);
        window.pixelSize = orv::Vector2(64, 64);
        Graphics::mainWindow = &window;
        savedBufferCalls = orv::Mesh::bufferCalls;
        orv::Mesh::bufferCalls = {&NumberedMeshBuffers::Create, &NumberedMeshBuffers::Write, &NumberedMeshBuffers::Free};
        orv::Mesh::Init();
        VkRender::cullingEnabled = false;  // what is drawn, not where: no frustum test

        rendertest::PipelineSpec spec;
        spec.sets = {{0, true}, {1, false}, {2, false}};
        spec.cameraSetIndex = 0;
        spec.pushConstants = {{false, "color", 0, 16}};
        spec.pushConstantSize = 16;
        opaque = MakeDrawablePipeline(spec, 0x10);
        spritePipeline = MakeDrawablePipeline(spec, 0x20);
        Material::defaultMaterial = sptr<Material*>(new Material("default", spritePipeline.get()));

        camera = orv::Camera::Create(64, 64, 0);
        camera->targetKind = orv::Camera::Target_Window;
        camera->target = &window;
        for (int slot = 0; slot < 6; ++slot) camera->renderPasses[slot] = Fake<VkRenderPass>(kPassBase + slot);
        camera->renderPassesDirty = false;
        Orv::mainCamera = camera;
        Orv::BindCanvas(nullptr);
    }
    void TearDown() override {
        VkRender::cullingEnabled = true;
        VkRender::cullModeOverride = false;
        camera->renderPasses = {};  // fake handles, never released
        camera->targetKind = orv::Camera::Target_None;
        camera->target = nullptr;
        Orv::boundCanvas = nullptr;
        Orv::mainCamera = nullptr;
        camera = nullptr;
        Material::defaultMaterial = nullptr;
        ReleaseScene();  // the scene takes the camera and the objects
        orv::Mesh::Shutdown();
        orv::Mesh::bufferCalls = savedBufferCalls;
        opaque.reset();
        spritePipeline.reset();
        Graphics::mainWindow = nullptr;
        MaterialFixture::TearDown();
    }

    /// A described pipeline with fake Vulkan handles from `id` on: the pipeline, its pre-pass
    /// variants and its layout.
    static rendertest::PipelinePtr MakeDrawablePipeline(const rendertest::PipelineSpec& spec, uintptr_t id) {
        rendertest::PipelinePtr pipeline = rendertest::MakePipeline(spec);
        pipeline->pipeline = Fake<VkPipeline>(id);
        pipeline->prepassVariants[0][0] = Fake<VkPipeline>(id + 1);
        pipeline->prepassVariants[1][0] = Fake<VkPipeline>(id + 2);
        pipeline->layout = Fake<VkPipelineLayout>(id + 3);
        pipeline->setDynamicCounts = {1, 0, 0};
        pipeline->depthCompareOp = VK_COMPARE_OP_LESS;
        pipeline->depthWrite = 1;
        return pipeline;
    }

    /// A cube drawn with `material` (a new one on the opaque pipeline when null).
    sptr<orv::Object3D*> MakeCube(sptr<Material*> material = {}) {
        sptr<orv::Object3D*> cube = orv::Object3D::Create("cube");
        sptr<orv::Renderer3D*> renderer = cube->AddComponent<orv::Renderer3D>();
        renderer->SetMesh(orv::Mesh::GetCube());
        renderer->SetMaterial(material ? material : sptr<Material*>(new Material(opaque.get())));
        return cube;
    }

    orv::Window window;
    orv::Mesh::BufferCalls savedBufferCalls{};
    rendertest::PipelinePtr opaque, spritePipeline;
    sptr<orv::Camera*> camera;
};

}  // namespace rendertest
