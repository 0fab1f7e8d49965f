#pragma once
// A chunk of the voxel world: sizeX x sizeY x sizeZ block ids (32^3 in the game), its two
// locks and its mesh. A world holds thousands of chunks, most of them air and never shown
// with faces, so the record stays small: four-byte locks, and the mesh made on first use.
//
// Locks: dataMutex guards the block data as a whole (generation, meshing, Fill); borderMutex
// guards the outer layers that meshers of neighbouring chunks copy. Order: a chunk's dataMutex
// before its own borderMutex; a mesher holds its own dataMutex and one neighbour's borderMutex
// at a time. No path takes a borderMutex and then a dataMutex.
#include <cstdint>
#include <vector>

#include "apps/voxelgame/ChunkLock.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "gpu/VertexStructure.h"
#include "render/Mesh.h"

namespace dravmoor {

class ChunkSlot;

class Chunk {
public:
    /// One vertex of a chunk mesh (24 bytes, the layout vertexLayout describes).
    struct Vertex {
        orv::Vector3 position;  ///< local position in the chunk, in blocks
        orv::Vector2 uv;        ///< texture coordinate
        int32_t face = 0;       ///< face number 1-6 (+y, -y, -x, +x, +z, -z)

        bool operator==(const Vertex&) const = default;
    };

    /// One face template: a quad around the block centre.
    struct MeshPart {
        Vertex vertices[4] = {};
        uint32_t indices[6] = {};
        uint8_t direction = 0;  ///< 0-5: +y, -y, -x, +x, +z, -z

        static constexpr uint32_t VertexCount() { return 4; }
        static constexpr uint32_t IndexCount() { return 6; }
        /// Copies exactly four vertices; any other count is fatal.
        void SetVertices(const std::vector<Vertex>& source);
        /// Copies exactly six indices; any other count is fatal.
        void SetIndices(const std::vector<uint32_t>& source);
    };

    /// The work record of a mesh task: meshes `chunk` with its neighbours under its dataMutex.
    struct TaskContainer_GenerateChunkMesh {
        Chunk* chunk = nullptr;
    };

    /// Stride 24: POSITION_0, UV_0, INT. The layout of every chunk mesh and of the "blocks"
    /// pipeline.
    static const orv::VertexStructure vertexLayout;
    /// The six face templates in direction order; read-only after BuildMeshParts.
    static MeshPart faceTemplates[6];

    /// Fills the face templates and creates the chunk pool of `poolSlots` slots. Main thread,
    /// once, before any chunk is made.
    static void BuildMeshParts(int32_t poolSlots);

    /// Blocks from a pool slot when the chunk fits one (at most 32768 blocks) and a slot is
    /// free, else from an array of its own; all air when `fill`. The mesh is made by the first
    /// GetMesh. Main thread (the pool takes no lock).
    Chunk(uint32_t sizeX, uint32_t sizeY, uint32_t sizeZ, int32_t x, int32_t y, int32_t z, bool fill);
    /// Gives the block array back and releases the mesh handle. Main thread.
    ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    /// Local position -> block index through the layout chosen at construction.
    uint32_t Index(uint32_t x, uint32_t y, uint32_t z) const { return indexFunction(*this, x, y, z); }
    /// Block index -> local position.
    orv::Vector3Int Position(uint32_t index) const { return positionFunction(*this, index); }
    /// The 32^3 layout: z * 1024 + y * 32 + x.
    static uint32_t IndexOf32(const Chunk& chunk, uint32_t x, uint32_t y, uint32_t z);
    static orv::Vector3Int PositionOf32(const Chunk& chunk, uint32_t index);
    /// Any other size: sizeX * (y + z * sizeY) + x.
    static uint32_t IndexOf(const Chunk& chunk, uint32_t x, uint32_t y, uint32_t z);
    static orv::Vector3Int PositionOf(const Chunk& chunk, uint32_t index);

    /// Reads one block. No bounds check, no lock: the caller passes a local position and holds
    /// the lock it needs.
    uint16_t GetBlock(uint32_t x, uint32_t y, uint32_t z) const { return blocks[Index(x, y, z)]; }
    /// Writes one block; as GetBlock. Blocks are written only through SetBlock and Fill, which
    /// keep `pristine`.
    void SetBlock(uint32_t x, uint32_t y, uint32_t z, uint16_t id) {
        blocks[Index(x, y, z)] = id;
        pristine = false;
    }
    /// Sets every block to `id`, holding dataMutex and then borderMutex. Any thread holding
    /// neither.
    void Fill(uint16_t id);
    /// Sets every block to air; written pages are given back (the caller holds dataMutex and
    /// borderMutex, or the chunk is not shared yet).
    void ClearBlocks();

    /// Rebuilds the mesh from the blocks: one quad per cube face toward a block that is not
    /// solid; with `withNeighbours` the faces on the chunk's boundary look at the facing layers
    /// of the six neighbouring chunks (each copied under its borderMutex), without it they are
    /// all drawn. The caller holds dataMutex. Any thread while the mesh owns no GPU buffer.
    /// Meshes 32^3 chunks only; any other size logs an error and leaves the mesh empty.
    void GenerateMesh(bool withNeighbours);

    uint32_t (*indexFunction)(const Chunk&, uint32_t, uint32_t, uint32_t) = nullptr;
    orv::Vector3Int (*positionFunction)(const Chunk&, uint32_t) = nullptr;
    uint32_t sizeX = 0, sizeY = 0, sizeZ = 0;  ///< dimensions in blocks
    orv::Vector3Int coords;                    ///< chunk coordinates: world block = coords * 32 + local
    float priority = 0.0f;                     ///< meshing priority, written by ScheduleMeshing
    ChunkSlot* slot = nullptr;                 ///< render slot showing the chunk, not owned
    bool fromPool = false;                     ///< blocks is a slot of chunkPool
    uint32_t blockCount = 0;                   ///< sizeX * sizeY * sizeZ
    uint16_t* blocks = nullptr;                ///< blockCount ids, owned
    bool needsGeneration = true;               ///< cleared when world generation is started
    /// Every id is 0 and no page of the array was written since it was last cleared: meshers
    /// skip reading it, since reading untouched memory may make it resident too. Guarded like
    /// the blocks.
    bool pristine = false;
    ChunkLock dataMutex;
    ChunkLock borderMutex;

    /// The chunk's mesh, shared with the slot's renderer: made on the first call (empty, its CPU
    /// data dropped once applied). Main thread, or the thread meshing the chunk under its
    /// dataMutex; never both at once.
    const orv::sptr<orv::Mesh*>& GetMesh();
    /// Whether GetMesh has made the mesh. A chunk without one has an empty mesh in effect:
    /// nothing to upload or draw.
    bool HasMesh() const { return static_cast<bool>(mesh); }

    /// Writes `part`'s four vertices at `vertices + firstVertex`, moved by `position`.
    static void AppendFaceVertices(const MeshPart& part, Vertex* vertices, uint32_t firstVertex,
                                   const orv::Vector3& position);
    /// Writes `part`'s six indices plus `baseVertex` at `indices + firstIndex`.
    static void AppendFaceIndices(const MeshPart& part, uint32_t* indices, uint32_t firstIndex, uint32_t baseVertex);

private:
    orv::sptr<orv::Mesh*> mesh;  ///< empty until GetMesh

    /// Copies the facing layer of every neighbour (cells of id 0 without neighbours) into
    /// `border`, 6 x 1024 ids in direction order.
    void CopyBorderLayers(uint16_t* border, bool withNeighbours) const;
};

}  // namespace dravmoor
