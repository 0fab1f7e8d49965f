#pragma once
// The voxel game without a device: the registered blocks, the face templates and a chunk pool,
// mesh buffers that only log, and a world that starts empty and is freed after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/Chunk.h"
#include "apps/voxelgame/ChunkPool.h"
#include "apps/voxelgame/World.h"
#include "apps/voxelgame/WorldGen.h"
#include "core/Log.h"
#include "tests/render/MeshTestSupport.h"

namespace dravmoor::test {

/// What a mesh holds on the CPU, comparable between builds.
struct MeshData {
    std::vector<Chunk::Vertex> vertices;
    std::vector<uint32_t> indices;
};

inline bool operator==(const MeshData& a, const MeshData& b) {
    return a.vertices == b.vertices && a.indices == b.indices;
}

/// The CPU arrays of `chunk`'s mesh before it is applied.
inline MeshData MeshDataOf(Chunk& chunk) {
    const orv::Mesh& mesh = *chunk.GetMesh().Get();
    MeshData data;
    const auto* vertices = reinterpret_cast<const Chunk::Vertex*>(mesh.vertices.Get());
    if (vertices) data.vertices.assign(vertices, vertices + mesh.vertexCount);
    if (mesh.indices) data.indices.assign(mesh.indices.Get(), mesh.indices.Get() + mesh.indexCount);
    return data;
}

/// Number of logged errors equal to `text`.
inline size_t CountErrors(const std::string& text) {
    const auto history = orv::Debug::CopyErrorHistory();
    size_t count = 0;
    for (size_t i = 0; i < history.Count(); ++i) count += history.At(i) == text;
    return count;
}

class VoxelTest : public orv::test::MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        ClearErrors();
        BuildBlockTable();
        Chunk::BuildMeshParts(3051);
        playerChunk = orv::Vector3Int();
    }
    void TearDown() override {
        worldGenTasks.clear();
        meshQueue.clear();
        FreeRegions();
        DestroyChunkPool();
        uploadChunkMesh = &ApplyChunkMesh;
        MeshTest::TearDown();
    }
};

}  // namespace dravmoor::test
