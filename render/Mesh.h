#pragma once
// The engine's geometry resource: vertices in any vertex layout, a triangle list of 32-bit
// indices, their GPU buffers and bounds for culling.
//
//     sptr<Mesh*> mesh(new Mesh());
//     mesh->CopyVertices(vertices, 4);   // CPU arrays: copied (Copy*) or taken over (Set*)
//     mesh->CopyIndices(indices, 6);
//     mesh->Apply(true);                 // main thread: uploads what changed, computes bounds
//
// A mesh keeps its CPU arrays after Apply unless SetKeepMeshData(false); without them it still
// draws, but reading back, copying, converting and bounds refuse with a logged error.
#include <cstdint>
#include <vector>

#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "gpu/VertexStructure.h"
#include "gpu/memory/Buffer.h"
#include "render/Vertex.h"
#include "scene/Bounds.h"

namespace orv {

class Mesh {
public:
    /// Bits of `flags`.
    static constexpr uint8_t kIndicesChanged = 0x02;   ///< the index buffer is rebuilt at the next Apply
    static constexpr uint8_t kVerticesChanged = 0x04;  ///< the vertex buffer is rebuilt at the next Apply
    static constexpr uint8_t kCustomStructure = 0x10;  ///< vertices were given with an explicit layout
    static constexpr uint8_t kEmpty = 0x20;            ///< nothing to draw: draw lists skip the mesh

    /// The buffer calls meshes make: the Graphics front ends (main thread only). Tests without a
    /// device install calls of their own.
    struct BufferCalls {
        void (*create)(uint32_t size, vk::Buffer* buffer, uint8_t type);
        void (*write)(vk::Buffer* buffer, uint32_t offset, uint32_t size, const void* data);
        void (*free)(vk::Buffer* buffer);
    };
    static BufferCalls bufferCalls;

    // ---- Construction ----------------------------------------------------------------------

    /// An empty mesh (empty flag set) of the default layout, keeping its data.
    Mesh();
    /// A copy of `source`'s arrays and bounds, applied without bounds calculation when `apply`
    /// (main thread). A source that does not keep its data gives an empty mesh and an error.
    Mesh(const Mesh& source, bool apply = false);
    /// Copies `source`'s arrays and applies with bounds calculation (main thread). A source
    /// that does not keep its data empties this mesh, with an error.
    Mesh& operator=(const Mesh& source);
    /// Releases the arrays and a layout of its own; queues the release of its GPU buffers.
    ~Mesh();

    // ---- Filling (any thread while the mesh is not shared) ---------------------------------

    /// Takes over `vertices` (count × stride bytes, new[]) and `structure` (new, unless it is
    /// the default object; null means the default layout). Null vertices release the array and
    /// ignore `count`. Fatal for count 0 with vertices.
    void SetVertices(uint8_t* vertices, uint32_t count, uint16_t stride, VertexStructure* structure);
    /// Takes over `indices` (count elements, new[]); null releases them. Fatal for count 0 with
    /// indices.
    void SetIndices(uint32_t* indices, uint32_t count);
    /// Copies `count` default-layout vertices.
    void CopyVertices(const Vertex* vertices, uint32_t count);
    /// Copies `count` indices.
    void CopyIndices(const uint32_t* indices, uint32_t count);
    /// Takes over `indices` and nulls the caller's pointer.
    void MoveIndices(uint32_t*& indices, uint32_t count);
    /// Copies `count` vertices of `structure`'s stride and a copy of `structure` (null: the
    /// default layout); the custom flag says whether it is not the default. Null vertices go
    /// back to an empty default-layout array. Fatal for count 0 with vertices.
    void CopyCustomVertices(const uint8_t* vertices, uint32_t count, const VertexStructure* structure);
    /// As CopyCustomVertices, taking over `vertices`; sets the custom flag. Null vertices also
    /// set the empty flag.
    void SetCustomVertices(uint8_t* vertices, uint32_t count, const VertexStructure* structure);
    /// SetVertices, SetIndices, then Apply with bounds calculation (main thread).
    void SetData(uint8_t* vertices, uint32_t vertexCount, uint16_t stride, uint32_t* indices, uint32_t indexCount,
                 VertexStructure* structure);

    // ---- Upload and bounds -----------------------------------------------------------------

