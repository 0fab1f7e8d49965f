#pragma once
// A tile world: its chunks, the 3 x 3 block of chunks drawn around a centre chunk through nine
// render slots, and tile reads and writes in world tile coordinates.
//
// Coordinates: tile (x, y) lies in chunk (x >> 6, y >> 6) (arithmetic shift, so tile -1 is in
// chunk -1) at local (x & 63, y & 63), and is centred on world (x, height, y): +y of the tiles
// is world +z, called south. A chunk is drawn by a render object at (64 cx, 0.5, 64 cy).
//
//     tq::Dimension dimension;
//     dimension.CreateChunk(0, 0)->Fill(1);
//     dimension.SetTile(3, 4, 2);          // marks the chunks changed
//     dimension.RebuildDirtyChunks();      // colliders now, meshes at the next StartMeshTasks
//
// Threads: main thread only; mesh tasks work on copies (ChunkMesher.h).
#include <cstdint>
#include <vector>

#include "core/Sptr.h"
#include "core/Vector2.h"

namespace orv {
class Object3D;
}

namespace tq {

class Chunk;
class Entity;
class Tile;

class Dimension {
public:
    /// One drawn chunk position: centre + offset.
    struct RenderSlot {
        /// The GPU half of a slot. The defaults (DimensionGpu.cpp) make an object with two
        /// Renderer3D components (opaque, then transparent drawn after other renderers) and
        /// bind a chunk's meshes and materials; tests install calls without a device.
        struct Calls {
            void (*init)(RenderSlot& slot);   ///< object created at (64 dx, 0.5, 64 dy)
            void (*bind)(RenderSlot& slot);   ///< renderers show `chunk` (or nothing for null)
            void (*place)(RenderSlot& slot, orv::Vector2Int chunkPosition);  ///< object at (64 x, 0.5, 64 y)
            void (*release)(RenderSlot& slot);
        };
        static Calls calls;

        /// Records the offset and creates the render object.
        void Init(int dx, int dy);
        /// Shows `newChunk` (or nothing), keeping both chunks' back pointers right.
        void SetChunk(Chunk* newChunk);

        Chunk* chunk = nullptr;               ///< shown chunk or null
        orv::sptr<orv::Object3D*> object;     ///< render object (renderer 0 opaque, 1 transparent)
        orv::Vector2Int offset;               ///< (dx, dy) from the centre
    };

    /// Nine slots with their render objects; no chunks.
    Dimension();
    /// Collects the chunks' pending mesh tasks, deletes every chunk, releases the slots.
    ~Dimension();
    Dimension(const Dimension&) = delete;
    Dimension& operator=(const Dimension&) = delete;

    /// A new chunk of tile id 0, appended; the slots are reassigned when it lies within one
    /// chunk of the centre. Callers create each coordinate once.
    Chunk* CreateChunk(int cx, int cy);
    /// Sets the centre and appends a new chunk; no slot work.
    void CreateCentreChunk(int cx, int cy);
    /// The chunk at chunk coordinates, or null; a hit is cached in lastFound.
    Chunk* FindChunk(int cx, int cy);
    /// The chunk holding world tile (x, y), or null.
    Chunk* ChunkAtTile(int x, int y) { return FindChunk(x >> 6, y >> 6); }
    /// The definition at world tile (x, y); tile 0's where no chunk holds it.
    const Tile* GetTile(int x, int y);
    /// Writes world tile (x, y) and marks the chunks changed; nothing outside every chunk.
    void SetTile(int x, int y, uint16_t id);
    /// Marks `chunk` changed, and the neighbour across an edge tile (never the diagonal one).
    void MarkChanged(int x, int y, Chunk* chunk);
    /// OnTilesChanged on every changed chunk, in list order.
    void RebuildDirtyChunks();
    /// Moves the drawn block to the chunk of world tile (x, y) (always with `force`).
    void SetCentre(int x, int y, bool force);
    /// Fills the nine slots from the chunk list (a later duplicate wins) and places them.
    void AssignRenderSlots();
    /// Per drawn chunk: "playerDepth" and "playerSouthWall" from tq::player (when there is one)
    /// on the opaque material, then the light upload.
    void SetShaderParams();
    /// Every light value of the drawn chunks becomes 1 when the player sees all, else 0.1 (the
    /// unlit base the vision then raises).
    void ApplyVisibility();
    /// Update of every entity listed at the start of the call (new ones wait a frame).
    void UpdateEntities();
    /// OnPlayerStep of every entity listed at the start of the call.
    void NotifyEntities();
    /// Deletes and unlists every entity marked dead.
    void RemoveDeadEntities();
    /// Deletes every registered entity once and empties the list (the game's clean-up: floors
    /// that never fell are still listed).
    void DeleteEntities();
    /// Chunks are never unloaded: shows an error popup and changes nothing.
    void UnloadChunk(int x, int y);
    /// Per-frame hook; empty.
    void Update() {}
    /// Shows or hides the opaque geometry.
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled != 0; }
    /// The chunk of the centre slot, or null.
    Chunk* GetCentreChunk() { return slots[1][1].chunk; }

    /// World tile -> position inside its chunk.
    static orv::Vector2Int ToLocal(int x, int y) { return {x - 64 * (x >> 6), y - 64 * (y >> 6)}; }

    uint8_t enabled = 1;
    std::vector<Chunk*> chunks;     ///< creation order; owned
    orv::Vector2Int centre;         ///< chunk coordinates of slot [1][1]
    Chunk* lastFound = nullptr;     ///< lookup cache
    /// Registered by their constructors; deleted here once dead, otherwise not owned.
    std::vector<Entity*> entities;
    RenderSlot slots[3][3];         ///< [dx + 1][dy + 1]
};

/// (x & 63, y & 63).
inline orv::Vector2Int ToChunkLocal(int x, int y) { return {x & 63, y & 63}; }

/// NotifyEntities on tq::dimension when there is one.
void NotifyEntities();

/// Every dimension, owned; the current one is the last.
extern std::vector<Dimension*> dimensions;
/// The current dimension, or null.
extern Dimension* dimension;

}  // namespace tq
