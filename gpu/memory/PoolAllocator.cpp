/*
 * PoolAllocator keeps one list of MemoryPools per buffer type, plus image pool lists split by
 * alignment. Allocation is first-fit over a list's pools in order, and grows the list with a
 * larger pool when none fits. Buffer types need CreateFirstPools before AllocateBlocks; until then
 * their lists are empty and every request returns the none allocation. All device work goes
 * through the MemoryDevice and MemoryStatistics given at construction.
 */
#include "gpu/memory/PoolAllocator.h"

#include <algorithm>
#include <stdexcept>

#include "core/Fatal.h"
#include "core/Log.h"

namespace vk {

namespace {
constexpr uint32_t kMiB = 1024 * 1024;

// For example, 40000 rounded to 4096 gives 40960. A multiple of 0 or 1 returns the value
// unchanged.
uint64_t RoundUp(uint64_t value, uint64_t multiple) {
    return multiple <= 1 ? value : (value + multiple - 1) / multiple * multiple;
}
}  // namespace

// The pool size depends only on the first request. For example, 100,000 bytes lies between 0x8000
// and 0x80000, so it gets a 4 MiB pool.
uint32_t ImagePoolSize(uint32_t n) {
    if (n < 0x8000) return 1 * kMiB;
    if (n < 0x80000) return 4 * kMiB;
    if (n < 1 * kMiB) return 8 * kMiB;
    if (n < 8 * kMiB) return 32 * kMiB;
    return 64 * kMiB;
}

PoolAllocator::PoolAllocator(MemoryDevice& device, MemoryStatistics& statistics)
    : device(&device), statistics(&statistics) {}

PoolAllocator::~PoolAllocator() { Destroy(); }

void PoolAllocator::CreateFirstPools(uint64_t uniformAlignment, uint64_t storageAlignment) {
    // For example, a uniform alignment of 256 gives 256-byte blocks, so a 4 MiB uniform pool has
    // 16384 blocks and 256 bitmap words.
    const auto uniformBlock = static_cast<uint32_t>(std::max<uint64_t>(uniformAlignment, 128));
    const auto storageBlock = static_cast<uint32_t>(std::max<uint64_t>(storageAlignment, 262144));
    const struct {
        uint8_t type;
        uint32_t blockSize;
    } firsts[] = {
        {Graphics::BufferType_Vertex, 2048},
        {Graphics::BufferType_Index, 1024},
        {Graphics::BufferType_UniformHost, uniformBlock},
        {Graphics::BufferType_UniformDevice, uniformBlock},
        {Graphics::BufferType_Storage, storageBlock},
        {Graphics::BufferType_StorageCopySource, storageBlock},
        {Graphics::BufferType_UniformDeviceCopySource, uniformBlock},
        {Graphics::BufferType_UniformHostCopySource, uniformBlock},
    };
    // Each first pool sits at index 0 of its type's list, with the size taken from the type table.
    for (const auto& first : firsts)
        lists[first.type].emplace_back(*this, GetBufferTypeInfo(first.type)->firstPoolSize, first.blockSize, 0,
                                       first.type, VkMemoryRequirements{});
    // These three first pools start without memory; their first FindFreeRun acquires it.
    for (uint8_t type : {Graphics::BufferType_StorageCopySource, Graphics::BufferType_UniformDeviceCopySource,
                         Graphics::BufferType_UniformHostCopySource})
        lists[type][0].ReleaseMemory();
}

std::vector<MemoryPool>* PoolAllocator::ListFor(uint8_t type, uint32_t listIndex) {
    // Buffer types index lists directly, while image allocations pick their list by listIndex; an
    // out-of-range image list gives null.
    if (type != Graphics::BufferType_Image) return &lists[type];
    return listIndex < imageLists.size() ? &imageLists[listIndex] : nullptr;
}

MemoryPool& PoolAllocator::Grow(std::vector<MemoryPool>& list, uint32_t size, uint8_t type) {
    const MemoryPool& first = list.front();
    uint64_t poolSize = first.size;
    while (poolSize < size) poolSize *= 2;
    uint64_t blockSize = poolSize / kGrownPoolBlocks;
    // Every image in an image pool must start on a multiple of the list's alignment.
    if (type == Graphics::BufferType_Image) blockSize = RoundUp(blockSize, first.requirements.alignment);
    // The requirements are copied before emplace_back, because the emplace may reallocate the
    // vector and leave `first` dangling.
    const VkMemoryRequirements requirements = first.requirements;
    list.emplace_back(*this, static_cast<uint32_t>(poolSize), static_cast<uint32_t>(blockSize),
                      static_cast<uint16_t>(list.size()), type, requirements);
    return list.back();
}

MemoryAllocation PoolAllocator::AllocateBlocks(uint32_t size, uint8_t type, uint32_t listIndex) {
    if (type > Graphics::BufferType_UniformDeviceCopySource) {
        LogError("Attempted to allocate buffer of unsupported type.");
        throw std::runtime_error("Attempted to allocate buffer of unsupported type.");
    }
    std::vector<MemoryPool>* list = ListFor(type, listIndex);
    // A missing or empty list, such as before CreateFirstPools or after Destroy, returns the none
    // allocation instead of growing.
    if (!list || list->empty()) return MemoryAllocation::None(type);
    for (MemoryPool& pool : *list) {
        const MemoryAllocation found = pool.FindFreeRun(size);
        if (found.IsNone()) continue;
        pool.MarkUsed(found.firstBlock, found.blockCount);
        return found;
    }
    // Oversized requests are refused only after every existing pool has been tried.
    if (size > kMaxRequest) {
        LogError("Allocation WAY too big.");
        return MemoryAllocation::None(type);
    }
    MemoryPool& grown = Grow(*list, size, type);
    const MemoryAllocation found = grown.FindFreeRun(size);
    // The grown pool can still find no run, for example when it has no bitmap word, and then the
    // none allocation goes back to the caller.
    if (!found.IsNone()) grown.MarkUsed(found.firstBlock, found.blockCount);
    return found;
}

ImagePlacement PoolAllocator::AllocateImage(const VkMemoryRequirements& requirements) {
    uint32_t listIndex = 0;
    for (; listIndex < imageLists.size(); ++listIndex) {
        const MemoryPool& first = imageLists[listIndex].front();
        // A list is reused only for an equal alignment and a first pool strictly larger than the
        // image.
        if (first.requirements.alignment == requirements.alignment && first.size > requirements.size) break;
    }
    // The size is capped at kMaxRequest + 1 instead of being cast straight to 32 bits. This keeps
    // an oversized request above kMaxRequest, so AllocateBlocks rejects it rather than seeing a
    // truncated size.
    const auto size = static_cast<uint32_t>(std::min<uint64_t>(requirements.size, kMaxRequest + 1));
    if (listIndex == imageLists.size()) {
        if (requirements.size > kMaxRequest) {
            LogError("Allocation WAY too big.");
            return {};
        }
        imageLists.emplace_back();
        // Using the alignment as the block size puts every block start at a multiple of the
        // alignment from offset 0.
        imageLists.back().emplace_back(*this, ImagePoolSize(size), static_cast<uint32_t>(requirements.alignment), 0,
                                       Graphics::BufferType_Image, requirements);
    }
    ImagePlacement placement;
    placement.allocation = AllocateBlocks(size, Graphics::BufferType_Image, listIndex);
    if (placement.allocation.IsNone()) return placement;
    // FindFreeRun leaves listIndex at 0, so the real image list is stored here; PoolOf needs it
    // when the blocks are freed.
    placement.allocation.listIndex = static_cast<uint16_t>(listIndex);
    const MemoryPool& pool = imageLists[listIndex][placement.allocation.poolIndex];
    // The caller binds the image to this memory at this offset.
    placement.memory = pool.memory;
    placement.offset = pool.Offset(placement.allocation);
    return placement;
}

MemoryPool* PoolAllocator::PoolOf(const MemoryAllocation& allocation) {
    if (allocation.IsNone() || allocation.type > Graphics::BufferType_UniformDeviceCopySource) return nullptr;
    std::vector<MemoryPool>* list = ListFor(allocation.type, allocation.listIndex);
    // A none allocation, an unsupported type, a missing list or an out-of-range pool index all
    // give null, so FreeBlocks ignores them.
    if (!list || allocation.poolIndex >= list->size()) return nullptr;
    return &(*list)[allocation.poolIndex];
}

void PoolAllocator::FreeBlocks(const MemoryAllocation& allocation) {
    if (MemoryPool* pool = PoolOf(allocation)) pool->MarkFree(allocation.firstBlock, allocation.blockCount);
}

uint32_t PoolAllocator::FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) {
    const int32_t index = FindMemoryTypeIndex(device->MemoryProperties(), typeBits, properties);
    if (index < 0) {
        LogError("Failed to find suitable memory type");
        throw std::runtime_error("Failed to find suitable memory type");
    }
    return static_cast<uint32_t>(index);
}

void PoolAllocator::AllocateBufferMemory(VkBuffer buffer, VkDeviceMemory& memory, VkMemoryPropertyFlags properties) {
    const VkMemoryRequirements requirements = device->BufferRequirements(buffer);
    const uint32_t type = FindMemoryType(requirements.memoryTypeBits, properties);
    // A lookup with no matching type throws from FindMemoryType before any allocation is tried.
    if (!device->Allocate(requirements.size, type, memory)) FatalError("Failed to allocate buffer memory.");
}

void PoolAllocator::Destroy() {
    auto destroyList = [](std::vector<MemoryPool>& list) {
        for (MemoryPool& pool : list) pool.Destroy();
        // Lists are cleared after their pools are destroyed, so a second Destroy, such as the one
        // the destructor runs, finds nothing to free.
        list.clear();
    };
    destroyList(lists[Graphics::BufferType_Index]);
    for (auto& list : imageLists) destroyList(list);
    imageLists.clear();
    // Together with the index list above, this covers every buffer type apart from image memory.
    for (uint8_t type : {0, 2, 7, 3, 8, 5, 6}) destroyList(lists[type]);
}

}  // namespace vk
