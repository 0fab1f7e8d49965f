#pragma once
// Descriptor sets come from a growing list of identical pools. Sets are never freed one by one:
// each pool counts its live sets and is reset whole once the count is back at zero. Writes are
// queued and reach the driver in one vkUpdateDescriptorSets per frame, before that frame's pool
// resets. Main thread only.
#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gpu/memory/Buffer.h"

namespace vk {

/// One pool of the list and the number of sets allocated from it and not yet released.
struct DescriptorPoolEntry {
    VkDescriptorPool pool = VK_NULL_HANDLE;
    int32_t liveSets = 0;
};

/// The heap record behind an orv::DescriptorSetHandle.
struct DescriptorSetRecord {
    VkDescriptorSet set = VK_NULL_HANDLE;
    int32_t poolIndex = -1;  ///< index in vk::descriptorPools; -1 = none
};

/// Sets per pool and descriptors of each type per pool.
constexpr uint32_t kDescriptorPoolMaxSets = 256;
constexpr uint32_t kDescriptorPoolTypeCount = 1024;

/// The calls the pools make on the device. The Vulkan one is the default; tests count and fail
/// allocations with their own.
class DescriptorDevice {
public:
    virtual ~DescriptorDevice() = default;
    virtual VkResult CreatePool(const VkDescriptorPoolCreateInfo& info, VkDescriptorPool& out) = 0;
    virtual VkResult AllocateSet(VkDescriptorPool pool, VkDescriptorSetLayout layout, VkDescriptorSet& out) = 0;
    virtual VkResult ResetPool(VkDescriptorPool pool) = 0;
    virtual void UpdateSets(const std::vector<VkWriteDescriptorSet>& writes) = 0;
    virtual void DestroyPool(VkDescriptorPool pool) = 0;
};

/// The device the pools use; null = the Vulkan device (vk::device).
extern DescriptorDevice* descriptorDevice;

extern std::vector<DescriptorPoolEntry> descriptorPools;  ///< every pool, in creation order
extern std::vector<int32_t> poolsToReset;                ///< pools whose count reached 0 since the flush
extern std::vector<VkWriteDescriptorSet> pendingWrites;  ///< queued writes, in request order
extern std::vector<VkDescriptorBufferInfo> pendingBufferInfos;
extern std::vector<VkDescriptorImageInfo> pendingImageInfos;
extern std::vector<bool> pendingWriteIsBuffer;  ///< per queued write: buffer info (true) or image info
/// Sets released since the last flush: their queued writes are dropped (their layout may be
/// gone, and nothing may bind them any more).
extern std::vector<VkDescriptorSet> releasedSets;

}  // namespace vk

namespace orv {

/// Owner's view of one allocated descriptor set. Copies share the record; the destructor frees
/// nothing: a set goes back only through vk::FreeDescriptorSet.
class DescriptorSetHandle {
public:
    DescriptorSetHandle() = default;
    DescriptorSetHandle(const DescriptorSetHandle&) = default;
    DescriptorSetHandle& operator=(const DescriptorSetHandle&) = default;
    /// Hands the record over; `other` becomes empty without freeing.
    DescriptorSetHandle(DescriptorSetHandle&& other) noexcept : record(other.record) { other.record = nullptr; }
    DescriptorSetHandle& operator=(DescriptorSetHandle&& other) noexcept {
        record = other.record;
        other.record = nullptr;
        return *this;
    }
    /// Forgets the record without freeing it.
    DescriptorSetHandle& operator=(std::nullptr_t) {
        record = nullptr;
        return *this;
    }

    /// The set, null for an empty handle.
    VkDescriptorSet Get() const { return record ? record->set : VK_NULL_HANDLE; }
    /// The validity test: an empty handle equals null.
    bool operator==(VkDescriptorSet set) const { return Get() == set; }
    bool IsEmpty() const { return record == nullptr; }

    vk::DescriptorSetRecord* record = nullptr;
};

}  // namespace orv

namespace vk {

/// Appends one pool: the first window's bring-up makes the first, an allocation that finds every
/// pool full the others. Failure: "Failed to create descriptor pool", false; the entry stays with
/// a null pool and is skipped by allocations.
bool CreateDescriptorPool();
/// A new record in `out` with a set of `layout` from the first pool with room (a new pool when
/// none has). `out` is expected empty; a record it held is not freed.
void AllocateDescriptorSet(orv::DescriptorSetHandle& out, VkDescriptorSetLayout layout);
/// The allocation itself; `poolIndex` receives the serving pool. Errors other than pool
/// exhaustion or fragmentation are fatal ("Failed to allocate VkDescriptorSet").
VkDescriptorSet DescriptorPoolAllocate(VkDescriptorSetLayout layout, int32_t& poolIndex);
/// Returns the set to its pool's count and empties the handle; nothing for an empty handle or a
/// record without set or pool.
void FreeDescriptorSet(orv::DescriptorSetHandle& handle);
/// Decrements the record's pool count (queueing the pool's reset at 0, a popup when negative),
/// then clears the record.
void DescriptorPoolRelease(DescriptorSetRecord& record);

/// How a buffer is bound: the descriptor type of its binding.
enum class BufferBinding : uint8_t {
    Uniform = 0,         ///< UNIFORM_BUFFER
    UniformDynamic = 1,  ///< UNIFORM_BUFFER_DYNAMIC: one block of a larger buffer per draw
    Storage = 2,         ///< STORAGE_BUFFER
};
VkDescriptorType DescriptorTypeOf(BufferBinding kind);

/// The range of a buffer descriptor: a dynamic uniform buffer shows one block (`blockStride`
/// bytes, capped at the limit); otherwise the whole buffer up to the device's range limit of
/// the binding's kind.
VkDeviceSize BufferDescriptorRange(BufferBinding kind, VkDeviceSize bufferSize, uint32_t blockStride,
                                   const VkPhysicalDeviceLimits& limits);

/// Queues a write of `buffer` (its `size` bytes from offset 0, see BufferDescriptorRange) at
/// `binding`, array element 0 of the handle's set.
void WriteBufferDescriptor(const orv::DescriptorSetHandle& handle, uint32_t binding, VkBuffer buffer,
                           VkDeviceSize size, BufferBinding kind, uint32_t blockStride = 0);
/// Queues a write of the whole of `buffer` at `binding` as a uniform buffer, or a dynamic
/// uniform buffer when `dynamic` is set.
void WriteBufferDescriptor(const orv::DescriptorSetHandle& handle, uint32_t binding, Buffer& buffer, bool dynamic);
/// Queues a combined-image-sampler write at `binding`, array element 0 of the handle's set.
void WriteImageDescriptor(const orv::DescriptorSetHandle& handle, uint32_t binding, VkSampler sampler,
                          VkImageView view, VkImageLayout layout);
/// Queues a copy of `write` and of its one info. More than one descriptor is fatal.
void QueueDescriptorWrite(const VkWriteDescriptorSet& write);
/// Makes room for `count` queued writes and as many buffer and image infos, so the frame's
/// writes do not reallocate the queues (start-up).
void ReserveDescriptorWrites(size_t count);
/// Applies every queued write in one call (except writes to sets released since), then resets
/// the pools whose count is still 0, and empties the queues. Once per frame and at shutdown.
void FlushDescriptorWrites();
/// Destroys every pool and forgets the lists (shutdown).
void DestroyDescriptorPools();

}  // namespace vk
