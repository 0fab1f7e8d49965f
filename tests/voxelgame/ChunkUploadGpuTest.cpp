// A generated chunk meshed among its neighbours and uploaded on lavapipe: both buffers hold the
// mesh's bytes, the CPU copy is dropped, and validation stays silent.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstring>
#include <vector>

#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/Chunk.h"
#include "apps/voxelgame/ChunkPool.h"
#include "apps/voxelgame/World.h"
#include "apps/voxelgame/WorldGen.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/GpuMemory.h"
#include "tests/support/GpuTestContext.h"

namespace {

using dravmoor::Chunk;

class ChunkUploadGpuTest : public orv::test::GpuWindowContext {
protected:
    void TearDown() override {
        dravmoor::FreeRegions();
        dravmoor::DestroyChunkPool();
        RunFrame();
        GpuWindowContext::TearDown();
    }

    /// The bytes of a vertex or index buffer once the queued uploads ran, through a mapping of
    /// its pool memory (lavapipe's memory is all host-visible; these buffers are no copy source).
    std::vector<uint8_t> Read(const vk::Buffer& buffer) {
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

TEST_F(ChunkUploadGpuTest, AMeshedChunkUploadsItsVerticesAndIndices) {
    dravmoor::BuildBlockTable();
    Chunk::BuildMeshParts(64);
    Chunk* chunk = dravmoor::GetChunk(0, 0, 0);
    dravmoor::WorldGen::GenerateChunk({chunk});
    {
        std::lock_guard<std::mutex> lock(chunk->dataMutex);
        chunk->GenerateMesh(true);
    }
    orv::Mesh& mesh = *chunk->mesh.Get();
    const std::vector<uint8_t> vertices(mesh.vertices.Get(), mesh.vertices.Get() + mesh.vertexCount * 24);
    const auto* indexBytes = reinterpret_cast<const uint8_t*>(mesh.indices.Get());
    const std::vector<uint8_t> indices(indexBytes, indexBytes + mesh.indexCount * 4);
    ASSERT_EQ(vertices.size(), 256u * 24 * 24);

    dravmoor::ApplyChunkMesh(*chunk);
    EXPECT_FALSE(mesh.vertices);  // dropped once uploaded
    EXPECT_FALSE(mesh.IsEmpty());
    ASSERT_FALSE(mesh.vertexBuffer.IsNull());
    ASSERT_FALSE(mesh.indexBuffer.IsNull());
    EXPECT_EQ(Read(mesh.vertexBuffer), vertices);
    EXPECT_EQ(Read(mesh.indexBuffer), indices);
}

}  // namespace
