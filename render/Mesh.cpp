/*
 * Mesh keeps its CPU vertex bytes and 32-bit indices in owning sptr handles, along with a layout
 * pointer that is either the shared default object or a copy the mesh owns. Every filling path
 * ends in SetVertices or SetIndices, which take over the array and raise that array's changed
 * flag. Apply, on the main thread, re-uploads only the flagged buffers through bufferCalls,
 * records the uploaded counts, sets the empty flag and may compute bounds. It then drops the CPU
 * arrays when keepData is false. Copying, bounds and read-back all need those arrays, so they must
 * run before such an Apply.
 */
#include "render/Mesh.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/Log.h"

namespace orv {

// Every GPU buffer creation, write and release in this file goes through this table, so replacing
// its entries redirects all of them.
Mesh::BufferCalls Mesh::bufferCalls{&Graphics::CreateBuffer, &Graphics::BufferData, &Graphics::FreeBuffer};

namespace {

// A byte array the mesh owns. The record always counts at least one element, so even a
// zero-byte array is freed with delete[].
sptr<uint8_t*> OwnBytes(uint8_t* bytes, uint64_t size) { return sptr<uint8_t*>(bytes, size == 0 ? 1 : size); }
// Index arrays follow the same rule of at least one counted element.
sptr<uint32_t*> OwnIndices(uint32_t* indices, uint32_t count) { return sptr<uint32_t*>(indices, count == 0 ? 1 : count); }

// A zero size still gets a non-null new[] array that needs delete[]; the memcpy is skipped for
// zero, so a null source is then never read.
uint8_t* CopyBytes(const uint8_t* source, uint64_t size) {
    auto* bytes = new uint8_t[size];
    if (size) std::memcpy(bytes, source, size);
    return bytes;
}

}  // namespace

// Null and the default object both give the shared default and are never copied. Any other layout,
// this mesh's own included, gets a fresh copy, so ReplaceStructure deleting the old layout cannot
// invalidate the result.
VertexStructure* Mesh::OwnedCopy(const VertexStructure* structure) {
    if (!structure || structure == defaultVertexStructure) return defaultVertexStructure;
    return new VertexStructure(*structure);
}

// This is a linear scan returning the first offending position: indices {0,1,5} with vertexCount 3
// give 2. An indexCount of 0 returns -1 without touching `indices`, so a null array is accepted
// then.
int64_t FindIndexPastCount(const uint32_t* indices, uint32_t indexCount, uint32_t vertexCount) {
    for (uint32_t k = 0; k < indexCount; ++k)
        if (indices[k] >= vertexCount) return k;
    return -1;
}

// ---- Construction ----------------------------------------------------------------------------

Mesh::Mesh() {
    // The empty flag stays set until an Apply finds both counts non-zero.
    bounds.Reset();
    SetEmpty(true);
}

// On the refusal path the mesh keeps the source's stride but holds no arrays.
Mesh::Mesh(const Mesh& source, bool apply) : stride(source.stride) {
    bounds.Reset();
    if (!source.keepData) {
        LogError("Could not use copy constructor with mesh that doesn't keep mesh data in system memory.");
        SetEmpty(true);
        return;
    }
    // The bounds are copied rather than recomputed, and Apply(false) below leaves them as copied.
    bounds = source.bounds;
    CopyArraysFrom(source);
    if (apply) Apply(false);  // the copied bounds stay
}

Mesh& Mesh::operator=(const Mesh& source) {
    // Without this guard a self-assignment would copy and re-upload its own arrays.
    if (this == &source) return *this;
    if (!source.keepData) {
        LogError("Could not use operator= with mesh that doesn't keep data in system memory.");
        vertices = nullptr;
        indices = nullptr;
        // The GPU buffers are left as they were, and Apply is not called on this path.
        ReplaceStructure(defaultVertexStructure);
        SetEmpty(true);
        return *this;
    }
    stride = source.stride;
    // Unlike the copy constructor this mesh may hold arrays already: a source without one
    // leaves it without one too.
    if (!source.vertices) SetVertices(nullptr, 0, source.stride, OwnedCopy(source.structure));
    if (!source.indices) SetIndices(nullptr, 0);
    CopyArraysFrom(source);
    // Both branches above raise the changed flag of each array they replace, so Apply re-uploads
    // those arrays and recomputes bounds from the copied positions.
    Apply(true);
    return *this;
}

Mesh::~Mesh() {
    // Passing the default here deletes a layout the mesh owns. The arrays go with their sptr
    // members, and the buffers are released through bufferCalls.free.
    ReplaceStructure(defaultVertexStructure);
    FreeIfCreated(vertexBuffer);
    FreeIfCreated(indexBuffer);
}

void Mesh::CopyArraysFrom(const Mesh& source) {
    // Only non-empty arrays are copied. The size is computed in 64 bits: 200 million vertices × 32
    // bytes is 6.4e9, which overflows 32 bits.
    if (source.vertices && source.vertexCount > 0) {
        const uint64_t size = uint64_t(source.vertexCount) * source.stride;
        SetVertices(CopyBytes(source.vertices.Get(), size), source.vertexCount, source.stride,
                    OwnedCopy(source.structure));
    }
    if (source.indices && source.indexCount > 0) {
        const uint64_t size = uint64_t(source.indexCount) * sizeof(uint32_t);
        // The indices are copied as raw bytes, indexCount × 4 of them, and the result is taken
        // back as a uint32_t array.
        SetIndices(reinterpret_cast<uint32_t*>(CopyBytes(reinterpret_cast<const uint8_t*>(source.indices.Get()), size)),
                   source.indexCount);
    }
}

// Null means the default. Returning early when `next` is the current layout keeps a layout from
// being deleted while it becomes the new one, and the default object is never deleted.
void Mesh::ReplaceStructure(VertexStructure* next) {
    if (!next) next = defaultVertexStructure;
    if (next == structure) return;
    if (structure != defaultVertexStructure) delete structure;
    structure = next;
}

// ---- Filling -----------------------------------------------------------------------------------

void Mesh::SetVertices(uint8_t* bytes, uint32_t count, uint16_t newStride, VertexStructure* newStructure) {
    // Data with a count of 0 is fatal, while null data with any count is accepted and clears the
    // array.
    if (bytes && count == 0) FatalError("Vertices count of 0 not acceptable.");
    // The layout is replaced even when `bytes` is null, so a null call still changes the layout
    // while releasing the array.
    ReplaceStructure(newStructure);
    if (bytes) {
        // On the null path the stride keeps its old value.
        vertices = OwnBytes(bytes, uint64_t(count) * newStride);
        vertexCount = count;
        stride = newStride;
        dataPresent = true;
    } else {
        vertices = nullptr;
        vertexCount = 0;
    }
    // The flag is raised for null too, so the next Apply frees the old vertex buffer and creates
    // none.
    SetVerticesChanged(true);
}

void Mesh::SetIndices(uint32_t* array, uint32_t count) {
    if (array && count == 0) FatalError("Indices count of 0 not acceptable.");
    // A null array gives an empty handle and a count of 0, whatever `count` says.
    indices = array ? OwnIndices(array, count) : sptr<uint32_t*>();
    indexCount = array ? count : 0;
    SetIndicesChanged(true);
}

void Mesh::CopyVertices(const Vertex* source, uint32_t count) {
    const uint64_t size = uint64_t(count) * sizeof(Vertex);
    // The copy always takes the default layout, with the stride of one Vertex.
    SetVertices(source ? CopyBytes(reinterpret_cast<const uint8_t*>(source), size) : nullptr, count, sizeof(Vertex),
                defaultVertexStructure);
}

void Mesh::CopyIndices(const uint32_t* source, uint32_t count) {
    uint32_t* copy = nullptr;
    if (source) {
        // A non-null source with count 0 reaches the fatal check in SetIndices.
        copy = new uint32_t[count];
        std::memcpy(copy, source, uint64_t(count) * sizeof(uint32_t));
    }
    SetIndices(copy, count);
}

void Mesh::MoveIndices(uint32_t*& array, uint32_t count) {
    SetIndices(array, count);
    // The caller's variable is nulled because the mesh now owns the array it pointed to.
    array = nullptr;
}

void Mesh::CopyCustomVertices(const uint8_t* source, uint32_t count, const VertexStructure* newStructure) {
    if (source && count == 0) FatalError("Vertices count of 0 while vertex data is not nullptr not acceptable.");
    // The byte size comes from the given layout's stride, or the default's for null. The custom
    // flag is passed true only for a non-default layout.
    const uint64_t size = uint64_t(count) * StructureOrDefault(newStructure).stride;
    AdoptCustomVertices(source ? CopyBytes(source, size) : nullptr, count, newStructure,
                        newStructure && newStructure != defaultVertexStructure);
}

void Mesh::SetCustomVertices(uint8_t* source, uint32_t count, const VertexStructure* newStructure) {
    if (source && count == 0) FatalError("Vertices count of 0 while vertex data is not nullptr not acceptable.");
    // The custom flag is passed true here; on the null path AdoptCustomVertices clears it anyway.
    AdoptCustomVertices(source, count, newStructure, true);
    if (!source) SetEmpty(true);
}

void Mesh::AdoptCustomVertices(uint8_t* bytes, uint32_t count, const VertexStructure* newStructure, bool custom) {
    // The flag is raised first, so even the null path has Apply free the old vertex buffer.
    SetVerticesChanged(true);
    if (!bytes) {
        vertices = nullptr;
        vertexCount = 0;
        SetCustomFlag(false);
        ReplaceStructure(defaultVertexStructure);
        return;
    }
    SetCustomFlag(custom);
    // Copied before the old layout goes: `newStructure` may be this mesh's own.
    VertexStructure* copy = OwnedCopy(newStructure);
    ReplaceStructure(copy);
    // SetVertices receives the layout already installed, so its ReplaceStructure returns early and
    // does not delete the copy.
    SetVertices(bytes, count, copy->stride, copy);
}

void Mesh::SetData(uint8_t* vertexBytes, uint32_t newVertexCount, uint16_t newStride, uint32_t* indexArray,
                   uint32_t newIndexCount, VertexStructure* newStructure) {
    // Both arrays are taken over before a single Apply uploads them and computes bounds.
    SetVertices(vertexBytes, newVertexCount, newStride, newStructure);
    SetIndices(indexArray, newIndexCount);
    Apply(true);
}

// ---- Upload and bounds -------------------------------------------------------------------------

void Mesh::FreeIfCreated(vk::Buffer& buffer) {
    // The null check keeps a buffer that was never created from reaching the free call.
    if (!buffer.IsNull()) bufferCalls.free(&buffer);
}

void Mesh::Upload(vk::Buffer& buffer, const void* data, uint64_t bytes, uint8_t type) {
    // The old buffer is always freed first. Null data, zero bytes, or more bytes than the 32-bit
    // buffer calls accept all leave the buffer null.
    FreeIfCreated(buffer);
    if (bytes == 0 || !data) return;
    if (bytes > UINT32_MAX) {
        LogError("Mesh->Apply(): " + std::to_string(bytes) + " bytes do not fit in one GPU buffer.");
        return;
    }
    bufferCalls.create(static_cast<uint32_t>(bytes), &buffer, type);
    bufferCalls.write(&buffer, 0, static_cast<uint32_t>(bytes), data);
}

void Mesh::Apply(bool calculateBounds) {
    Orv::AssertMainThread("Mesh->Apply()");
    // The counts are recorded even when nothing is re-uploaded, and they survive the drop of the
    // arrays below.
    uploadedIndexCount = indexCount;
    uploadedVertexCount = vertexCount;
    if (vertices) dataPresent = true;
    if (VerticesChanged()) Upload(vertexBuffer, vertices.Get(), uint64_t(stride) * vertexCount, Graphics::BufferType_Vertex);
    if (IndicesChanged())
        Upload(indexBuffer, indices.Get(), uint64_t(indexCount) * sizeof(uint32_t), Graphics::BufferType_Index);
    // The mesh is empty when either count is zero, so a mesh with vertices but no indices draws
    // nothing.
    SetEmpty(vertexCount == 0 || indexCount == 0);
    // Bounds must be computed before the arrays are dropped below, because CalculateBounds reads
    // the vertices.
    if (calculateBounds) CalculateBounds();
    // Clearing both flags after the upload makes the next Apply skip buffers that did not change.
    SetVerticesChanged(false);
    SetIndicesChanged(false);
    if (!keepData) {
        dataPresent = false;
        vertices = nullptr;
        indices = nullptr;
    }
}

void Mesh::CalculateBounds() {
    // Counted vertices without an array: the data was dropped by an earlier Apply.
    if ((!keepData && !dataPresent) || (!vertices && vertexCount > 0)) {
        LogError("Could not calculate bounds on mesh that doesn't keep data in system memory.  Call this before "
                 "Mesh.Apply()");
        return;
    }
    const int32_t offset = structure->OffsetOf(POSITION_0);
    if (offset < 0) {
        LogWarning("Couldn't calculate bounds of custom vertex structure (no POSITION_0).");
        return;
    }
    // For example, a stride of 12 with POSITION_0 at byte 4 needs 4 + 12 = 16 bytes, so it is
    // refused.
    if (uint32_t(offset) + sizeof(Vector3) > stride) {
        LogError("Couldn't calculate bounds: POSITION_0 at byte " + std::to_string(offset) + " ends past the " +
                 std::to_string(stride) + "-byte vertex stride.");
        return;
    }
    // The extremes make the first vertex set both corners. fmin and fmax return the other operand
    // when one coordinate is NaN.
    Vector3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    const uint8_t* bytes = vertices.Get();
    const uint64_t end = uint64_t(stride) * vertexCount;
    // Vertex k is read at k × stride + offset; the check above keeps each 12-byte read inside its
    // vertex.
    for (uint64_t p = uint64_t(offset); p < end; p += stride) {
        Vector3 v;
        // memcpy reads the position without assuming it is aligned inside the byte array.
        std::memcpy(&v, bytes + p, sizeof v);
        low = Vector3(std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z));
        high = Vector3(std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z));
    }
    bounds.SetFromMinMax(low, high);
}

