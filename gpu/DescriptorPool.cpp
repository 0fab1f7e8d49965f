/*
 * Allocation walks the pools in order and appends a new pool only when every existing one refuses.
 * Release only decrements a pool's live count and remembers the set. FlushDescriptorWrites later
 * applies the queued writes, drops those aimed at released sets, and resets pools whose count
 * stayed at zero. Every device call goes through Device(), so a DescriptorDevice installed in
 * descriptorDevice sees the same sequence of calls.
 */
#include "gpu/DescriptorPool.h"

#include <algorithm>
#include <string>

#include "core/ErrorPopup.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/VulkanDevice.h"

namespace vk {

namespace {

class VulkanDescriptorDevice final : public DescriptorDevice {
public:
    VkResult CreatePool(const VkDescriptorPoolCreateInfo& info, VkDescriptorPool& out) override {
        return vkCreateDescriptorPool(device, &info, nullptr, &out);
    }
    VkResult AllocateSet(VkDescriptorPool pool, VkDescriptorSetLayout layout, VkDescriptorSet& out) override {
        VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        info.descriptorPool = pool;
        info.descriptorSetCount = 1;
        info.pSetLayouts = &layout;
        return vkAllocateDescriptorSets(device, &info, &out);
    }
    VkResult ResetPool(VkDescriptorPool pool) override { return vkResetDescriptorPool(device, pool, 0); }
    void UpdateSets(const std::vector<VkWriteDescriptorSet>& writes) override {
        vkUpdateDescriptorSets(device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
    }
    void DestroyPool(VkDescriptorPool pool) override { vkDestroyDescriptorPool(device, pool, nullptr); }
};

DescriptorDevice& Device() {
    static VulkanDescriptorDevice vulkan;
    // The pointer is checked on every call rather than cached, so setting or clearing
    // descriptorDevice redirects the very next pool call.
    return descriptorDevice ? *descriptorDevice : vulkan;
}

/// Allocation from one pool: the set, or null when the pool is full or fragmented.
VkDescriptorSet TryAllocate(int32_t index, VkDescriptorSetLayout layout) {
    VkDescriptorSet set = VK_NULL_HANDLE;
    const VkResult result = Device().AllocateSet(descriptorPools[index].pool, layout, set);
    if (result == VK_SUCCESS) {
        ++descriptorPools[index].liveSets;
        return set;
    }
    // Exhaustion and fragmentation are expected ends of one pool, and the caller then tries the
    // next pool or a new one. Any other result goes to FatalError.
    if (result == VK_ERROR_FRAGMENTED_POOL || result == VK_ERROR_OUT_OF_POOL_MEMORY) return VK_NULL_HANDLE;
    FatalError("Failed to allocate VkDescriptorSet");
}

}  // namespace

DescriptorDevice* descriptorDevice = nullptr;
std::vector<DescriptorPoolEntry> descriptorPools;
std::vector<int32_t> poolsToReset;
std::vector<VkWriteDescriptorSet> pendingWrites;
std::vector<VkDescriptorBufferInfo> pendingBufferInfos;
std::vector<VkDescriptorImageInfo> pendingImageInfos;
std::vector<bool> pendingWriteIsBuffer;
std::vector<VkDescriptorSet> releasedSets;

bool CreateDescriptorPool() {
    // Every type a reflected shader can declare, storage blocks included.
    static const VkDescriptorPoolSize sizes[] = {
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kDescriptorPoolTypeCount},
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, kDescriptorPoolTypeCount},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kDescriptorPoolTypeCount},
        {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kDescriptorPoolTypeCount},
    };
    VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    // Each pool holds at most 256 sets and 1024 descriptors of each of the four types. A pool can
    // therefore refuse before reaching 256 sets when one type runs out.
    info.maxSets = kDescriptorPoolMaxSets;
    info.poolSizeCount = static_cast<uint32_t>(std::size(sizes));
    info.pPoolSizes = sizes;
    // The entry is appended before creation so its index is final. On failure it stays with a null
    // pool, which keeps later indices and every recorded poolIndex unchanged.
    descriptorPools.push_back({});
    if (Device().CreatePool(info, descriptorPools.back().pool) != VK_SUCCESS) {
        descriptorPools.back().pool = VK_NULL_HANDLE;
        LogError("Failed to create descriptor pool");
        return false;
    }
    return true;
}

