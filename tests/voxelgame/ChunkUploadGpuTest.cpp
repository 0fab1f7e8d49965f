// A generated chunk meshed among its neighbours and uploaded on lavapipe: both buffers hold the
// mesh's bytes, the CPU copy is dropped, and validation stays silent.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstring>
#include <mutex>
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
    // The regions and the chunk pool are freed first, then one frame runs before the window
    // context tears down.
    void TearDown() override {
        dravmoor::FreeRegions();
        dravmoor::DestroyChunkPool();
        RunFrame();
        GpuWindowContext::TearDown();
    }

};

TEST_F(ChunkUploadGpuTest, AMeshedChunkUploadsItsVerticesAndIndices) {
    dravmoor::BuildBlockTable();
    Chunk::BuildMeshParts(64);
    Chunk* chunk = dravmoor::GetChunk(0, 0, 0);
    dravmoor::WorldGen::GenerateChunk({chunk});
    {
        // The chunk's dataMutex is held only while meshing and is released before the upload.
        std::lock_guard<dravmoor::ChunkLock> lock(chunk->dataMutex);
        chunk->GenerateMesh(true);
    }
    orv::Mesh& mesh = *chunk->GetMesh().Get();
    // The CPU bytes are copied now, vertices at 24 bytes and indices at 4 bytes, because the
    // upload drops them; the GPU buffers are compared against these copies.
    const std::vector<uint8_t> vertices(mesh.vertices.Get(), mesh.vertices.Get() + mesh.vertexCount * 24);
    const auto* indexBytes = reinterpret_cast<const uint8_t*>(mesh.indices.Get());
    const std::vector<uint8_t> indices(indexBytes, indexBytes + mesh.indexCount * 4);
    ASSERT_EQ(vertices.size(), 256u * 24 * 24);

    dravmoor::ApplyChunkMesh(*chunk);
    EXPECT_FALSE(mesh.vertices);  // dropped once uploaded
    EXPECT_FALSE(mesh.IsEmpty());
    ASSERT_FALSE(mesh.vertexBuffer.IsNull());
    ASSERT_FALSE(mesh.indexBuffer.IsNull());
    // ReadPooled reads a pooled buffer back; both buffers must match the copies byte for byte.
    EXPECT_EQ(ReadPooled(mesh.vertexBuffer), vertices);
    EXPECT_EQ(ReadPooled(mesh.indexBuffer), indices);
}

}  // namespace
