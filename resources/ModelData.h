#pragma once
// CPU-side model records: what the M3R reader and the FBX importer produce and the mesh
// loaders consume. Plain owners, safe to build on a worker thread and hand to the main thread.
#include <cstdint>
#include <memory>

namespace orv {

/// One mesh: `vertexCount` 32-byte vertices in the default layout (position, normal, uv as
/// floats) and `indexCount` u32 indices, three per triangle. A new record is empty. A consumer
/// may take either array over; a taken array is no longer owned by the record.
struct MeshData {
    static constexpr uint32_t kVertexSize = 32;  ///< bytes per vertex

    bool verticesTaken = false;  ///< TakeVertices was called
    bool indicesTaken = false;   ///< TakeIndices was called
    std::unique_ptr<uint8_t[]> vertices;  ///< vertexCount x 32 bytes, or null
    std::unique_ptr<uint32_t[]> indices;  ///< indexCount indices, or null
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;

    /// Hands the vertex array to the caller and marks it taken.
    std::unique_ptr<uint8_t[]> TakeVertices();
    /// Hands the index array to the caller and marks it taken.
    std::unique_ptr<uint32_t[]> TakeIndices();
};

/// A list of meshes. Movable, not copyable; a moved-from model is empty. Meshes are destroyed
/// last to first.
struct ModelData {
    uint32_t meshCount = 0;
    std::unique_ptr<MeshData[]> meshes;  ///< meshCount records, or null when there are none

    ModelData() = default;
    /// A model of `count` empty meshes.
    explicit ModelData(uint32_t count);
    ModelData(ModelData&& other) noexcept;
    ModelData& operator=(ModelData&& other) noexcept;
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;
    ~ModelData() = default;
};

}  // namespace orv
