#pragma once
// The GPU memory sub-allocator: one ordered list of pools per buffer type, and for image memory
// one list of pools per image alignment. Pure logic over the MemoryDevice seam.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "gpu/memory/MemoryAllocation.h"
#include "gpu/memory/MemoryDevice.h"
#include "gpu/memory/MemoryPool.h"

namespace vk {

/// Bytes of a new image pool for an image of `requestSize` bytes: 1, 4, 8, 32 or 64 MiB.
uint32_t ImagePoolSize(uint32_t requestSize);

/// Image memory found for one image: the pool's memory and the byte offset to bind at.
struct ImagePlacement {
    MemoryAllocation allocation;  ///< none when nothing could be placed
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t offset = 0;
};

class PoolAllocator {
public:
    /// Largest request (bytes) that may still grow a pool: 2 GiB.
    static constexpr uint64_t kMaxRequest = 0x80000000ull;
    /// Growth cuts a new pool into this many blocks.
    static constexpr uint32_t kGrownPoolBlocks = 512;

    PoolAllocator(MemoryDevice& device, MemoryStatistics& statistics);
    PoolAllocator(const PoolAllocator&) = delete;
    PoolAllocator& operator=(const PoolAllocator&) = delete;
    ~PoolAllocator();

    /// Opens the first pool of every buffer type (types 6, 7 and 8 release their memory at once
    /// and acquire it on first use). `uniformAlignment` and `storageAlignment` are the device's
    /// minimum offset alignments, bytes.
    void CreateFirstPools(uint64_t uniformAlignment, uint64_t storageAlignment);

    /// Blocks for `size` bytes from the pools of `type` (image pool list `listIndex` for type
    /// 4), growing a pool when none has room. The none allocation for a request above 2 GiB
    /// ("Allocation WAY too big."); a type above 8 is logged and raises std::runtime_error.
    MemoryAllocation AllocateBlocks(uint32_t size, uint8_t type, uint32_t listIndex);
    /// Image memory for an image with `requirements`: the first image list of the same alignment
    /// whose first pool is larger than the image, else a new list.
    ImagePlacement AllocateImage(const VkMemoryRequirements& requirements);
    /// Returns the blocks of `allocation` to their pool (no-op for the none allocation).
    void FreeBlocks(const MemoryAllocation& allocation);

    /// The pool that holds `allocation`; null for the none allocation.
    MemoryPool* PoolOf(const MemoryAllocation& allocation);
    /// Pools of buffer type `type` (0-3, 5-8).
    std::vector<MemoryPool>& Pools(uint8_t type) { return lists[type]; }
    /// The image pool lists, one per alignment and size range.
    std::vector<std::vector<MemoryPool>>& ImageLists() { return imageLists; }

    /// Index of a memory type with `properties` among `typeBits`; logs "Failed to find suitable
    /// memory type" and raises std::runtime_error when there is none.
    uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties);
    /// Memory with `properties` for `buffer`'s requirements (not bound); fatal on failure.
    void AllocateBufferMemory(VkBuffer buffer, VkDeviceMemory& memory, VkMemoryPropertyFlags properties);

    /// Frees every pool's memory and buffer, in the engine's teardown order.
    void Destroy();

    MemoryDevice& Device() { return *device; }
    MemoryStatistics& Statistics() { return *statistics; }

private:
    std::vector<MemoryPool>* ListFor(uint8_t type, uint32_t listIndex);
    MemoryPool& Grow(std::vector<MemoryPool>& list, uint32_t size, uint8_t type);

    MemoryDevice* device;
    MemoryStatistics* statistics;
    std::vector<MemoryPool> lists[9];  // index 4 stays empty: image memory lives in imageLists
    std::vector<std::vector<MemoryPool>> imageLists;
};

}  // namespace vk
