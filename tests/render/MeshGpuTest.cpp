// Meshes on lavapipe: Apply creates the vertex and index buffers and the bytes arrive, a later
// Apply recreates only the buffer whose array changed, Clear frees both, dropping the CPU data
// keeps the counts, and the built-in meshes upload their tables.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstring>
#include <vector>

#include "gpu/memory/GpuMemory.h"
#include "gpu/VulkanDevice.h"
#include "render/Mesh.h"
#include "tests/support/GpuTestContext.h"

namespace {

using orv::Mesh;
using orv::sptr;
using orv::Vertex;

// GpuWindowContext supplies ReadPooled, which returns a buffer's contents as bytes, and RunFrame;
// the tests compare VRAM use only after a RunFrame.
class MeshGpuTest : public orv::test::GpuWindowContext {
protected:
    // Copies the array's raw bytes, so a read-back can be compared byte for byte. For kVertices
    // that is 4 × 32 = 128 bytes, and for kIndices 6 × 4 = 24.
    template <class T>
    static std::vector<uint8_t> Bytes(const std::vector<T>& values) {
        std::vector<uint8_t> bytes(values.size() * sizeof(T));
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }
};

// Only the third vertex leaves z = 0, so the z extent runs from 0 to 2 and the bounds' size.z is
// 2.
const std::vector<Vertex> kVertices = {{{-1, 1, 0}, {0, 1}, {0, 0, 1}},
                                       {{1, 1, 0}, {1, 1}, {0, 0, 1}},
                                       {{1, -1, 2}, {1, 0}, {0, 1, 0}},
                                       {{-1, -1, 0}, {0, 0}, {1, 0, 0}}};
// Two triangles sharing vertices 0 and 2.
const std::vector<uint32_t> kIndices = {0, 1, 2, 0, 2, 3};

TEST_F(MeshGpuTest, ApplyUploadsBothArraysAndLaterRebuildsOnlyTheChangedBuffer) {
    sptr<Mesh*> mesh(new Mesh());
    mesh->CopyVertices(kVertices.data(), 4);
    mesh->CopyIndices(kIndices.data(), 6);
    mesh->Apply(true);
    ASSERT_FALSE(mesh->vertexBuffer.IsNull());
    ASSERT_FALSE(mesh->indexBuffer.IsNull());
    // 4 vertices of 32 bytes and 6 indices of 4 bytes.
    EXPECT_EQ(mesh->vertexBuffer.Size(), 128u);
    EXPECT_EQ(mesh->indexBuffer.Size(), 24u);
    EXPECT_EQ(ReadPooled(mesh->vertexBuffer), Bytes(kVertices));
    EXPECT_EQ(ReadPooled(mesh->indexBuffer), Bytes(kIndices));

    // The vertex buffer's handle and allocation are saved so the test can show that an Apply after
    // changing only the indices leaves that buffer in place.
    const VkBuffer vertexBefore = mesh->vertexBuffer.Handle();
    const vk::MemoryAllocation vertexAllocation = mesh->vertexBuffer.Resource()->allocation;
    const std::vector<uint32_t> reversed = {3, 2, 0, 2, 1, 0};
    mesh->CopyIndices(reversed.data(), 6);
    // Apply(false) still uploads the changed index array, as the read-back shows.
    mesh->Apply(false);
    EXPECT_EQ(mesh->vertexBuffer.Handle(), vertexBefore);  // untouched
    EXPECT_EQ(mesh->vertexBuffer.Resource()->allocation, vertexAllocation);
    EXPECT_EQ(ReadPooled(mesh->indexBuffer), Bytes(reversed));
    EXPECT_EQ(ReadPooled(mesh->vertexBuffer), Bytes(kVertices));

    // VRAM is sampled after one frame and compared after the next, so the drop from Clear is only
    // expected once a frame has run.
    RunFrame();
    const uint64_t inUse = vk::GetVramInUse();
    mesh->Clear();
    EXPECT_TRUE(mesh->vertexBuffer.IsNull());
    EXPECT_TRUE(mesh->indexBuffer.IsNull());
    RunFrame();
    EXPECT_LT(vk::GetVramInUse(), inUse);
    // Releasing the last handle destroys the mesh, which by now holds no buffers.
    mesh = nullptr;
    RunFrame();
}

TEST_F(MeshGpuTest, WithoutKeptDataTheBuffersStayAndOnlyTheCountsRemain) {
    sptr<Mesh*> mesh(new Mesh());
    // Set before Apply, so the CPU arrays are dropped during the upload itself.
    mesh->SetKeepMeshData(false);
    mesh->CopyVertices(kVertices.data(), 4);
    mesh->CopyIndices(kIndices.data(), 6);
    mesh->Apply(true);
    EXPECT_TRUE(mesh->vertices.IsNull());
    EXPECT_TRUE(mesh->indices.IsNull());
    EXPECT_FALSE(mesh->dataPresent);
    // Only uploadedIndexCount is checked for indices; the vertex count survives on vertexCount.
    EXPECT_EQ(mesh->vertexCount, 4u);
    EXPECT_EQ(mesh->uploadedIndexCount, 6u);
    EXPECT_FALSE(mesh->IsEmpty());
    EXPECT_FLOAT_EQ(mesh->GetBounds().size.z, 2.0f);  // computed before the arrays went
    EXPECT_EQ(ReadPooled(mesh->vertexBuffer), Bytes(kVertices));
    EXPECT_EQ(ReadPooled(mesh->indexBuffer), Bytes(kIndices));
    mesh = nullptr;  // the destructor frees both buffers
    RunFrame();
}

TEST_F(MeshGpuTest, BuiltInMeshesUploadTheirTablesAndShutdownFreesThem) {
    RunFrame();
    // The baseline is taken before Init, so the built-in meshes' buffers must all be gone again
    // for the final equality to hold.
    const uint64_t before = vk::GetVramInUse();
    Mesh::Init();
    sptr<Mesh*> quad = Mesh::GetQuad();
    const std::vector<Vertex> vertices = quad->GetVertices();
    EXPECT_EQ(ReadPooled(quad->vertexBuffer), Bytes(vertices));
    // The built-in quad's index table, compared as 4-byte values.
    EXPECT_EQ(ReadPooled(quad->indexBuffer), Bytes(std::vector<uint32_t>{3, 1, 0, 2, 1, 3}));
    // The cube has 36 indices of 4 bytes each.
    EXPECT_EQ(ReadPooled(Mesh::GetCube()->indexBuffer).size(), 36u * 4);
    sptr<Mesh*> copy = Mesh::CreateQuad(true);
    EXPECT_EQ(ReadPooled(copy->vertexBuffer), Bytes(vertices));
    // The copy is released before Shutdown so its buffers are not counted in the final VRAM
    // comparison.
    copy = nullptr;
    Mesh::Shutdown();
    // Shutdown empties even the handle this test still holds.
    EXPECT_TRUE(quad.IsNull());
    RunFrame();
    EXPECT_EQ(vk::GetVramInUse(), before);
}

}  // namespace