// ---- Reading back ------------------------------------------------------------------------------

std::vector<Vertex> Mesh::GetVertices() const {
    if (!keepData) {
        LogError("Could not retrieve Vertex Data Array from mesh. not stored in system memory.");
        return {};
    }
    if (HasCustomStructure()) FatalError("tried to Mesh.GetVertices() customVert -> defVert");
    // The bytes are copied as Vertex objects, so the stride must match one Vertex exactly.
    if (stride != sizeof(Vertex)) {
        LogError("Could not retrieve Vertex Data Array from mesh: its stride is " + std::to_string(stride) +
                 " bytes, not " + std::to_string(sizeof(Vertex)) + ".");
        return {};
    }
    // A mesh that keeps its data but was never filled gives an empty vector.
    if (!vertices) return {};
    std::vector<Vertex> out(vertexCount);
    std::memcpy(out.data(), vertices.Get(), uint64_t(vertexCount) * sizeof(Vertex));
    return out;
}

std::vector<uint32_t> Mesh::GetIndices() const {
    if (!keepData) {
        LogError("Could not retrieve Vertex Data Array from mesh. not stored in system memory.");
        return {};
    }
    if (!indices) return {};
    return std::vector<uint32_t>(indices.Get(), indices.Get() + indexCount);
}

void Mesh::Clear() {
    // Clear resets the arrays and counts but leaves the uploaded counts and the flags other than
    // empty unchanged.
    vertices = nullptr;
    indices = nullptr;
    vertexCount = 0;
    indexCount = 0;
    ReplaceStructure(defaultVertexStructure);
    SetEmpty(true);
    FreeIfCreated(vertexBuffer);
    FreeIfCreated(indexBuffer);
}

}  // namespace orv
