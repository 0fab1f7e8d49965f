// Chunks, regions and the pool: where GetChunk files a chunk, the pool's bitmap through
// exhaustion and frees, Fill, the generic index layout and chunks too large for a slot.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "tests/voxelgame/VoxelTestSupport.h"

namespace dravmoor::test {
namespace {

using ChunkTest = VoxelTest;

TEST_F(ChunkTest, GetChunkFilesNegativeCoordinatesInTheRegionBelowAndReturnsTheSameChunkAgain) {
    Chunk* chunk = GetChunk(-1, 0, 8);
    ASSERT_EQ(regions.size(), 1u);
    // Region keys are chunk coordinates divided by 8 and rounded down, so x = -1 lands in region
    // -1 at local x 7, and z = 8 lands in region 1 at local z 0.
    EXPECT_EQ(regions[0]->key, orv::Vector3Int(-1, 0, 1));
    // The index 7 * 64 + 0 * 8 + 0 puts local x outermost and local z innermost within the
    // region's 512 chunk pointers.
    EXPECT_EQ(regions[0]->chunks[7 * 64 + 0 * 8 + 0], chunk);
    EXPECT_EQ(chunk->coords, orv::Vector3Int(-1, 0, 8));
    EXPECT_TRUE(chunk->needsGeneration);
    EXPECT_FALSE(chunk->HasMesh());  // made on first use: most chunks are air and never meshed
    EXPECT_TRUE(chunk->GetMesh()->IsEmpty());
    EXPECT_FALSE(chunk->GetMesh()->KeepsMeshData());
    EXPECT_EQ(chunk->GetMesh().Get(), chunk->GetMesh().Get());
    // A second lookup of the same coordinates finds the chunk already filed and creates no second
    // region.
    EXPECT_EQ(GetChunk(-1, 0, 8), chunk);
    EXPECT_EQ(regions.size(), 1u);
}

TEST(ChunkPoolTest, SlotsPastThePoolAreMarkedOnceAndNeverGiven) {
    ChunkPool pool(3051);
    // 3051 slots need 96 words of 32 bits: 95 full words cover 3040 slots, and the last word holds
    // the remaining 11 in its low bits.
    ASSERT_EQ(pool.Bitmap().size(), 96u);
    for (uint32_t i = 0; i < 3051; ++i) ASSERT_EQ(pool.Alloc(), pool.SlotAddress(i)) << i;
    // Every real slot is handed out in address order, which leaves exactly the 11 low bits of word
    // 95 set.
    EXPECT_EQ(pool.Bitmap()[95], (1u << 11) - 1);
    // Each failing Alloc past the end marks one more of word 95's 21 unused bits, from bit 11
    // upwards; (2 << bit) - 1 is the mask of bits 0 through bit.
    for (uint32_t bit = 11; bit < 32; ++bit) {
        EXPECT_EQ(pool.Alloc(), nullptr) << bit;
        EXPECT_EQ(pool.Bitmap()[95], (bit == 31 ? 0xFFFFFFFFu : (2u << bit) - 1)) << bit;
    }
    // With all 32 bits of the last word set, Alloc keeps returning null.
    EXPECT_EQ(pool.Alloc(), nullptr);

    // Freeing the last real slot makes it the only free slot, so the next Alloc must return
    // exactly that slot.
    pool.Free(pool.SlotAddress(3050));
    EXPECT_EQ(pool.Alloc(), pool.SlotAddress(3050));

    const std::vector<uint32_t> before = pool.Bitmap();
    // Slot 33 is bit 1 of word 1, so only that word may change, and only by clearing mask 2.
    pool.Free(pool.SlotAddress(33));
    for (size_t w = 0; w < before.size(); ++w) EXPECT_EQ(pool.Bitmap()[w], w == 1 ? before[w] & ~2u : before[w]) << w;
}

TEST(ChunkPoolTest, FreeingMemoryOutsideThePoolIsFatal) {
    ChunkPool pool(4);
    // A stack array lies outside the pool's memory, so Free must throw rather than clear any bit.
    uint16_t outside[4] = {};
    EXPECT_THROW(pool.Free(outside), std::runtime_error);
    EXPECT_THROW(pool.Free(pool.SlotAddress(4)), std::runtime_error);  // one past the last slot
}

TEST_F(ChunkTest, FillSetsEveryBlockAndFillWithAirGivesThePagesBack) {
    // 32 x 32 x 32 gives 32768 block ids, which fits a pool slot, so the array comes from the
    // pool.
    Chunk chunk(32, 32, 32, 0, 0, 0, true);
    EXPECT_TRUE(chunk.fromPool);
    chunk.Fill(1);
    EXPECT_EQ(std::count(chunk.blocks, chunk.blocks + 32768, uint16_t(1)), 32768);
    chunk.Fill(0);
    EXPECT_EQ(std::count(chunk.blocks, chunk.blocks + 32768, uint16_t(0)), 32768);
}

/// Number of resident pages of a chunk's block array.
size_t ResidentPages(const Chunk& chunk) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // One entry per page of a slot: kSlotBytes / page entries, with bit 0 of each entry set by
    // mincore when that page is resident.
    std::vector<unsigned char> resident(ChunkPool::kSlotBytes / page);
    // A failing mincore gives SIZE_MAX, so every expected page count fails instead of passing by
    // accident.
    if (mincore(chunk.blocks, ChunkPool::kSlotBytes, resident.data()) != 0) return SIZE_MAX;
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

TEST_F(ChunkTest, AirCommitsNoMemoryUntilABlockIsWrittenAndClearingGivesItBack) {
    Chunk* chunk = GetChunk(0, 0, 0);
    Chunk* neighbour = GetChunk(1, 0, 0);
    EXPECT_TRUE(chunk->pristine);
    chunk->GenerateMesh(true);  // air among air: nothing is read
    EXPECT_EQ(ResidentPages(*chunk), 0u);
    EXPECT_EQ(ResidentPages(*neighbour), 0u);

    chunk->SetBlock(31, 31, 31, 1);
    EXPECT_FALSE(chunk->pristine);
    // Writing one block makes resident only the single page that holds it.
    EXPECT_EQ(ResidentPages(*chunk), 1u);
    neighbour->GenerateMesh(true);  // copies the written chunk's layer, reads none of its own
    EXPECT_EQ(ResidentPages(*neighbour), 0u);

    chunk->Fill(0);
    EXPECT_TRUE(chunk->pristine);
    // Fill(0) hands the pages back, and reads still give air afterwards.
    EXPECT_EQ(ResidentPages(*chunk), 0u);
    EXPECT_EQ(chunk->GetBlock(31, 31, 31), 0);
}

TEST_F(ChunkTest, LayoutFollowsTheSize) {
    struct Case {
        uint32_t sx, sy, sz;
        orv::Vector3Int position;
        uint32_t index;
    };
    // The index is z * sx * sy + y * sx + x. For 16 x 8 x 4, the position (3, 2, 1) gives 1 * 128
    // + 2 * 16 + 3 = 163, and the far corner gives 511, the last of 512 blocks.
    const Case cases[] = {{32, 32, 32, {3, 2, 1}, 1024 + 64 + 3},
                          {32, 32, 32, {31, 31, 31}, 32767},
                          {16, 8, 4, {3, 2, 1}, 163},
                          {16, 8, 4, {15, 7, 3}, 511}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "x" << c.sy << "x" << c.sz << " index " << c.index);
        Chunk chunk(c.sx, c.sy, c.sz, 0, 0, 0, true);
        EXPECT_EQ(chunk.Index(c.position.x, c.position.y, c.position.z), c.index);
        // Position is checked as the inverse of Index.
        EXPECT_EQ(chunk.Position(c.index), c.position);
        chunk.SetBlock(c.position.x, c.position.y, c.position.z, 7);
        // SetBlock must write the very element that Index names.
        EXPECT_EQ(chunk.blocks[c.index], 7);
    }
}

TEST_F(ChunkTest, OnlyChunksThatFitASlotTakeOne) {
    struct Case {
        uint32_t sx, sy, sz;
        bool fromPool;
    };
    // Sizes of at most 32 on each axis fit a slot. 64 x 32 x 32, and even 33 x 32 x 32, take an
    // array of their own.
    const Case cases[] = {{32, 32, 32, true}, {16, 8, 4, true}, {64, 32, 32, false}, {33, 32, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "x" << c.sy << "x" << c.sz);
        Chunk chunk(c.sx, c.sy, c.sz, 0, 0, 0, true);
        EXPECT_EQ(chunk.fromPool, c.fromPool);
        // Contains agrees with fromPool, so an array of its own lies entirely outside the pool.
        EXPECT_EQ(chunkPool->Contains(chunk.blocks), c.fromPool);
        // The far end of the array is the chunk's own: writing it must not reach other memory.
        chunk.blocks[chunk.blockCount - 1] = 9;
        // Fill covers all blockCount elements, whatever the chunk's shape.
        chunk.Fill(3);
        EXPECT_EQ(std::count(chunk.blocks, chunk.blocks + chunk.blockCount, uint16_t(3)), chunk.blockCount);
    }
}

TEST_F(ChunkTest, ChunksPastAFullPoolTakeArraysOfTheirOwnAndGiveSlotsBack) {
    // A pool of only two slots, so the third chunk below finds it full.
    CreateChunkPool(2);
    {
        Chunk a(32, 32, 32, 0, 0, 0, true), b(32, 32, 32, 0, 0, 0, true), c(32, 32, 32, 0, 0, 0, true);
        EXPECT_TRUE(a.fromPool);
        EXPECT_TRUE(b.fromPool);
        EXPECT_FALSE(c.fromPool);
        c.Fill(2);
        EXPECT_EQ(c.GetBlock(31, 31, 31), 2);
    }
    // 4 is bit 2 alone: the chunks' destruction cleared bits 0 and 1, while bit 2 was set by the
    // failed Alloc for c.
    EXPECT_EQ(chunkPool->Bitmap()[0], 4u);  // both slots free again; the number past the end stays spent
}

}  // namespace
}  // namespace dravmoor::test