void AllocateDescriptorSet(orv::DescriptorSetHandle& out, VkDescriptorSetLayout layout) {
    // A fresh heap record is made on every call; the handle only points at it, and
    // FreeDescriptorSet deletes it.
    out.record = new DescriptorSetRecord();
    out.record->set = DescriptorPoolAllocate(layout, out.record->poolIndex);
}

VkDescriptorSet DescriptorPoolAllocate(VkDescriptorSetLayout layout, int32_t& poolIndex) {
    for (size_t i = 0; i < descriptorPools.size(); ++i) {
        // Null pools and pools already at 256 live sets are skipped without a device call. Other
        // pools may still refuse, for example when fragmented.
        if (descriptorPools[i].pool == VK_NULL_HANDLE ||
            descriptorPools[i].liveSets == static_cast<int32_t>(kDescriptorPoolMaxSets))
            continue;
        // poolIndex is written before the attempt, so after a refusal it names the refused pool
        // until a later pool overwrites it.
        poolIndex = static_cast<int32_t>(i);
        if (VkDescriptorSet set = TryAllocate(poolIndex, layout)) return set;
    }
    // Reached only when every existing pool refused or was skipped. If the new pool also refuses a
    // single set, the call is fatal.
    if (!CreateDescriptorPool()) FatalError("Failed to allocate VkDescriptorSet");
    poolIndex = static_cast<int32_t>(descriptorPools.size() - 1);
    if (VkDescriptorSet set = TryAllocate(poolIndex, layout)) return set;
    FatalError("Failed to allocate VkDescriptorSet");
}

void FreeDescriptorSet(orv::DescriptorSetHandle& handle) {
    DescriptorSetRecord* record = handle.record;
    // An empty handle, a record with a null set, or an already released record (poolIndex -1)
    // returns early, and the record is not deleted.
    if (!record || record->set == VK_NULL_HANDLE || record->poolIndex == -1) return;
    DescriptorPoolRelease(*record);
    delete record;
    handle.record = nullptr;
}

void DescriptorPoolRelease(DescriptorSetRecord& record) {
    // The count is decremented first and then tested. For example, a pool with 3 live sets reaches
    // exactly 0 on its third release and is queued for reset at the next flush. Below 0 there were
    // more releases than allocations, and only a popup follows.
    const int32_t live = --descriptorPools[record.poolIndex].liveSets;
    if (live == 0) poolsToReset.push_back(record.poolIndex);
    if (live < 0)
        orv::Debug::ErrorPopup("VkDescriptorPool allocation bookkeeping reports " + std::to_string(live) +
                                   " allocations.  This usually (or always?) means a double deletion occurred.  "
                                   "Application may experience visual corruption.",
                               "OrvEngine");
    // The set handle is remembered so the flush can drop writes still queued for it; the pool
    // itself is not touched now.
    releasedSets.push_back(record.set);
    // Clearing the record makes a second FreeDescriptorSet on it return early.
    record.poolIndex = -1;
    record.set = VK_NULL_HANDLE;
}

VkDescriptorType DescriptorTypeOf(BufferBinding kind) {
    switch (kind) {
        case BufferBinding::UniformDynamic: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
        case BufferBinding::Storage: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        case BufferBinding::Uniform: break;
    }
    // Uniform, and any value outside the enum, falls through to a plain uniform buffer.
    return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
}

VkDeviceSize BufferDescriptorRange(BufferBinding kind, VkDeviceSize bufferSize, uint32_t blockStride,
                                   const VkPhysicalDeviceLimits& limits) {
    // A range past the device's limit is invalid even when the buffer is larger; the shader
    // only ever reads the declared block, which the limit already bounds.
    VkDeviceSize limit = kind == BufferBinding::Storage ? limits.maxStorageBufferRange : limits.maxUniformBufferRange;
    if (limit == 0) limit = bufferSize;  // limits not read yet (no device): no cap
    // Example: a 65536-byte dynamic buffer with blockStride 256 and maxUniformBufferRange 65536
    // gives a range of 256. With blockStride 0 it falls through to min(65536, 65536), which is the
    // whole buffer.
    if (kind == BufferBinding::UniformDynamic && blockStride != 0)
        return std::min<VkDeviceSize>({blockStride, bufferSize, limit});
    return std::min(bufferSize, limit);
}

