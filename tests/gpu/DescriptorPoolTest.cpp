// Descriptor pools and the write batch over a counting fake device: pool growth at the 257th
// set, release and reset, the one-call flush with its info pointers, and descriptor ranges.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/EngineState.h"
#include "gpu/DescriptorPool.h"

namespace {

/// Pools that hold `capacity` sets each (like the real ones) and remember every call.
class FakeDescriptorDevice final : public vk::DescriptorDevice {
public:
    // Per-pool bookkeeping. Capacity comes from maxSets, allocated counts live sets, and resets
    // counts ResetPool calls.
    struct Pool {
        uint32_t capacity = 0;
        uint32_t allocated = 0;
        uint32_t resets = 0;
    };

    // With failCreate set, this returns the error and records nothing. Otherwise the pool gets the
    // 1-based index of its record as its handle, so the first pool is 1 and never VK_NULL_HANDLE.
    VkResult CreatePool(const VkDescriptorPoolCreateInfo& info, VkDescriptorPool& out) override {
        if (failCreate) return VK_ERROR_OUT_OF_HOST_MEMORY;
        for (uint32_t i = 0; i < info.poolSizeCount; ++i) poolTypes.push_back(info.pPoolSizes[i].type);
        pools.push_back({info.maxSets, 0, 0});
        // Index() subtracts 1 to find the record again.
        out = reinterpret_cast<VkDescriptorPool>(pools.size());  // 1-based, never null
        return VK_SUCCESS;
    }
    // A preset allocateError wins over everything else. A full pool answers
    // VK_ERROR_OUT_OF_POOL_MEMORY, which is the case that makes the code under test open or try
    // another pool.
    VkResult AllocateSet(VkDescriptorPool pool, VkDescriptorSetLayout, VkDescriptorSet& out) override {
        if (allocateError != VK_SUCCESS) return allocateError;
        Pool& p = pools[Index(pool)];
        if (p.allocated == p.capacity) return VK_ERROR_OUT_OF_POOL_MEMORY;
        ++p.allocated;
        // Set handles count up from 1, so every set is non-null and distinct.
        out = reinterpret_cast<VkDescriptorSet>(++setCounter);
        return VK_SUCCESS;
    }
    // Resetting empties the pool. "reset" is also logged in `events`, so its order against
    // "update" can be checked.
    VkResult ResetPool(VkDescriptorPool pool) override {
        Pool& p = pools[Index(pool)];
        p.allocated = 0;
        ++p.resets;
        events.push_back("reset");
        return VK_SUCCESS;
    }
    // Records each batch as one entry, so the number of UpdateSets calls equals updates.size().
    void UpdateSets(const std::vector<VkWriteDescriptorSet>& writes) override {
        updates.push_back(writes);
        // The info pointers are only valid during the call: keep what they point at.
        for (const VkWriteDescriptorSet& write : writes) {
            if (write.pBufferInfo) bufferSeen.push_back(*write.pBufferInfo);
            if (write.pImageInfo) imageSeen.push_back(*write.pImageInfo);
        }
        events.push_back("update");
    }
    void DestroyPool(VkDescriptorPool) override { ++destroyed; }

    // Undoes the 1-based handle from CreatePool. For example, handle 1 maps to record 0.
    static size_t Index(VkDescriptorPool pool) { return reinterpret_cast<size_t>(pool) - 1; }

