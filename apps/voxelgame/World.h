#pragma once
// The world's chunks, grouped in regions of 8 x 8 x 8 chunks found through one list.
#include <cstdint>
#include <vector>

#include "apps/voxelgame/Chunk.h"
#include "core/Vector3.h"

namespace dravmoor {

/// 8 x 8 x 8 chunk pointers (owned), element lx * 64 + ly * 8 + lz.
struct Region {
    orv::Vector3Int key;  ///< region coordinates: chunk coordinates >> 3
    Chunk* chunks[512] = {};

    explicit Region(orv::Vector3Int key) : key(key) {}
};

/// Every region, in creation order, searched linearly. Owned.
extern std::vector<Region*> regions;

/// The chunk at chunk coordinates (x, y, z), created (32^3, all air) when missing; never null.
/// Takes no lock: off the main thread only for chunks that exist already.
Chunk* GetChunk(int32_t x, int32_t y, int32_t z);

/// Destroys every chunk of every region, then the regions. Main thread, no task running.
void FreeRegions();

}  // namespace dravmoor
