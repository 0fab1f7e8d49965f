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

    /// The bytes of a host-visible pooled buffer once the queued uploads ran, read through a
    /// mapping of its pool's memory.
    std::vector<uint8_t> ReadMapped(const vk::Buffer& buffer) {
        RunFrame();
        vkDeviceWaitIdle(vk::device);
        const vk::MemoryAllocation& allocation = buffer.Resource()->allocation;
        vk::MemoryPool* pool = vk::poolAllocator->PoolOf(allocation);
        if (!pool) return {};
        void* mapped = nullptr;
        if (vkMapMemory(vk::device, pool->memory, pool->Offset(allocation), buffer.Size(), 0, &mapped) != VK_SUCCESS)
            return {};
        std::vector<uint8_t> bytes(buffer.Size());
        std::memcpy(bytes.data(), mapped, bytes.size());
        vkUnmapMemory(vk::device, pool->memory);
        return bytes;
    }
};

}  // namespace rendertest