    /// Main thread: rebuilds the GPU buffers whose arrays changed, sets the empty flag from the
    /// counts, computes bounds when asked, and drops the CPU arrays when the mesh does not keep
    /// its data (the counts stay).
    void Apply(bool calculateBounds);
    /// Size, centre and radius around the POSITION_0 of every vertex; the kind stays. Refused,
    /// with the bounds unchanged, without CPU data or POSITION_0 or when POSITION_0 does not fit
    /// inside the stride.
    void CalculateBounds();
    Bounds& GetBounds() { return bounds; }

    // ---- Reading back ----------------------------------------------------------------------

    /// The vertices as default-layout vertices. Empty (with an error) without CPU data or when
    /// the stride is not 32; fatal for a mesh of another layout.
    std::vector<Vertex> GetVertices() const;
    /// A copy of the indices; empty (with an error) without CPU data.
    std::vector<uint32_t> GetIndices() const;

    /// POSITION_n, UV_n or NORMAL_n (channel n, 0-9; above 9 means 0) of every vertex, or of the
    /// vertex of every index when not `perVertex`. The layout's packed size serves as the
    /// vertex stride; a mesh without the custom flag reads positions at offset 0 with its own
    /// stride. Empty, with an error, without CPU data, when a read would leave the vertex array
    /// or when an index names no vertex.
    std::vector<Vector3> GetPositions(bool perVertex, uint8_t channel) const;
    std::vector<Vector2> GetUvs(bool perVertex, uint8_t channel) const;
    std::vector<Vector3> GetNormals(bool perVertex, uint8_t channel) const;

    /// The first attribute of kind and channel (0-9) of every vertex, in vertex order; empty
    /// when absent. Colours come only from meshes with the custom flag.
    std::vector<Vector3> ExtractPositions(uint8_t channel) const;
    std::vector<Vector3> ExtractNormals(uint8_t channel) const;
    std::vector<Vector2> ExtractUvs(uint8_t channel) const;
    std::vector<Vector4> ExtractColors(uint8_t channel) const;
    /// Appends the first attribute with `code` of every vertex when the code has the
    /// extractor's size (VEC2 or UV_n; VEC3, POSITION_n or NORMAL_n; VEC4 or COLOR_n).
    void ExtractVec2Attribute(uint8_t code, std::vector<Vector2>& out) const;
    void ExtractVec3Attribute(uint8_t code, std::vector<Vector3>& out) const;
    void ExtractVec4Attribute(uint8_t code, std::vector<Vector4>& out) const;

    /// A new, unapplied mesh with this mesh's triangles in layout `target` (null: default), one
    /// vertex per index and indices 0..n-1; attributes missing here are zero. The same layout
    /// gives an applied copy (main thread). An empty handle, with an error, without CPU data,
    /// when a read would leave the vertex array or when an index names no vertex.
    sptr<Mesh*> ToVertexStructure(const VertexStructure* target) const;

    /// Welds equal vertices: vertex k (or the vertex of index k when `indices` is given) joins
    /// the first earlier unique vertex with the same `structure`-stride bytes, found through the
    /// positions (POSITION_0, or the first 12 bytes without one). Outputs new[] arrays the
    /// caller owns (null with count 0 for no input). Any thread: touches no shared state.
    /// Refused with an error, outputs untouched, when positions do not fit inside the stride or
    /// an index names no vertex.
    static void CalcIndices(const uint8_t* vertices, uint32_t vertexCount, const uint32_t* indices,
                            uint32_t indexCount, const VertexStructure* structure, uint8_t*& outVertices,
                            uint32_t& outVertexCount, uint32_t*& outIndices, uint32_t& outIndexCount);

    // ---- Flags -----------------------------------------------------------------------------

    bool IsEmpty() const { return (flags & kEmpty) != 0; }
    void SetEmpty(bool on) { SetFlag(kEmpty, on); }
    bool VerticesChanged() const { return (flags & kVerticesChanged) != 0; }
    void SetVerticesChanged(bool on) { SetFlag(kVerticesChanged, on); }
    bool IndicesChanged() const { return (flags & kIndicesChanged) != 0; }
    void SetIndicesChanged(bool on) { SetFlag(kIndicesChanged, on); }
    bool GetCustomFlag() const { return (flags & kCustomStructure) != 0; }
    void SetCustomFlag(bool on) { SetFlag(kCustomStructure, on); }
    /// Whether the layout is not the default object (a copy may have it without the flag).
    bool HasCustomStructure() const { return structure != defaultVertexStructure; }
    /// Whether Apply keeps the CPU arrays (default true).
    void SetKeepMeshData(bool keep) { keepData = keep; }
    bool KeepsMeshData() const { return keepData; }

