// The GPU memory sub-allocator, the frame arena and write splitting, over injected memory
// tables (no GPU).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/memory/FrameArena.h"
#include "gpu/memory/PoolAllocator.h"
#include "gpu/memory/StagingArea.h"
#include "tests/gpu/FakeMemoryDevice.h"

namespace {

using orv::test::FakeMemoryDevice;
using orv::test::MemoryTable;
constexpr uint32_t kMiB = 1024 * 1024;

// Returns the newest entry of the debug error history, or an empty string when nothing has been
// logged.
std::string LastError() {
    auto history = orv::Debug::CopyErrorHistory();
    return history.Count() ? history.At(history.Count() - 1) : std::string();
}

/// An allocator with its first pools open over one memory table.
class PoolAllocatorTest : public testing::TestWithParam<MemoryTable> {
protected:
    // The fake device and the allocator report into the same statistics object, so tests can read
    // byte counts that either side updated.
    void SetUp() override {
        Orv::RegisterMainThread();
        device = std::make_unique<FakeMemoryDevice>(GetParam(), statistics);
        allocator = std::make_unique<vk::PoolAllocator>(*device, statistics);
        allocator->CreateFirstPools(256, 64);
    }
    // The allocator is destroyed before the checks so every pool has returned its memory and
    // buffers to the fake device, whose tracking tables must then be empty and the allocated-byte
    // count back at zero.
    void TearDown() override {
        allocator.reset();
        EXPECT_TRUE(device->memoryTypes.empty()) << "pool memory leaked";
        EXPECT_TRUE(device->buffers.empty()) << "pool buffers leaked";
        EXPECT_EQ(statistics.allocatedBytes, 0u);
    }
    // Looks the pool's memory handle up in the fake device's record to get the memory type index
    // it was allocated from; at() throws if the handle is not recorded.
    uint32_t MemoryTypeOf(const vk::MemoryPool& pool) { return device->memoryTypes.at(pool.memory); }