void WriteBufferDescriptor(const orv::DescriptorSetHandle& handle, uint32_t binding, VkBuffer buffer,
                           VkDeviceSize size, BufferBinding kind, uint32_t blockStride) {
    // The offset is always 0; a dynamic binding's per-draw block is selected later by the dynamic
    // offset given at bind time.
    VkDescriptorBufferInfo info{buffer, 0, BufferDescriptorRange(kind, size, blockStride, deviceProperties.limits)};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = handle.Get();
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = DescriptorTypeOf(kind);
    write.pBufferInfo = &info;
    QueueDescriptorWrite(write);
}

void WriteBufferDescriptor(const orv::DescriptorSetHandle& handle, uint32_t binding, Buffer& buffer, bool dynamic) {
    // The buffer's full Size() is passed with blockStride 0, so even a dynamic binding's range is
    // the whole buffer, capped at the device limit.
    WriteBufferDescriptor(handle, binding, buffer.Handle(), buffer.Size(),
                          dynamic ? BufferBinding::UniformDynamic : BufferBinding::Uniform);
}

void WriteImageDescriptor(const orv::DescriptorSetHandle& handle, uint32_t binding, VkSampler sampler,
                          VkImageView view, VkImageLayout layout) {
    VkDescriptorImageInfo info{sampler, view, layout};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = handle.Get();
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &info;
    QueueDescriptorWrite(write);
}

void QueueDescriptorWrite(const VkWriteDescriptorSet& write) {
    if (write.descriptorCount > 1)
        FatalError("VkWriteDescriptorSet: descriptorCount > 1 not supported.  All writes are batched anyway so not "
                   "really necessary.");
    pendingWrites.push_back(write);
    // The caller's info may die right after the call: keep a copy; the pointers are set at the
    // flush, when the vectors no longer move.
    const bool isBuffer = write.pBufferInfo != nullptr;
    if (isBuffer)
        pendingBufferInfos.push_back(*write.pBufferInfo);
    else
        pendingImageInfos.push_back(*write.pImageInfo);
    // The flag keeps the queues in step: each write takes the next buffer info or the next image
    // info in queue order. For example, writes B, I, B use buffer infos 0 and 1 and image info 0.
    pendingWriteIsBuffer.push_back(isBuffer);
    pendingWrites.back().pBufferInfo = nullptr;
    pendingWrites.back().pImageInfo = nullptr;
}

void ReserveDescriptorWrites(size_t count) {
    pendingWrites.reserve(count);
    pendingBufferInfos.reserve(count);
    pendingImageInfos.reserve(count);
    pendingWriteIsBuffer.reserve(count);
}

void FlushDescriptorWrites() {
    // A released set keeps its handle until its pool is reset (here, after the writes), so a
    // handle in the list cannot belong to a set allocated since.
    std::sort(releasedSets.begin(), releasedSets.end());
    size_t buffers = 0, images = 0, kept = 0;
    for (size_t i = 0; i < pendingWrites.size(); ++i) {
        // Info indices advance for every write, dropped ones included, so each later write still
        // finds its own info.
        VkWriteDescriptorSet write = pendingWrites[i];
        if (pendingWriteIsBuffer[i])
            write.pBufferInfo = &pendingBufferInfos[buffers++];
        else
            write.pImageInfo = &pendingImageInfos[images++];
        // Kept writes are compacted to the front in their original order, so the single UpdateSets
        // call sees only writes for live sets.
        if (!std::binary_search(releasedSets.begin(), releasedSets.end(), write.dstSet)) pendingWrites[kept++] = write;
    }
    pendingWrites.resize(kept);
    Device().UpdateSets(pendingWrites);
    for (int32_t index : poolsToReset) {
        // A pool in this list may have served a new set since reaching 0, so only a pool still at
        // 0 is reset. The reset comes after UpdateSets, so no applied write targets a set the
        // reset discards.
        if (descriptorPools[index].liveSets != 0) continue;
        if (Device().ResetPool(descriptorPools[index].pool) != VK_SUCCESS)
            LogError("Failed to reset VkDescriptorPool. Memory usage will be increased, and may result in a leak.");
    }
    // The list is emptied even when a reset failed, so a failed pool is retried only when its
    // count reaches 0 again.
    poolsToReset.clear();
    releasedSets.clear();
    pendingWriteIsBuffer.clear();
    pendingImageInfos.clear();
    pendingBufferInfos.clear();
    pendingWrites.clear();
}

void DestroyDescriptorPools() {
    for (const DescriptorPoolEntry& entry : descriptorPools)
        if (entry.pool != VK_NULL_HANDLE) Device().DestroyPool(entry.pool);
    descriptorPools.clear();
    poolsToReset.clear();
    releasedSets.clear();
}

}  // namespace vk
