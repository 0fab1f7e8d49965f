#pragma once
// Many small meshes merged into one mesh drawn with one material: each added mesh is converted
// to the batch's vertex layout when it differs, baked with a position, scale and rotation, and
// appended to growable staging arrays; Apply copies them into the batch's own mesh and uploads
// it. A renderable of kind 0 in its scene's list, kept alive by the scene's batch list. Main
// thread only (Apply uploads).
//
//     auto batch = orv::BatchRenderer::Create(0, 0, material);
//     for (const Vector3& p : positions) batch->AddMesh(cube, p, {1, 1, 1}, Quaternion());
//     batch->Apply();
#include <cstdint>
#include <memory>

#include "core/IRenderable.h"
#include "core/Quaternion.h"
#include "core/Sptr.h"
#include "core/Vector3.h"
#include "scene/Transform3D.h"

namespace orv {

class Material;
class Mesh;
struct VertexStructure;

class BatchRenderer : public IRenderable {
public:
    /// Vertex arrays grow to multiples of this many bytes, index arrays of this many indices.
    static constexpr uint64_t kVertexGrowth = 100000;
    static constexpr uint64_t kIndexGrowth = 25000;

    /// A batch in the current scene's renderable and batch lists, drawn with `material`
    /// (bound for its pipeline, as every renderable's material).
    static sptr<BatchRenderer*> Create(uint64_t vertexCapacity, uint64_t indexCapacity, sptr<Material*> material);

    /// Capacities in bytes and indices (0: allocated on the first append).
    BatchRenderer(uint64_t vertexCapacity, uint64_t indexCapacity);
    ~BatchRenderer();

    /// Appends `mesh` baked with the placement; refused (logged) for a mesh without CPU data.
    void AddMesh(const sptr<Mesh*>& mesh, const Vector3& position, const Vector3& scale, const Quaternion& rotation);
    /// Copies what changed into the batch's mesh and uploads it (bounds computed).
    void Apply();

    /// Appends raw vertex bytes of the batch's layout.
    void AppendVertices(uint64_t byteCount, const uint8_t* source);
    /// Appends indices unchanged.
    void AppendIndices(uint64_t count, const uint32_t* source);
    /// Takes over `array` (new[], `capacity` bytes); the used byte count stays.
    void SetVertexArray(uint8_t* array, uint64_t capacity);
    /// Takes over `array` (new[], `capacity` indices); the used count stays.
    void SetIndexArray(uint32_t* array, uint64_t capacity);
    uint8_t* GetVertexArray() { return vertexData.get(); }
    const uint32_t* GetIndexArray() const { return indexData.get(); }
    void ClearVertices();
    void ClearIndices();
    void Clear();
    /// Reallocates to exactly the used size.
    void ShrinkVertices();
    void ShrinkIndices();

    uint64_t GetVertexBytes() const { return vertexBytes; }
    uint64_t GetVertexCapacity() const { return vertexCapacity; }
    uint64_t GetIndexCount() const { return indexCount; }
    uint64_t GetIndexCapacity() const { return indexCapacity; }

    int32_t index = -1;  ///< position in the scene's batch list
    VertexStructure* structure;  ///< layout of the staged vertices (the default layout)
    bool ownsStructure = false;

private:
    void AppendIndicesWithBase(uint64_t count, const uint32_t* source, uint32_t base);
    void GrowVertices(uint64_t needed);
    void GrowIndices(uint64_t needed);
    void BakePositions(uint64_t firstVertex, uint64_t count, const Vector3& position, const Vector3& scale,
                       const Quaternion& rotation);

    std::unique_ptr<uint8_t[]> vertexData;
    uint64_t vertexCapacity = 0, vertexBytes = 0;
    std::unique_ptr<uint32_t[]> indexData;
    uint64_t indexCapacity = 0, indexCount = 0;
    bool verticesDirty = false, indicesDirty = false;
    Transform3D transform3D{true};  ///< the renderable's transform, with a GPU slot
};

}  // namespace orv