    std::vector<Pool> pools;
    std::vector<VkDescriptorType> poolTypes;
    std::vector<std::vector<VkWriteDescriptorSet>> updates;
    std::vector<VkDescriptorBufferInfo> bufferSeen;
    std::vector<VkDescriptorImageInfo> imageSeen;
    // Log of "update" and "reset" in call order.
    std::vector<std::string> events;
    VkResult allocateError = VK_SUCCESS;
    bool failCreate = false;
    // Last set handle given out.
    uintptr_t setCounter = 0;
    int destroyed = 0;
};

// Points the global descriptor device at the fake before the first pool is created, so every pool
// in a test comes from the fake.
class DescriptorPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        vk::descriptorDevice = &fake;
        ASSERT_TRUE(vk::CreateDescriptorPool());
    }
    // The pending writes, infos and released sets are globals. They are cleared so no test sees
    // another's leftovers, and the device pointer is dropped because `fake` dies with the fixture.
    void TearDown() override {
        vk::DestroyDescriptorPools();
        vk::pendingWrites.clear();
        vk::pendingBufferInfos.clear();
        vk::pendingImageInfos.clear();
        vk::pendingWriteIsBuffer.clear();
        vk::releasedSets.clear();
        vk::descriptorDevice = nullptr;
    }

    // The null layout is enough because the fake ignores layouts.
    std::vector<orv::DescriptorSetHandle> Allocate(int count) {
        std::vector<orv::DescriptorSetHandle> handles(count);
        for (auto& handle : handles) vk::AllocateDescriptorSet(handle, VK_NULL_HANDLE);
        return handles;
    }

    FakeDescriptorDevice fake;
};

// The pool sizes list the types in this order: uniform, dynamic uniform, combined image sampler,
// storage.
TEST_F(DescriptorPoolTest, PoolsHold256SetsOfEveryReflectedDescriptorType) {
    EXPECT_EQ(fake.pools.at(0).capacity, 256u);
    EXPECT_EQ(fake.poolTypes, (std::vector<VkDescriptorType>{
                                  VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC,
                                  VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER}));
}

// The first 256 sets fill pool 0 (capacity 256). The 257th gets out-of-pool-memory and is placed
// in a new pool 1.
TEST_F(DescriptorPoolTest, The257thSetOpensASecondPool) {
    auto handles = Allocate(257);
    ASSERT_EQ(vk::descriptorPools.size(), 2u);
    EXPECT_EQ(vk::descriptorPools[0].liveSets, 256);
    EXPECT_EQ(vk::descriptorPools[1].liveSets, 1);
    EXPECT_EQ(handles[255].record->poolIndex, 0);
    EXPECT_EQ(handles[256].record->poolIndex, 1);
    EXPECT_FALSE(handles[256] == VK_NULL_HANDLE);
    for (auto& handle : handles) vk::FreeDescriptorSet(handle);
}

// Freeing all 256 sets takes pool 0 to zero live sets. It is queued for reset, but the reset waits
// for the flush.
TEST_F(DescriptorPoolTest, ReleasedSetsReturnAndAnEmptyPoolIsResetAtTheFlushThenServesAgain) {
    auto handles = Allocate(256);
    for (auto& handle : handles) vk::FreeDescriptorSet(handle);
    EXPECT_TRUE(handles[0].IsEmpty());
    EXPECT_EQ(vk::descriptorPools[0].liveSets, 0);
    EXPECT_EQ(vk::poolsToReset, std::vector<int32_t>{0});
    EXPECT_EQ(fake.pools[0].resets, 0u);  // not before the flush

    vk::FlushDescriptorWrites();
    EXPECT_EQ(fake.pools[0].resets, 1u);
    EXPECT_TRUE(vk::poolsToReset.empty());
    // The reset pool takes the next set, so no second pool is made.
    auto again = Allocate(1);
    EXPECT_EQ(again[0].record->poolIndex, 0);
    EXPECT_EQ(vk::descriptorPools.size(), 1u);
    vk::FreeDescriptorSet(again[0]);
}

// Pool 0 goes from 1 to 0 to 1 live sets before the flush. Because it holds a set again at the
// flush, it is not reset.
TEST_F(DescriptorPoolTest, APoolReusedWithinTheFrameIsNotReset) {
    auto first = Allocate(1);
    vk::FreeDescriptorSet(first[0]);
    auto second = Allocate(1);  // 1 -> 0 -> 1 in one frame
    vk::FlushDescriptorWrites();
    EXPECT_EQ(fake.pools[0].resets, 0u);
    vk::FreeDescriptorSet(second[0]);
}

