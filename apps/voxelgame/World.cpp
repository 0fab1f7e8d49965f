/*
 * Finds or creates the chunk at given chunk coordinates through regions of 8 x 8 x 8 slots held in
 * one global list; regions and chunks are made on first request and all deleted by FreeRegions.
 */
#include "apps/voxelgame/World.h"

namespace dravmoor {

std::vector<Region*> regions;

namespace {

Region& FindOrAddRegion(const orv::Vector3Int& key) {
    for (Region* region : regions)
        if (region->key == key) return *region;
    regions.push_back(new Region(key));
    return *regions.back();
}

}  // namespace

Chunk* GetChunk(int32_t x, int32_t y, int32_t z) {
    // Arithmetic shifts round toward minus infinity: chunk -1 is local 7 of region -1.
    const orv::Vector3Int key(x >> 3, y >> 3, z >> 3);
    Region& region = FindOrAddRegion(key);
    // Example: chunk (-1, 9, 0) has key (-1, 1, 0) and local (7, 1, 0), so slot 7*64 + 1*8 + 0 =
    // 456.
    Chunk*& chunk = region.chunks[(x - 8 * key.x) * 64 + (y - 8 * key.y) * 8 + (z - 8 * key.z)];
    if (!chunk) chunk = new Chunk(32, 32, 32, x, y, z, true);
    return chunk;
}

void FreeRegions() {
    for (Region* region : regions) {
        for (Chunk*& chunk : region->chunks) {
            delete chunk;
            chunk = nullptr;
        }
        delete region;
    }
    regions.clear();
}

}  // namespace dravmoor
