#pragma once
// A 64 x 64-tile block of a dimension: tile ids, the 65 x 65 corner light grid, collision boxes
// of solid tiles in 8 x 8-tile cells, and the two meshes (opaque, transparent) a mesh task
// rebuilds from the tiles.
//
// Everything here is plain data except what `gpuCalls` does (light buffer, materials, mesh
// upload), so tests install calls of their own and need no device.
//
// Threads: main thread only. Mesh tasks (ChunkMesher.h) work on copies of the tiles and never
// touch a chunk.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "apps/tilegame/Dimension.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "gpu/VertexStructure.h"
#include "gpu/memory/Buffer.h"
#include "gpu/memory/UniformBuffer.h"
#include "scene/Raycast.h"

namespace orv {
class Material;
class Mesh;
class Texture;
}  // namespace orv

namespace tq {

class Chunk {
public:
    static constexpr int kSide = 64;                         ///< tiles per side
    static constexpr int kTiles = kSide * kSide;              ///< 4096
    static constexpr int kLightSide = kSide + 1;              ///< corners per side
    static constexpr int kLightValues = kLightSide * kLightSide;  ///< 4225
    static constexpr int kCellSide = 8;                       ///< tiles per collider cell side

    /// The uniform block "LightData": corner (i, j) at index i + 65 * j. 16,900 bytes.
    struct st_lightBuffer {
        float values[kLightValues];
    };
    static_assert(sizeof(st_lightBuffer) == 16900);

    // ---- Meshing (ChunkMesher.cpp) ----------------------------------------------------------

    /// One chunk-mesh vertex, 32 bytes: the layout `vertexLayout` describes.
    struct Vertex {
        orv::Vector3 position;  ///< chunk-local: tile (x, y) centred on (x, ., y), floor at -0.5
        orv::Vector2 uv;        ///< atlas coordinate
        orv::Vector2 gridPos;   ///< position on the 65 x 65 light grid
        int32_t flags = 0;      ///< face code for the shaders (bits 0-3 the face, 29 and 31 marks)

        bool operator==(const Vertex&) const = default;
    };
    static_assert(sizeof(Vertex) == 32);

    /// A quad template: four vertices around the tile centre and two triangles.
    struct MeshPart {
        Vertex vertices[4] = {};
        uint32_t indices[6] = {};
        /// Copies exactly 4 vertices; throws std::invalid_argument otherwise.
        void SetVertices(const std::vector<Vertex>& source);
        /// Copies exactly 6 indices; throws std::invalid_argument otherwise.
        void SetIndices(const std::vector<uint32_t>& source);
    };

    /// The fifteen templates, in this order (meshParts index).
    enum Part : uint8_t {
        partSouth, partNorthInner, partWest, partWestInner, partEast, partEastInner, partTop, partFloor,
        partFloorUnder, partLipSouth, partLipWest, partLipEast, partCliffNorth, partCliffEast, partCliffWest,
        kPartCount
    };
    static MeshPart meshParts[kPartCount];
    /// Stride 32: POSITION_0, UV_0, VEC2, INT.
    static const orv::VertexStructure vertexLayout;
    /// Fills meshParts (Init; any thread before the first task).
    static void BuildMeshParts();

    /// The CPU geometry of one chunk: opaque and transparent vertex and index lists.
    struct MeshLists {
        std::vector<Vertex> vertices, transparentVertices;
        std::vector<uint32_t> indices, transparentIndices;

        void Clear();
        bool operator==(const MeshLists&) const = default;
    };

    /// The work of one mesh task: the chunk's tiles and its neighbours' edge tiles as they were
    /// when the task started, so the worker reads nothing shared but the tile definitions and
    /// the templates.
    struct task_GenMesh {
        Chunk* chunk = nullptr;       ///< handed back with the result; never read by the worker
        uint16_t tiles[kTiles] = {};  ///< copy of the chunk's tiles
        /// Edge tiles of the neighbours, 0 where none: [0..63] the row at y = 64, [64..127] the
        /// row at y = -1, [128..191] the column at x = 64, [192..255] the column at x = -1.
        uint16_t borders[4 * kSide] = {};

        /// Copies `source`'s tiles and its neighbours' edges (main thread).
        void CopyFrom(Chunk& source);
        /// Fills `borders` from the chunk's dimension (main thread).
        void CopyBorders();
        /// Tile at local (x, y), x and y in -1..64 with at most one of them outside 0..63.
        uint16_t GetTile(int x, int y) const {
            if (x < 0) return borders[192 + y];
            if (x > 63) return borders[128 + y];
            if (y < 0) return borders[64 + x];
            if (y > 63) return borders[x];
            return tiles[x + kSide * y];
        }
    };
    /// Builds the geometry of `record`'s tiles into `out` (cleared first). Any thread; reads
    /// only the record, the tile list and the templates.
    static void GenMesh(const task_GenMesh& record, MeshLists& out);
    /// Replaces both meshes' CPU data with `lists` (an empty list clears its mesh), then
    /// gpuCalls.applyMeshes. Main thread.
    void TakeMesh(const MeshLists& lists);

