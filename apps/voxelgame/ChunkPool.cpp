/*
 * Chunk block arrays live in private anonymous mappings: the pool maps all its 64 KiB slots at
 * once and tracks them in a bitmap, while AllocateBlockArray, FreeBlockArray and DiscardBlocks
 * work on single arrays rounded up to whole pages. Memory of both kinds reads as zero until
 * written, and DiscardBlocks returns written pages to that state with MADV_DONTNEED, falling back
 * to memset when madvise fails. CreateChunkPool deletes any old pool before making the new one.
 */
#include "apps/voxelgame/ChunkPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/Fatal.h"

namespace dravmoor {

ChunkPool* chunkPool = nullptr;

namespace {

size_t PageBytes() {
    // The page size is read from sysconf once and kept in a function-local static.
    static const size_t bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

// With 4096-byte pages, 65,536 bytes stays 65,536 and 100 bytes becomes 4096.
size_t RoundUpToPages(size_t bytes) { return (bytes + PageBytes() - 1) / PageBytes() * PageBytes(); }

// Private anonymous memory: zero on first read, committed page by page on first write.
uint8_t* MapZeroed(size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        FatalError("Could not reserve " + std::to_string(bytes) + " bytes for chunk blocks: " + std::strerror(errno));
    return static_cast<uint8_t*>(memory);
}

}  // namespace

// A zero or negative count leaves slotCount 0, no mapping and pool null, so Alloc sees an empty
// bitmap and returns null, and Contains is always false.
ChunkPool::ChunkPool(int32_t slots) : slotCount(slots > 0 ? slots : 0) {
    poolBytes = size_t(slotCount) * kSlotBytes;
    if (poolBytes) pool = MapZeroed(poolBytes);
    // For 40 slots this gives 2 words, with bits 40 to 63 clear at first.
    bitmap.assign((size_t(slotCount) + 31) / 32, 0u);
}

ChunkPool::~ChunkPool() {
    if (pool) munmap(pool, poolBytes);
}

uint16_t* ChunkPool::Alloc() {
    for (size_t w = 0; w < bitmap.size(); ++w) {
        if (bitmap[w] == 0xFFFFFFFFu) continue;
        // The lowest clear bit: a word of 0b0111 inverts to a word whose lowest set bit is 3,
        // giving slot w * 32 + 3.
        const int b = __builtin_ctz(~bitmap[w]);
        bitmap[w] |= 1u << b;
        const size_t slot = w * 32 + size_t(b);
        // Bits past the last slot stay set: each such number is tried once, then skipped.
        if (slot >= size_t(slotCount)) return nullptr;
        return SlotAddress(static_cast<uint32_t>(slot));
    }
    return nullptr;
}

void ChunkPool::Free(uint16_t* p) {
    if (!Contains(p))
        FatalError(
            "ermm, you just tried to return an array to the chunk pool that doesn't even reside in the pool's memory "
            "range..");
    // A pointer 131,072 bytes into the pool is slot 2.
    const size_t slot = size_t(reinterpret_cast<uint8_t*>(p) - pool) / kSlotBytes;
    bitmap[slot / 32] &= ~(1u << (slot % 32));
}

bool ChunkPool::Contains(const void* p) const {
    const auto* byte = static_cast<const uint8_t*>(p);
    // The upper bound is the last slot's start, so an address past it counts as outside.
    return pool && byte >= pool && byte <= pool + poolBytes - kSlotBytes;
}

uint16_t* ChunkPool::SlotAddress(uint32_t slot) const {
    return reinterpret_cast<uint16_t*>(pool + size_t(slot) * kSlotBytes);
}

void CreateChunkPool(int32_t slotCount) {
    DestroyChunkPool();
    chunkPool = new ChunkPool(slotCount);
}

void DestroyChunkPool() {
    delete chunkPool;
    chunkPool = nullptr;
}

uint16_t* AllocateBlockArray(uint32_t count) {
    return reinterpret_cast<uint16_t*>(MapZeroed(RoundUpToPages(size_t(count) * sizeof(uint16_t))));
}

void FreeBlockArray(uint16_t* blocks, uint32_t count) {
    if (blocks) munmap(blocks, RoundUpToPages(size_t(count) * sizeof(uint16_t)));
}

void DiscardBlocks(uint16_t* blocks, uint32_t count) {
    // Both kinds of array start on a page and own whole pages, so the rounded range is theirs.
    const size_t bytes = RoundUpToPages(size_t(count) * sizeof(uint16_t));
    if (madvise(blocks, bytes, MADV_DONTNEED) != 0) std::memset(blocks, 0, size_t(count) * sizeof(uint16_t));
}

}  // namespace dravmoor