// Neither an empty handle nor a record with a null set and pool -1 changes any pool count. The
// handle keeps its record pointer.
TEST_F(DescriptorPoolTest, FreeingAnEmptyOrReleasedHandleDoesNothing) {
    orv::DescriptorSetHandle empty;
    vk::FreeDescriptorSet(empty);
    vk::DescriptorSetRecord released;  // null set, pool -1
    orv::DescriptorSetHandle handle;
    handle.record = &released;
    vk::FreeDescriptorSet(handle);
    EXPECT_EQ(handle.record, &released);
    EXPECT_EQ(vk::descriptorPools[0].liveSets, 0);
}

// A move transfers the set without freeing it, so only the moved-to handle's free lowers the
// count.
TEST_F(DescriptorPoolTest, MovingAHandleLeavesTheSourceEmptyWithoutFreeing) {
    auto handles = Allocate(1);
    orv::DescriptorSetHandle moved = std::move(handles[0]);
    EXPECT_TRUE(handles[0].IsEmpty());
    EXPECT_EQ(vk::descriptorPools[0].liveSets, 1);
    vk::FreeDescriptorSet(moved);
    EXPECT_EQ(vk::descriptorPools[0].liveSets, 0);
}

// Only exhaustion leads to another pool. Any other allocation error throws runtime_error.
TEST_F(DescriptorPoolTest, AllocationErrorsOtherThanExhaustionAreFatal) {
    fake.allocateError = VK_ERROR_OUT_OF_DEVICE_MEMORY;
    orv::DescriptorSetHandle handle;
    EXPECT_THROW(vk::AllocateDescriptorSet(handle, VK_NULL_HANDLE), std::runtime_error);
    // The handle still holds a record after the throw, and the test deletes it.
    delete handle.record;
}

// A failed creation still appends a slot whose pool is VK_NULL_HANDLE, and CreateDescriptorPool
// returns false.
TEST_F(DescriptorPoolTest, APoolThatCannotBeCreatedIsSkippedAndTheNextAllocationTriesAgain) {
    fake.failCreate = true;
    EXPECT_FALSE(vk::CreateDescriptorPool());
    ASSERT_EQ(vk::descriptorPools.size(), 2u);
    EXPECT_EQ(vk::descriptorPools[1].pool, VK_NULL_HANDLE);
    fake.failCreate = false;
    auto handles = Allocate(257);  // fills pool 0, skips the null pool, opens pool 2
    EXPECT_EQ(handles[256].record->poolIndex, 2);
    for (auto& handle : handles) vk::FreeDescriptorSet(handle);
}

