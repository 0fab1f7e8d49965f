#pragma once
// Block arrays of chunks. The pool is one anonymous mapping carved into 64 KiB slots, one
// 32^3 array each; arrays that do not fit a slot, or come after the pool is full, get a mapping
// of their own. Both are committed page by page on first write, so a chunk of air costs no
// memory until a block is written, and DiscardBlocks turns written pages back into untouched
// zeros.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dravmoor {

/// Fixed 64 KiB slots with a bitmap of the used ones. Not thread-safe: chunks are created and
/// destroyed on the main thread only.
class ChunkPool {
public:
    static constexpr uint32_t kSlotBlocks = 32768;                          ///< ids per slot: one 32^3 chunk
    static constexpr size_t kSlotBytes = kSlotBlocks * sizeof(uint16_t);  ///< 65,536

    /// Reserves `slotCount` slots (address space only) and a bitmap of ceil(slotCount / 32) zero
    /// words. Fatal when the mapping fails.
    explicit ChunkPool(int32_t slotCount);
    ~ChunkPool();
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    /// The first free slot in bitmap order, marked used; null when none is left. A bit past the
    /// last whole slot is marked on the way and null returned, so each such number is tried
    /// once. A slot never used reads as zeros.
    uint16_t* Alloc();
    /// Gives slot `p` back. Fatal for a pointer outside the pool's slots.
    void Free(uint16_t* p);

    /// Whether `p` lies between the pool's start and the start of its last slot.
    bool Contains(const void* p) const;
    /// Start of slot `slot`.
    uint16_t* SlotAddress(uint32_t slot) const;
    /// Bit b of word w marks slot w * 32 + b used.
    const std::vector<uint32_t>& Bitmap() const { return bitmap; }
    int32_t SlotCount() const { return slotCount; }

private:
    uint8_t* pool = nullptr;
    size_t poolBytes = 0;
    int32_t slotCount = 0;
    std::vector<uint32_t> bitmap;
};

/// The game's pool, made by Chunk::BuildMeshParts; null before. Chunks made before it exists
/// take their own arrays.
extern ChunkPool* chunkPool;
/// Replaces the game's pool by one of `slotCount` slots. Chunks holding slots of an old pool
/// must be gone.
void CreateChunkPool(int32_t slotCount);
/// Frees the game's pool (tests and shutdown); chunks holding its slots must be gone.
void DestroyChunkPool();

/// A zero-filled array of `count` ids in a mapping of its own, committed on first write. Fatal
/// when the mapping fails.
uint16_t* AllocateBlockArray(uint32_t count);
/// Frees an array of AllocateBlockArray.
void FreeBlockArray(uint16_t* blocks, uint32_t count);
/// Sets `count` ids at `blocks` (a pool slot or an AllocateBlockArray array) to 0 by giving
/// their pages back: written pages read as zeros again and take no memory until written.
void DiscardBlocks(uint16_t* blocks, uint32_t count);

}  // namespace dravmoor