    vk::MemoryStatistics statistics;
    std::unique_ptr<FakeMemoryDevice> device;
    std::unique_ptr<vk::PoolAllocator> allocator;
};

TEST_P(PoolAllocatorTest, FirstPoolsFollowTheTypeTable) {
    struct Case {
        uint8_t type;
        uint32_t size, blockSize;
        bool held;
    };
    // Each row is a buffer type with its first pool's size, block size and whether that pool holds
    // memory from the start; types 6 to 8 start without memory.
    const Case cases[] = {{0, 16 * kMiB, 2048, true},   {1, 8 * kMiB, 1024, true},    {2, 4 * kMiB, 256, true},
                          {3, 4 * kMiB, 256, true},     {5, 4 * kMiB, 262144, true},  {6, 4 * kMiB, 262144, false},
                          {7, 4 * kMiB, 256, false},    {8, 4 * kMiB, 256, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        const auto& pools = allocator->Pools(c.type);
        ASSERT_EQ(pools.size(), 1u);
        EXPECT_EQ(pools[0].size, c.size);
        EXPECT_EQ(pools[0].blockSize, c.blockSize);
        EXPECT_EQ(pools[0].memoryHeld, c.held);
    }
    // Device-local types pick a device-local memory type, host uniforms a host-visible one.
    const auto& props = GetParam().properties;
    EXPECT_TRUE(props.memoryTypes[MemoryTypeOf(allocator->Pools(0)[0])].propertyFlags &
                VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    EXPECT_TRUE(props.memoryTypes[MemoryTypeOf(allocator->Pools(2)[0])].propertyFlags &
                VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
}

// The 16 MiB first vertex pool cannot hold 20 MiB, so a 32 MiB pool with 64 KiB blocks is added
// and the request takes 20 MiB / 65536 = 320 of its blocks from block 0; in-use bytes count whole
// blocks, 320 × 65536.
TEST_P(PoolAllocatorTest, TwentyMebibyteVertexRequestGrowsA32MebibytePool) {
    const vk::MemoryAllocation a = allocator->AllocateBlocks(20 * kMiB, Graphics::BufferType_Vertex, 0);
    ASSERT_EQ(allocator->Pools(0).size(), 2u);
    const vk::MemoryPool& grown = allocator->Pools(0)[1];
    EXPECT_EQ(grown.size, 32 * kMiB);
    EXPECT_EQ(grown.blockSize, 65536u);
    EXPECT_EQ(a.poolIndex, 1);
    EXPECT_EQ(a.firstBlock, 0u);
    EXPECT_EQ(a.blockCount, 320u);
    EXPECT_EQ(statistics.inUseBytes, 320u * 65536);
}

// A first storage pool with no bitmap words has no blocks to search, so even a 100-byte request
// adds a pool of 8192-byte blocks and rounds up to one block there.
TEST_P(PoolAllocatorTest, FirstStoragePoolHasNoBitmapSoEveryStorageRequestGrows) {
    for (uint8_t type : {Graphics::BufferType_Storage, Graphics::BufferType_StorageCopySource}) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(allocator->Pools(type)[0].wordCount, 0u);
        const vk::MemoryAllocation a = allocator->AllocateBlocks(100, type, 0);
        ASSERT_EQ(allocator->Pools(type).size(), 2u);
        EXPECT_EQ(allocator->Pools(type)[1].blockSize, 8192u);
        EXPECT_EQ(a.poolIndex, 1);
        EXPECT_EQ(a.blockCount, 1u);
    }
}

// Exactly 2 GiB still grows a pool of that size; one byte more returns an empty allocation that
// keeps its type, logs an error and adds no pool, and an invalid buffer type throws.
TEST_P(PoolAllocatorTest, RequestsUpTo2GiBMayGrowLargerOnesAreRefused) {
    const vk::MemoryAllocation largest = allocator->AllocateBlocks(0x80000000u, Graphics::BufferType_Index, 0);
    EXPECT_FALSE(largest.IsNone());
    EXPECT_EQ(allocator->Pools(1).back().size, 0x80000000u);
    const vk::MemoryAllocation tooBig = allocator->AllocateBlocks(0x80000001u, Graphics::BufferType_Index, 0);
    EXPECT_TRUE(tooBig.IsNone());
    EXPECT_EQ(tooBig.type, Graphics::BufferType_Index);
    EXPECT_EQ(LastError(), "Allocation WAY too big.");
    EXPECT_EQ(allocator->Pools(1).size(), 2u);
    EXPECT_THROW(allocator->AllocateBlocks(16, Graphics::BufferType_Invalid, 0), std::runtime_error);
}

// The 4096-byte allocation was the only one in the 16 MiB first vertex pool, so freeing it gives
// the whole pool's memory back.
TEST_P(PoolAllocatorTest, LastFreedBlockReleasesMemoryAndTheNextUseTakesHostVisibleMemory) {
    const vk::MemoryAllocation a = allocator->AllocateBlocks(4096, Graphics::BufferType_Vertex, 0);
    const uint64_t allocated = statistics.allocatedBytes;
    allocator->FreeBlocks(a);
    EXPECT_FALSE(allocator->Pools(0)[0].memoryHeld);
    EXPECT_EQ(statistics.allocatedBytes, allocated - 16 * kMiB);
    EXPECT_EQ(statistics.inUseBytes, 0u);

    // The pool takes memory again on this request, and the checks below find it host-visible and
    // coherent rather than the device-local type it started with.
    allocator->AllocateBlocks(4096, Graphics::BufferType_Vertex, 0);
    const auto flags = GetParam().properties.memoryTypes[MemoryTypeOf(allocator->Pools(0)[0])].propertyFlags;
    EXPECT_TRUE(flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
    EXPECT_TRUE(flags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
}

// Index blocks are 1024 bytes: a takes blocks 0 to 2 and b block 3; after a is freed a two-block
// request fits at 0, and the next finds only block 2 free before b's block 3, so it goes on to 4.
TEST_P(PoolAllocatorTest, FirstFitReusesFreedRuns) {
    const auto a = allocator->AllocateBlocks(3 * 1024, Graphics::BufferType_Index, 0);
    const auto b = allocator->AllocateBlocks(1024, Graphics::BufferType_Index, 0);
    EXPECT_EQ(a.firstBlock, 0u);
    EXPECT_EQ(a.blockCount, 3u);
    EXPECT_EQ(b.firstBlock, 3u);
    allocator->FreeBlocks(a);
    EXPECT_EQ(allocator->AllocateBlocks(2 * 1024, Graphics::BufferType_Index, 0).firstBlock, 0u);
    EXPECT_EQ(allocator->AllocateBlocks(2 * 1024, Graphics::BufferType_Index, 0).firstBlock, 4u);
}

// A 1000-byte image at 4096 alignment opens list 0 with a 1 MiB pool, the size ImagePoolSize gives
// for requests under 32768 bytes.
TEST_P(PoolAllocatorTest, ImageListsSplitByAlignmentAndSize) {
    const VkMemoryRequirements small{1000, 4096, 1};
    const vk::ImagePlacement first = allocator->AllocateImage(small);
    ASSERT_FALSE(first.allocation.IsNone());
    EXPECT_EQ(first.allocation.type, Graphics::BufferType_Image);
    EXPECT_EQ(allocator->ImageLists().size(), 1u);
    EXPECT_EQ(allocator->ImageLists()[0][0].size, 1 * kMiB);
    // Same alignment, not strictly smaller than the list's first pool: a new list.
    const vk::ImagePlacement big = allocator->AllocateImage({1 * kMiB, 4096, 1});
    EXPECT_EQ(big.allocation.listIndex, 1);
    // Another alignment: a new list.
    const vk::ImagePlacement other = allocator->AllocateImage({1000, 512, 1});
    EXPECT_EQ(other.allocation.listIndex, 2);
    // The first requirements again land in list 0, whose alignment matches and whose first pool is
    // larger than the request.
    EXPECT_EQ(allocator->AllocateImage(small).allocation.listIndex, 0);
}

TEST_P(PoolAllocatorTest, GrownImagePoolsKeepTheImageAlignment) {
    // 20 KiB images open a 1 MiB list of 4 KiB blocks; the 52nd no longer fits and grows a pool
    // whose plain block size (1 MiB / 512) would be below the alignment.
    const VkMemoryRequirements image{20 * 1024, 4096, 1};
    vk::ImagePlacement placed;
    const auto poolsOfFirstList = [&] { return allocator->ImageLists().empty() ? 0 : allocator->ImageLists()[0].size(); };
    // Allocation stops as soon as the first list gains its second pool, or after 60 tries, so
    // placed ends as the request that grew it.
    for (int i = 0; i < 60 && poolsOfFirstList() < 2; ++i) placed = allocator->AllocateImage(image);
    ASSERT_EQ(poolsOfFirstList(), 2u);
    const uint32_t grownBlock = allocator->ImageLists()[0][1].blockSize;
    EXPECT_GE(grownBlock, 4096u) << "a block holds at least one alignment unit";
    EXPECT_EQ(grownBlock % 4096, 0u);
    ASSERT_EQ(placed.allocation.poolIndex, 1);
    EXPECT_EQ(placed.offset % 4096, 0u);
}

// With 16-byte alignment the 2 MiB image counts 2097152 / 16 = 131072 blocks, more than a 16-bit
// count can hold.
TEST_P(PoolAllocatorTest, ImagesOfMoreThan65535BlocksArePlaced) {
    const vk::ImagePlacement placed = allocator->AllocateImage({2 * kMiB, 16, 1});
    ASSERT_FALSE(placed.allocation.IsNone());
    EXPECT_EQ(placed.allocation.blockCount, 131072u);
}

TEST_P(PoolAllocatorTest, StagingSizeFollowsTheLargestHostCoherentHeap) {
    EXPECT_EQ(vk::StagingSizeFor(GetParam().properties), 16 * kMiB);
}

// Every parameterised test runs once over each memory table and is named after that table.
INSTANTIATE_TEST_SUITE_P(MemoryTables, PoolAllocatorTest,
                         testing::Values(orv::test::LavapipeMemory(), orv::test::DiscreteMemory()),
                         [](const auto& info) { return info.param.name; });

// Heaps of 256 and 64 MiB both give 16 MiB of staging, while a 32 MiB heap gives 8 MiB, a quarter
// of it.
TEST(MemoryTables, StagingSizeOfSmallHeaps) {
    EXPECT_EQ(vk::StagingSizeFor(orv::test::SmallHostHeap(256ull << 20).properties), 16 * kMiB);
    EXPECT_EQ(vk::StagingSizeFor(orv::test::SmallHostHeap(64ull << 20).properties), 16 * kMiB);
    EXPECT_EQ(vk::StagingSizeFor(orv::test::SmallHostHeap(32ull << 20).properties), 8 * kMiB);
    EXPECT_EQ(vk::DeviceLocalSize(orv::test::DiscreteMemory().properties), (8ull << 30) + (256ull << 20));
}

// The second argument masks usable types: 0xF allows types 0 to 3 and type 0 is device-local; 0xE
// excludes type 0 and types 1 and 2 lack the flag, so 3 is found; 0x1 leaves only type 0, which is
// not host-visible, so -1 comes back.
TEST(MemoryTables, FindMemoryTypeTakesTheFirstTypeWithEveryFlag) {
    const auto discrete = orv::test::DiscreteMemory().properties;
    EXPECT_EQ(vk::FindMemoryTypeIndex(discrete, 0xF, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT), 0);
    EXPECT_EQ(vk::FindMemoryTypeIndex(discrete, 0xE, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT), 3);
    EXPECT_EQ(vk::FindMemoryTypeIndex(discrete, 0x1, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT), -1);
}

// Rows sit on the steps: 32767 bytes still gets 1 MiB while 32768 already gets 4 MiB.
TEST(ImagePoolSize, StepsBySize) {
    const struct {
        uint32_t request, pool;
    } cases[] = {{32767, 1 * kMiB}, {32768, 4 * kMiB}, {524288, 8 * kMiB}, {1048576, 32 * kMiB}, {8388608, 64 * kMiB}};
    for (const auto& c : cases) EXPECT_EQ(vk::ImagePoolSize(c.request), c.pool) << c.request;
}

// Block n is bit 63 − n mod 64 of word n / 64 and a set bit means used, so 62, 63 and 64 form a
// run of three across the word boundary, while four blocks must start after used block 65; a full
// word or an empty bitmap gives no run.
TEST(FindRun, RunsCrossWordsAndUsedBitsBreakThem) {
    // Word 0: blocks 0..61 used, 62 and 63 free; word 1: block 64 free, 65 used.
    const std::vector<uint64_t> bitmap{~uint64_t(0) << 2, uint64_t(1) << 62};
    EXPECT_EQ(vk::MemoryPool::FindRun(bitmap, 3), 62u);
    EXPECT_EQ(vk::MemoryPool::FindRun(bitmap, 4), 66u);
    EXPECT_EQ(vk::MemoryPool::FindRun({~uint64_t(0)}, 1), std::nullopt);
    EXPECT_EQ(vk::MemoryPool::FindRun({}, 1), std::nullopt);
}

// Of the 64-byte arena, 40 bytes come from the arena; a request for exactly the 24 left is served
// from the heap and handed to the caller to delete, while 23 still fits at offset 40, and Reset
// starts again at the arena's beginning.
TEST(FrameArena, ARequestOfExactlyTheRemainingCapacityGoesToTheHeap) {
    vk::FrameArena arena;
    arena.Init(64);
    bool owned = true;
    uint8_t* first = arena.Allocate(40, owned);
    EXPECT_FALSE(owned);
    uint8_t* heap = arena.Allocate(24, owned);
    EXPECT_TRUE(owned);
    delete[] heap;
    EXPECT_EQ(arena.Allocate(23, owned), first + 40);
    EXPECT_FALSE(owned);
    arena.Reset();
    EXPECT_EQ(arena.Allocate(8, owned), first);
}

// 150 bytes written at offset 1000 through a 64-byte area fill and flush it twice, to destinations
// 1000 and 1064, and leave 150 − 128 = 22 bytes staged for 1128; the flush callback must Reset the
// area for staging to go on.
TEST(StagingArea, LargeWritesSplitIntoFullArraysWithAFlushEach) {
    vk::StagingArea area;
    area.Init(64);
    std::vector<uint8_t> bytes(150);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    std::vector<std::vector<vk::StagingCopy>> flushed;
    auto flush = [&] {
        flushed.push_back(area.copies);
        if (flushed.size() <= 2) {
            // Only the two full flushes are compared, each against its own 64-byte slice of the
            // source.
            EXPECT_EQ(0, std::memcmp(area.Data(), bytes.data() + flushed.size() * 64 - 64, 64));
        }
        area.Reset();
    };
    auto* target = reinterpret_cast<vk::BufferResource*>(0x10);
    area.Stage(target, 1000, bytes.data(), bytes.size(), flush);
    ASSERT_EQ(flushed.size(), 2u);
    EXPECT_EQ(flushed[1][0].destinationOffset, 1064u);
    ASSERT_EQ(area.copies.size(), 1u);
    EXPECT_EQ(area.copies[0].destinationOffset, 1128u);
    EXPECT_EQ(area.copies[0].size, 22u);
    EXPECT_EQ(area.used, 22u);

    // A write that ends exactly at the end of the array flushes at once.
    area.Stage(target, 0, bytes.data(), 42, flush);
    // The 22 bytes already staged plus 42 fill all 64, so the third flush happens within this call
    // and nothing stays used.
    EXPECT_EQ(flushed.size(), 3u);
    EXPECT_EQ(area.used, 0u);
    // A write that fits leaves one record, which a later release can skip.
    area.Stage(target, 8, bytes.data(), 4, flush);
    area.SkipCopiesTo(target);
    // SkipCopiesTo marked the one staged copy for target by setting its skip field to 1.
    EXPECT_EQ(area.copies[0].skip, 1);
}

}  // namespace
