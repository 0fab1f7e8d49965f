/*
 * MemoryPool carves one VkDeviceMemory into equal blocks and tracks them in a bitmap. Callers must
 * pair FindFreeRun, which only finds a run, with MarkUsed to claim it. MarkFree gives blocks back
 * and releases the memory once the pool is empty, and the next FindFreeRun acquires memory again.
 * Device calls and statistics go through the owning PoolAllocator.
 */
#include "gpu/memory/MemoryPool.h"

#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/memory/PoolAllocator.h"

namespace vk {

namespace {
constexpr VkMemoryPropertyFlags kHostCoherent =
    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr uint64_t kFullWord = ~uint64_t(0);

// Block 70 lands in word 1 at bit 63 − 6 = 57.
uint64_t BlockBit(uint32_t block) { return uint64_t(1) << (63 - block % 64); }
}  // namespace

// wordCount rounds the block count down to whole words. For example, 100 blocks give one word, so
// only 64 are usable, and a block size of 0 gives no words at all.
MemoryPool::MemoryPool(PoolAllocator& owner, uint32_t size, uint32_t blockSize, uint16_t index, uint8_t type,
                       const VkMemoryRequirements& requirements)
    : index(index), size(size), blockSize(blockSize), wordCount(blockSize ? size / blockSize / 64 : 0), type(type),
      requirements(requirements), owner(&owner) {
    Init();
}

void MemoryPool::Init() {
    bitmap.assign(wordCount, 0);
    MemoryDevice& device = owner->Device();
    // Image pools have no buffer. Their memory comes straight from the allocate info, which is
    // kept so AcquireMemory can allocate the same size and type again.
    if (type == Graphics::BufferType_Image) {
        requirements.size = size;
        allocateInfo = {VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        allocateInfo.allocationSize = size;
        allocateInfo.memoryTypeIndex =
            owner->FindMemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        if (!device.Allocate(size, allocateInfo.memoryTypeIndex, memory)) FatalError("Failed to allocate memory!");
        memoryHeld = true;
        return;
    }
    const BufferTypeInfo* info = GetBufferTypeInfo(type);
    buffer = device.CreateBuffer(size, info->poolUsage);
    if (!buffer) {
        // Without its buffer the pool cannot learn its memory needs: it stays empty for good.
        LogError("couldn't make a pool");
        return;
    }
    // Buffer pools size their memory from the pool buffer's requirements and bind it at offset 0.
    owner->AllocateBufferMemory(buffer, memory, info->properties);
    device.BindBuffer(buffer, memory, 0);
    memoryHeld = true;
}

std::optional<uint32_t> MemoryPool::FindRun(const std::vector<uint64_t>& bitmap, uint32_t needed) {
    uint32_t run = 0;  // 32 bits: an image may need more than 65,535 blocks
    uint32_t start = 0;
    for (uint32_t word = 0; word < bitmap.size(); ++word) {
        const uint64_t bits = bitmap[word];
        // A full word breaks any run in progress, so the count restarts after it.
        if (bits == kFullWord) {
            run = 0;
            continue;
        }
        // The loop stops once the run is long enough, so start keeps the run's first block. For
        // example, with needed 3, free blocks 62 and 63 at the end of word 0 plus a free first bit
        // in word 1 give start 62.
        for (uint32_t bit = 0; bit < 64 && run < needed; ++bit) {
            if (bits & (uint64_t(1) << (63 - bit))) {
                run = 0;
                continue;
            }
            if (run == 0) start = word * 64 + bit;
            ++run;
        }
        if (run >= needed) return start;
    }
    return std::nullopt;
}

MemoryAllocation MemoryPool::FindFreeRun(uint32_t requestSize) {
    // Reacquiring here lets a pool that was emptied and released serve again.
    if (!memoryHeld) AcquireMemory();
    if (!memoryHeld || wordCount == 0) return MemoryAllocation::None(type);
    // The byte count is rounded up to whole blocks, with at least one block. For example, 5000
    // bytes in 2048-byte blocks need 3 blocks, and 0 bytes still takes 1.
    const uint32_t needed = std::max<uint32_t>(1, (uint64_t(requestSize) + blockSize - 1) / blockSize);
    const std::optional<uint32_t> first = FindRun(bitmap, needed);
    if (!first) return MemoryAllocation::None(type);
    MemoryAllocation allocation;
    allocation.poolIndex = index;
    // listIndex is always 0 here. AllocateImage overwrites it for image allocations.
    allocation.listIndex = 0;
    allocation.firstBlock = *first;
    allocation.blockCount = needed;
    allocation.type = type;
    return allocation;
}

// Nothing is checked here: callers pass the run FindFreeRun just returned for this pool.
void MemoryPool::MarkUsed(uint32_t first, uint32_t count) {
    for (uint32_t b = first; b < first + count; ++b) bitmap[b / 64] |= BlockBit(b);
    usedBlocks += count;
    owner->Statistics().inUseBytes += uint64_t(count) * blockSize;
}

void MemoryPool::MarkFree(uint32_t first, uint32_t count) {
    for (uint32_t b = first; b < first + count; ++b) bitmap[b / 64] &= ~BlockBit(b);
    usedBlocks -= count;
    owner->Statistics().inUseBytes -= uint64_t(count) * blockSize;
    // The bitmap survives the release, so block indices stay valid for the next acquire.
    if (usedBlocks == 0) ReleaseMemory();
}

void MemoryPool::AcquireMemory() {
    if (type == Graphics::BufferType_Image) {
        if (!owner->Device().Allocate(allocateInfo.allocationSize, allocateInfo.memoryTypeIndex, memory))
            FatalError("Failed to allocate memory!");
    } else {
        if (!buffer) return;
        owner->AllocateBufferMemory(buffer, memory, kHostCoherent);
    }
    memoryHeld = true;
}

void MemoryPool::ReleaseMemory() {
    // Memory is freed only when held, so a second release or a pool that never got memory frees
    // nothing.
    if (memoryHeld) owner->Device().Free(memory);
    memory = VK_NULL_HANDLE;
    memoryHeld = false;
}

void MemoryPool::Destroy() {
    ReleaseMemory();
    if (buffer) owner->Device().DestroyBuffer(buffer);
    buffer = VK_NULL_HANDLE;
    bitmap.clear();
}

}  // namespace vk