    /// The GPU half of a chunk. The defaults (ChunkGpu.cpp) create a uniform buffer and the two
    /// materials, upload light values and meshes; all run on the main thread.
    struct GpuCalls {
        void (*create)(Chunk& chunk);        ///< light buffer and materials (constructor)
        void (*destroy)(Chunk& chunk);       ///< frees the light buffer (destructor)
        void (*uploadLight)(Chunk& chunk);   ///< sends `light` to the light buffer
        void (*applyMeshes)(Chunk& chunk);   ///< uploads both meshes after a rebuild
    };
    static GpuCalls gpuCalls;

    /// Tiles of id 0, light 0, meshDirty set; gpuCalls.create makes its GPU objects. Requires
    /// Init (pipelines and atlas) with the default calls.
    Chunk(int32_t cx, int32_t cy);
    /// Frees the light buffer and clears the dimension's lookup cache when it points here.
    ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    /// Every tile becomes `id`; no change marking.
    void Fill(uint16_t id);
    /// tiles[x + 64 y] = id; local x, y in 0..63 (not checked); no change marking.
    void SetTile(int x, int y, uint16_t id) { tiles[x + kSide * y] = id; }
    /// The id at local (x, y); 0 outside 0..63 (negatives included).
    uint16_t GetTile(int x, int y) const {
        return uint32_t(x) < uint32_t(kSide) && uint32_t(y) < uint32_t(kSide) ? tiles[x + kSide * y] : 0;
    }
    /// World tile -> local position (no range check).
    orv::Vector2Int ToLocal(int x, int y) const { return {x - kSide * position.x, y - kSide * position.y}; }
    /// Collider cell of local tile (x, y).
    static orv::Vector2Int CellOf(int x, int y) { return {x >> 3, y >> 3}; }

    /// After tile changes: a new mesh is due, colliders are rebuilt, and the player's vision is
    /// recomputed when there is a player.
    void OnTilesChanged();
    /// Rebuilds `bounds` and every collider cell from the solid tiles.
    void BuildColliders();
    /// Empties every cell and zeroes `bounds`.
    void ClearColliders();
    /// Sends the 16,900 light bytes to the GPU (gpuCalls.uploadLight).
    void UploadLight() { gpuCalls.uploadLight(*this); }

    /// Shared set-up: quad templates, block meshes, atlas, the "chunk" and "chunk_transparent"
    /// pipelines. Main thread, once, after Tile::Init.
    static void Init();
    /// Releases the shared meshes and texture and frees the static light block's buffer.
    static void ReleaseShared();

    uint8_t changed = 0;               ///< a tile write touched this chunk (consumed by the dimension)
    Dimension* dimension = nullptr;    ///< owner, set by Dimension::CreateChunk
    std::vector<float> light;          ///< kLightValues values, 0..1
    vk::Buffer lightBuffer;            ///< GPU copy of `light`, "LightData" of both materials
    orv::sptr<orv::Material*> material;             ///< pipeline "chunk"
    orv::sptr<orv::Material*> transparentMaterial;  ///< pipeline "chunk_transparent"
    orv::sptr<orv::Mesh*> mesh;                     ///< opaque geometry
    orv::sptr<orv::Mesh*> transparentMesh;          ///< inward wall faces
    orv::Vector2Int position;          ///< chunk coordinates
    std::unique_ptr<uint16_t[]> tiles; ///< kTiles ids, tile (x, y) at x + 64 y
    uint8_t meshDirty = 1;             ///< a mesh task must be started
    int64_t meshTask = -1;             ///< id of the pending mesh task, -1 for none
    Dimension::RenderSlot* renderSlot = nullptr;  ///< slot showing the chunk
    /// Boxes of solid tiles: cell [x >> 3][y >> 3], in tile order (y outer, x inner).
    std::vector<orv::AABB> colliders[kCellSide][kCellSide];
    orv::AABB bounds;                  ///< ground rectangle, zero height

    /// The atlas of both chunk materials, entities and the editor's tile menu.
    static orv::sptr<orv::Texture*> atlasTexture;
    /// Unit tile blocks (top at height 0, sides down to -1): falling floors and entities.
    static orv::sptr<orv::Mesh*> blockMesh;
    static orv::sptr<orv::Mesh*> entityMesh;

    /// The light block a falling floor binds when its tile lies in no chunk. Its GPU buffer is
    /// created during engine start-up whether or not the game runs; ReleaseShared frees it, and
    /// otherwise the engine does before the device goes.
    static orv::UniformBuffer<st_lightBuffer> lightUniform;

    /// The atlas loader the default Init uses; tests and other builds may replace it.
    using AtlasLoader = orv::sptr<orv::Texture*> (*)();
    static AtlasLoader loadAtlas;
    /// Loads "atlas_0.png" from the resources, nearest filtering, no mipmaps.
    static orv::sptr<orv::Texture*> LoadAtlasTexture();
};

}  // namespace tq