// Three writes are queued across two sets: buffer, image, then buffer.
TEST_F(DescriptorPoolTest, WritesReachTheDeviceInOneCallInRequestOrderBeforeThePoolResets) {
    auto handles = Allocate(2);
    // Handles made from small integers are enough, since the fake only copies them and never uses
    // them.
    const VkBuffer bufferA = reinterpret_cast<VkBuffer>(uintptr_t(0xA));
    const VkBuffer bufferB = reinterpret_cast<VkBuffer>(uintptr_t(0xB));
    const VkImageView view = reinterpret_cast<VkImageView>(uintptr_t(0xC));
    vk::WriteBufferDescriptor(handles[0], 3, bufferA, 64, vk::BufferBinding::Uniform);
    vk::WriteImageDescriptor(handles[1], 1, VK_NULL_HANDLE, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    // The storage write is 1 << 20 = 1048576 bytes.
    vk::WriteBufferDescriptor(handles[1], 0, bufferB, 1 << 20, vk::BufferBinding::Storage);
    vk::FlushDescriptorWrites();

    ASSERT_EQ(fake.updates.size(), 1u);
    const auto& writes = fake.updates[0];
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].dstBinding, 3u);
    EXPECT_EQ(writes[0].descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    EXPECT_EQ(writes[1].descriptorType, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
    EXPECT_EQ(writes[2].descriptorType, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
    ASSERT_EQ(fake.bufferSeen.size(), 2u);  // writes 1 and 3 point at buffer infos 1 and 2
    EXPECT_EQ(fake.bufferSeen[0].buffer, bufferA);
    EXPECT_EQ(fake.bufferSeen[1].buffer, bufferB);
    ASSERT_EQ(fake.imageSeen.size(), 1u);
    EXPECT_EQ(fake.imageSeen[0].imageView, view);
    // After the flush, the pending writes and buffer infos are empty again.
    EXPECT_TRUE(vk::pendingWrites.empty());
    EXPECT_TRUE(vk::pendingBufferInfos.empty());

    vk::FreeDescriptorSet(handles[0]);
    vk::FreeDescriptorSet(handles[1]);
    vk::FlushDescriptorWrites();  // an empty batch is still one call, and resets come after it
    EXPECT_EQ(fake.updates.size(), 2u);
    EXPECT_TRUE(fake.updates[1].empty());
    EXPECT_EQ(fake.events, (std::vector<std::string>{"update", "update", "reset"}));
}

// Handle 0 is freed after its write was queued but before the flush.
TEST_F(DescriptorPoolTest, WritesToSetsReleasedBeforeTheFlushAreDropped) {
    auto handles = Allocate(2);
    const VkDescriptorSet kept = handles[1].Get();
    vk::WriteBufferDescriptor(handles[0], 0, VK_NULL_HANDLE, 16, vk::BufferBinding::Uniform);
    vk::WriteBufferDescriptor(handles[1], 0, VK_NULL_HANDLE, 16, vk::BufferBinding::Uniform);
    vk::FreeDescriptorSet(handles[0]);  // e.g. its pipeline was destroyed with the layout
    vk::FlushDescriptorWrites();
    ASSERT_EQ(fake.updates.at(0).size(), 1u);
    EXPECT_EQ(fake.updates[0][0].dstSet, kept);
    // The list of sets released before the flush is emptied by the flush.
    EXPECT_TRUE(vk::releasedSets.empty());
    vk::FreeDescriptorSet(handles[1]);
}

// A write carrying two descriptors throws, and nothing is queued.
TEST_F(DescriptorPoolTest, AWriteOfTwoDescriptorsIsFatal) {
    VkDescriptorBufferInfo infos[2]{};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.descriptorCount = 2;
    write.pBufferInfo = infos;
    EXPECT_THROW(vk::QueueDescriptorWrite(write), std::runtime_error);
    EXPECT_TRUE(vk::pendingWrites.empty());
}

// With a 65536 uniform limit and a 2^27 = 134217728 storage limit: a dynamic uniform covers one
// stride, 144 bytes of a 4736-byte buffer. A plain uniform is capped at 65536 even on a
// 2000000-byte buffer. Storage keeps all 2000000 bytes. A 100-byte dynamic buffer under a 144
// stride gives 100.
TEST(BufferDescriptorRange, DynamicShowsOneBlockOthersTheBufferUpToTheLimit) {
    VkPhysicalDeviceLimits limits{};
    limits.maxUniformBufferRange = 65536;
    limits.maxStorageBufferRange = 1u << 27;
    struct Case {
        vk::BufferBinding kind;
        VkDeviceSize bufferSize;
        uint32_t stride;
        VkDeviceSize range;
    };
    const Case cases[] = {
        {vk::BufferBinding::UniformDynamic, 4736, 144, 144},   // the camera buffer: one block
        {vk::BufferBinding::Uniform, 64, 0, 64},               // a transform
        {vk::BufferBinding::Uniform, 2000000, 0, 65536},       // the zero buffer, capped
        {vk::BufferBinding::Storage, 2000000, 0, 2000000},     // storage has its own limit
        {vk::BufferBinding::UniformDynamic, 100, 144, 100},    // never past the buffer
    };
    // Each failing case prints its kind and buffer size.
    for (const Case& c : cases)
        EXPECT_EQ(vk::BufferDescriptorRange(c.kind, c.bufferSize, c.stride, limits), c.range)
            << "kind " << int(c.kind) << " size " << c.bufferSize;
}

}  // namespace