    /// Releases both arrays and a layout of its own, sets the empty flag and queues the release
    /// of the GPU buffers.
    void Clear();

    // ---- Built-in meshes (main thread) -----------------------------------------------------

    /// Start-up: builds and applies the unit quad, then the unit cube.
    static void Init();
    /// Shutdown: destroys both now, even where other handles still share them.
    static void Shutdown();
    /// A new mesh copied from the built-in quad, applied (bounds copied) when `apply`.
    static sptr<Mesh*> CreateQuad(bool apply);
    /// The built-in quad itself, shared.
    static sptr<Mesh*> GetQuad();
    /// The built-in cube itself, shared.
    static sptr<Mesh*> GetCube();
    /// A new applied mesh of the unit cube's 12 edges as a line list (positions only, stride
    /// 12): the input of the instanced line shader ".engine/debugLine_instanced".
    static sptr<Mesh*> CreateWireCube();

    // ---- State (public: the frame renderer reads it) ---------------------------------------

    uint32_t uploadedVertexCount = 0;  ///< vertexCount at the last Apply
    uint32_t uploadedIndexCount = 0;   ///< indexCount at the last Apply: what a draw draws
    Bounds bounds;
    bool keepData = true;
    bool dataPresent = true;           ///< the CPU arrays are held now
    sptr<uint8_t*> vertices;           ///< vertexCount × stride bytes
    uint32_t vertexCount = 0;
    sptr<uint32_t*> indices;           ///< indexCount elements, a triangle list
    uint32_t indexCount = 0;
    vk::Buffer vertexBuffer;           ///< type 0; null until Apply creates it
    vk::Buffer indexBuffer;            ///< type 1
    VertexStructure* structure = defaultVertexStructure;  ///< owned unless the default object
    uint16_t stride = 0;               ///< bytes per vertex of `vertices`
    uint8_t flags = 0;

private:
    void SetFlag(uint8_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
    /// A layout this mesh may own: the default object stays shared, any other is copied.
    static VertexStructure* OwnedCopy(const VertexStructure* structure);
    /// Makes `next` the layout, deleting the old one unless it is the default or `next`.
    void ReplaceStructure(VertexStructure* next);
    /// The arrays and layout of `source` (which keeps its data), copied.
    void CopyArraysFrom(const Mesh& source);
    /// Shared part of the custom-vertex setters; `vertices` is taken over.
    void AdoptCustomVertices(uint8_t* vertices, uint32_t count, const VertexStructure* structure, bool custom);
    /// Frees the GPU buffer when it is created.
    static void FreeIfCreated(vk::Buffer& buffer);
    /// Recreates `buffer` with `bytes` of `data` (none for no data).
    static void Upload(vk::Buffer& buffer, const void* data, uint64_t bytes, uint8_t type);

    /// One attribute (`T`-sized, at `offset`) of every vertex or of every index's vertex, read
    /// with `readStride` between vertices. `caller` names the operation in errors.
    template <class T>
    std::vector<T> ReadAttribute(const char* caller, uint32_t offset, uint32_t readStride, bool perVertex) const;
    /// GetUvs/GetNormals/GetPositions on custom layouts: the last attribute of `firstCode` +
    /// channel, read with the layout's packed size as stride.
    template <class T>
    std::vector<T> ReadChannel(const char* caller, uint8_t firstCode, uint8_t channel, bool perVertex) const;
    /// The keep-data error of `caller` when the arrays are not held; true when they are.
    bool CheckReadable(const char* caller) const;
    /// Appends the first attribute with `code` of every vertex to `out`; `codeFits` says
    /// whether the code is of T's size.
    template <class T>
    void ExtractAttribute(uint8_t code, bool codeFits, std::vector<T>& out) const;
};

/// Index of the first entry of `indices` at or past `vertexCount`, or -1 when every index names
/// a vertex.
int64_t FindIndexPastCount(const uint32_t* indices, uint32_t indexCount, uint32_t vertexCount);

}  // namespace orv
