/*
 * Stages many meshes in one growable vertex byte array and one index array, then copies them into
 * a single mesh for upload. AddMesh converts a mesh whose layout object differs, appends its
 * vertices, offsets its indices by the vertices already staged, and bakes the placement into the
 * new positions. Appends and array swaps mark a side dirty. Apply copies only the dirty sides and
 * clears their flags, so it must run after appending for the new geometry to be uploaded.
 */
#include "render/BatchRenderer.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "gpu/VertexStructure.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderableBinding.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

namespace orv {

namespace {

// Rounds up to the next multiple of step: 150000 with step 100000 gives 200000, and an exact
// multiple stays as it is.
uint64_t RoundUp(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

}  // namespace

sptr<BatchRenderer*> BatchRenderer::Create(uint64_t vertexCapacity, uint64_t indexCapacity, sptr<Material*> material) {
    sptr<BatchRenderer*> handle(new BatchRenderer(vertexCapacity, indexCapacity));
    // Through SetMaterial, so the batch's transform is bound for the pipeline: a material stored
    // without it draws with the zero buffer as its model matrix.
    handle->SetMaterial(std::move(material));
    if (Scene* active = Orv::GetActiveScene()) {
        handle->scene = active;
        Scene::AddTracked(active->batchRenderers, handle, handle->index);
    }
    return handle;
}

BatchRenderer::BatchRenderer(uint64_t newVertexCapacity, uint64_t newIndexCapacity)
    : structure(defaultVertexStructure) {
    scene = Orv::GetActiveScene();
    InitRenderable(*this, &transform3D, kKind3D, nullptr);
    // A zero capacity leaves the array null, and the first append allocates it through the growth
    // path.
    if (newVertexCapacity != 0) SetVertexArray(new uint8_t[newVertexCapacity], newVertexCapacity);
    if (newIndexCapacity != 0) SetIndexArray(new uint32_t[newIndexCapacity], newIndexCapacity);
    // The Set calls above mark both sides dirty; clearing the flags means an Apply before any
    // append uploads nothing.
    verticesDirty = indicesDirty = false;
    mesh = sptr<Mesh*>(new Mesh());
}

BatchRenderer::~BatchRenderer() {
    if (ownsStructure) delete structure;
    if (scene != nullptr) scene->RemoveTracked(scene->batchRenderers, this, &BatchRenderer::index);
}

// ---- staging ----------------------------------------------------------------------------------

void BatchRenderer::GrowVertices(uint64_t needed) {
    if (vertexCapacity >= needed) return;
    // Rounding to a multiple of kVertexGrowth keeps repeated small appends from reallocating every
    // time.
    const uint64_t capacity = RoundUp(needed, kVertexGrowth);
    std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
    // Capacity is larger than the old capacity here, so the minimum is the old capacity and all
    // staged bytes carry over.
    if (vertexData) std::memcpy(grown.get(), vertexData.get(), std::min(vertexCapacity, capacity));
    vertexData = std::move(grown);
    vertexCapacity = capacity;
}

void BatchRenderer::GrowIndices(uint64_t needed) {
    if (indexCapacity >= needed) return;
    const uint64_t capacity = RoundUp(needed, kIndexGrowth);
    std::unique_ptr<uint32_t[]> grown(new uint32_t[capacity]);
    if (indexData) std::memcpy(grown.get(), indexData.get(), std::min(indexCapacity, capacity) * sizeof(uint32_t));
    indexData = std::move(grown);
    indexCapacity = capacity;
}

void BatchRenderer::AppendVertices(uint64_t byteCount, const uint8_t* source) {
    // Growing first keeps the write at vertexBytes inside the array. A zero count skips the copy
    // but still marks the vertices dirty.
    GrowVertices(vertexBytes + byteCount);
    if (byteCount != 0) std::memcpy(vertexData.get() + vertexBytes, source, byteCount);
    vertexBytes += byteCount;
    verticesDirty = true;
}

void BatchRenderer::AppendIndicesWithBase(uint64_t count, const uint32_t* source, uint32_t base) {
    GrowIndices(indexCount + count);
    // Each source index is shifted by base so it points at the newly appended vertices, not at the
    // batch's first ones.
    for (uint64_t j = 0; j < count; ++j) indexData[indexCount + j] = source[j] + base;
    indexCount += count;
    indicesDirty = true;
}

void BatchRenderer::AppendIndices(uint64_t count, const uint32_t* source) { AppendIndicesWithBase(count, source, 0); }

void BatchRenderer::SetVertexArray(uint8_t* array, uint64_t capacity) {
    vertexData.reset(array);
    vertexCapacity = capacity;
    verticesDirty = true;
}

void BatchRenderer::SetIndexArray(uint32_t* array, uint64_t capacity) {
    indexData.reset(array);
    indexCapacity = capacity;
    indicesDirty = true;
}

void BatchRenderer::ClearVertices() {
    vertexBytes = 0;
    verticesDirty = true;
}

void BatchRenderer::ClearIndices() {
    indexCount = 0;
    indicesDirty = true;
}

void BatchRenderer::Clear() {
    ClearVertices();
    ClearIndices();
}

void BatchRenderer::ShrinkVertices() {
    // An empty batch ends with a null array and zero capacity, which the next append grows again.
    std::unique_ptr<uint8_t[]> exact(vertexBytes != 0 ? new uint8_t[vertexBytes] : nullptr);
    if (vertexBytes != 0) std::memcpy(exact.get(), vertexData.get(), vertexBytes);
    vertexData = std::move(exact);
    vertexCapacity = vertexBytes;
}

void BatchRenderer::ShrinkIndices() {
    std::unique_ptr<uint32_t[]> exact(indexCount != 0 ? new uint32_t[indexCount] : nullptr);
    if (indexCount != 0) std::memcpy(exact.get(), indexData.get(), indexCount * sizeof(uint32_t));
    indexData = std::move(exact);
    indexCapacity = indexCount;
}

// ---- meshes ------------------------------------------------------------------------------------

void BatchRenderer::AddMesh(const sptr<Mesh*>& added, const Vector3& position, const Vector3& scale,
                            const Quaternion& rotation) {
    if (!added) return;
    if (!added->KeepsMeshData()) {
        LogError("BatchRenderer->AddMesh() : tried to add a mesh which is marked to not keep data in system memory.");
        return;
    }
    // The same layout object is copied as it is; any other goes through the conversion.
    sptr<Mesh*> converted;
    const Mesh* source = added.Get();
    // Layouts are compared by pointer, so an identical layout held in a different object is still
    // converted.
    if (added->structure != structure) {
        converted = added->ToVertexStructure(structure);
        // A failed conversion drops the mesh and appends nothing.
        if (!converted) return;
        source = converted.Get();
    }
    const uint64_t stride = structure->Stride();
    // This is the number of vertices already staged. With a 32-byte stride and 320 bytes staged,
    // base is 10, so the mesh's indices 0, 1, 2 are stored as 10, 11, 12.
    const uint64_t baseVertex = vertexBytes / stride;
    AppendVertices(stride * source->vertexCount, source->vertices.Get());
    AppendIndicesWithBase(source->indexCount, source->indices.Get(), uint32_t(baseVertex));
    // An identity placement (zero position, unit scale, identity rotation) leaves the copied
    // positions as they are and skips building the matrix.
    const bool placed = !(position == Vector3{0, 0, 0}) || !(scale == Vector3{1, 1, 1}) || !(rotation == Quaternion());
    if (placed) BakePositions(baseVertex, source->vertexCount, position, scale, rotation);
}

void BatchRenderer::BakePositions(uint64_t firstVertex, uint64_t count, const Vector3& position, const Vector3& scale,
                                  const Quaternion& rotation) {
    const int32_t offset = structure->OffsetOf(POSITION_0);
    if (offset < 0) return;  // nothing to place
    Transform placement;
    placement.SetPosition(position);
    placement.SetScale(scale);
    placement.SetRotation(rotation);
    const Matrix3x4& world = placement.GetWorldMatrix3x4();
    const uint64_t stride = structure->Stride();
    for (uint64_t v = firstVertex; v < firstVertex + count; ++v) {
        // Positions are read and written through memcpy because the attribute's offset inside a
        // vertex need not suit Vector3 alignment.
        uint8_t* at = vertexData.get() + v * stride + uint64_t(offset);
        Vector3 p;
        std::memcpy(&p, at, sizeof p);
        p = world.MultiplyPoint(p);
        std::memcpy(at, &p, sizeof p);
    }
}

void BatchRenderer::Apply() {
    Mesh& target = *mesh;
    // This is read before the flags are cleared below, so the upload still runs when either side
    // changed.
    const bool changed = verticesDirty || indicesDirty;
    if (verticesDirty) {
        verticesDirty = false;
        // Integer division copies whole vertices only, so a trailing partial vertex is left out.
        const uint32_t count = uint32_t(vertexBytes / structure->Stride());
        // An empty staging array is passed as null with a count of zero.
        target.CopyCustomVertices(count != 0 ? vertexData.get() : nullptr, count, structure);
    }
    if (indicesDirty) {
        indicesDirty = false;
        if (indexCount != 0)
            target.CopyIndices(indexData.get(), uint32_t(indexCount));
        else
            target.SetIndices(nullptr, 0);
    }
    // There is one upload after both copies, and none when neither side was dirty.
    if (changed) target.Apply(true);
}

}  // namespace orv
