#pragma once
// One large block of device memory cut into equal blocks, tracked by a bitmap.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "gpu/memory/MemoryAllocation.h"

namespace vk {

class PoolAllocator;

/// A pool of one buffer type. Block b is bit 63 − (b mod 64) of word b / 64 (the most
/// significant bit of a word is its first block); 1 = used. A pool with fewer than 64 blocks (or
/// a block size of 0) has no bitmap word and never serves a request.
class MemoryPool {
public:
    /// Fills the record and runs Init: bitmap, pool buffer (none for image memory) and memory.
    MemoryPool(PoolAllocator& owner, uint32_t size, uint32_t blockSize, uint16_t index, uint8_t type,
               const VkMemoryRequirements& requirements);

    /// First run of free blocks for `size` bytes (not marked used); the none allocation of the
    /// pool's type when no run fits. Acquires the pool's memory first when it is not held.
    MemoryAllocation FindFreeRun(uint32_t size);
    /// Marks blocks first … first+count−1 used and counts them as in use.
    void MarkUsed(uint32_t first, uint32_t count);
    /// Marks the blocks free; releases the pool's memory when its last used block goes.
    void MarkFree(uint32_t first, uint32_t count);
    /// Memory again after a release: image pools from the kept allocate info, buffer pools as
    /// host-visible, host-coherent memory.
    void AcquireMemory();
    /// Frees the pool's memory; the bitmap and buffer stay.
    void ReleaseMemory();
    /// Frees memory and buffer (shutdown).
    void Destroy();

    /// Byte offset of `allocation` inside the pool's memory.
    uint64_t Offset(const MemoryAllocation& allocation) const { return uint64_t(allocation.firstBlock) * blockSize; }
    /// Blocks of the pool that the bitmap covers.
    uint32_t BlockCount() const { return wordCount * 64; }

    /// First run of `needed` clear bits in `bitmap`, searched from block 0; runs continue across
    /// words and full words are skipped whole.
    static std::optional<uint32_t> FindRun(const std::vector<uint64_t>& bitmap, uint32_t needed);

    uint16_t index = 0;            ///< position in its list
    uint32_t size = 0;             ///< bytes
    uint32_t blockSize = 0;        ///< bytes
    uint32_t wordCount = 0;        ///< bitmap words = (size / blockSize) / 64
    uint8_t type = Graphics::BufferType_Invalid;
    bool memoryHeld = false;       ///< the pool owns its VkDeviceMemory now
    uint32_t usedBlocks = 0;
    std::vector<uint64_t> bitmap;
    VkBuffer buffer = VK_NULL_HANDLE;  ///< learns the memory requirements; never used in commands
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkMemoryAllocateInfo allocateInfo{};   ///< image pools: how to allocate the memory again
    VkMemoryRequirements requirements{};   ///< image pools: of the image that opened the list

private:
    void Init();
    PoolAllocator* owner;
};

}  // namespace vk
