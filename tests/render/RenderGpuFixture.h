// Rendering on lavapipe: an engine window with the memory system, the built-in shaders and
// pipelines, the white texture, the materials and the rendering hooks, as start-up makes them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gpu/memory/EngineBufferPools.h"
#include "gpu/DescriptorPool.h"
#include "gpu/memory/MemoryPool.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/memory/PoolAllocator.h"
#include "gpu/ShaderModules.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/GpuMemory.h"
#include "render/Material.h"
#include "render/RenderHooks.h"
#include "render/Texture.h"
#include "tests/support/GpuTestContext.h"

namespace rendertest {

class RenderGpuTest : public orv::test::GpuWindowContext {
protected:
    void SetUp() override {
        GpuWindowContext::SetUp();
        orv::InstallRenderHooks();
        Graphics::SetShaderFolder(std::string(ORV_BINARY_DIR) + "/restree/Shaders");
        Graphics::LoadShaders();
        Graphics::AddEnginePipelines();
        orv::Texture::Init();
        orv::Material::Init();
    }
    void TearDown() override {
        orv::Material::Shutdown();
        orv::Texture::Shutdown();
        RunFrame();
        vkDeviceWaitIdle(vk::device);
        Graphics::ClearPipelines();
        Graphics::DestroyShaderModules();
        vk::FlushDescriptorWrites();
        vk::DestroyDescriptorPools();
        GpuWindowContext::TearDown();
    }

};

}  // namespace rendertest
