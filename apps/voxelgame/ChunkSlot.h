#pragma once
// The fixed grid of 19 x 9 x 19 render slots around playerChunk: each slot owns one render
// object and shows the mesh of the chunk at its grid coordinates + playerChunk. Slots of the
// grid's outer layer are border slots: their chunks are never generated, so they draw nothing.
//
//     InitSlotGrid();                      // after BuildMeshParts and the block material
//     SlotAt(0, 0, 0)->chunk;              // the chunk at playerChunk
//
// Main thread only: generation and mesh tasks never touch slots.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Sptr.h"
#include "core/Vector3.h"
#include "render/Mesh.h"
#include "scene/Object3D.h"

namespace dravmoor {

class Chunk;

/// One render slot of the grid.
class ChunkSlot {
public:
    /// flags bit 0: a grid coordinate at its limit (x or z = -9 or 9, y = -4 or 4).
    static constexpr uint64_t kBorderFlag = 1;

    /// The slot's device work, behind a seam so the grid's bookkeeping runs without a device.
    /// The defaults create the render object and hand meshes to its renderer.
    struct RenderCalls {
        /// Creates `slot.object` at 32 x coords with a renderer (blockMaterial and a fresh
        /// quad, shown until a chunk mesh replaces it) on layer 8 only.
        void (*createObject)(ChunkSlot& slot);
        /// Gives the slot's renderer `mesh` (shared; empty: draws nothing).
        void (*showMesh)(ChunkSlot& slot, const orv::sptr<orv::Mesh*>& mesh);
    };
    static RenderCalls renderCalls;

    ChunkSlot() = default;
    /// Releases the object handle.
    ~ChunkSlot() = default;
    ChunkSlot(const ChunkSlot&) = delete;
    ChunkSlot& operator=(const ChunkSlot&) = delete;

    /// Stores the grid coordinates, then creates the render object.
    void Init(int32_t x, int32_t y, int32_t z);
    /// The render object at (32x, 32y, 32z) through renderCalls.createObject.
    void CreateRenderObject();
    /// Shows `newChunk`: unlinks the slot's old chunk when it still points here, takes the
    /// chunk from any other slot showing it (that slot then draws nothing), links both ways and
    /// shows the chunk's mesh handle. A chunk is shown by at most one slot.
    void AttachChunk(Chunk* newChunk);
    /// Destroys the render object now (when alive), empties the handle, forgets the chunk.
    void Reset();
    /// Places the render object at (sx * 32x, sy * 32y, sz * 32z).
    void SetScaledPosition(float sx, float sy, float sz);

    bool IsBorder() const { return (flags & kBorderFlag) != 0; }

    uint64_t flags = 0;                    ///< bit 0: border slot
    Chunk* chunk = nullptr;                ///< chunk shown, not owned
    orv::Vector3Int coords;                ///< grid coordinates: x, z in -9..9, y in -4..4
    orv::sptr<orv::Object3D*> object;      ///< the slot's render object
};

/// Half extents of the grid, in slots.
constexpr int32_t kSlotRadiusXZ = 9;
constexpr int32_t kSlotRadiusY = 4;
/// 19 x 9 x 19.
constexpr size_t kSlotCount = 3249;

/// The grid, element (x + 9) * 171 + (y + 4) * 19 + (z + 9). Static lifetime.
extern std::array<ChunkSlot, kSlotCount> chunkSlots;
/// Every slot in InitSlotGrid's fill order (x outermost, z innermost).
extern std::vector<ChunkSlot*> slotList;

/// The slot at grid (x, y, z); x and z in -9..9, y in -4..4.
ChunkSlot* SlotAt(int32_t x, int32_t y, int32_t z);
/// Fills the grid: marks border slots, creates every render object, attaches the chunk at
/// (x, y, z) + playerChunk (created when missing) and starts generating each inner slot's
/// chunk that still needs it. Main thread, after Chunk::BuildMeshParts.
void InitSlotGrid();

}  // namespace dravmoor
