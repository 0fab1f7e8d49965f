#pragma once
// The engine's GPU memory system on the Vulkan device: the pool allocator, the staging and
// transfer buffers, the frame arena, the zero buffer and the memory statistics. Brought up by
// the first window after the device exists; torn down at engine shutdown.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <unordered_map>

#include "gpu/memory/Buffer.h"
#include "gpu/memory/FrameArena.h"
#include "gpu/memory/MemoryAllocation.h"
#include "gpu/memory/MemoryDevice.h"
#include "gpu/memory/PoolAllocator.h"
#include "gpu/memory/StagingArea.h"

namespace vk {

/// Byte statistics of every device allocation (dedicated ones included); live before InitMemory.
extern MemoryStatistics memoryStatistics;
/// Bytes of each live VkDeviceMemory made through AllocateMemory (memoryStatistics' map).
extern std::unordered_map<VkDeviceMemory, uint64_t>& allocationSizes;
/// The pools; null before InitMemory and after ShutdownMemory.
extern PoolAllocator* poolAllocator;
/// Buffer writes waiting for the next staging flush.
extern StagingArea staging;
/// Bytes of queued buffer writes of the current frame.
extern FrameArena frameArena;
/// Host-visible, host-coherent copy source of every buffer write; persistently mapped.
extern VkBuffer stagingBuffer;
extern VkDeviceMemory stagingMemory;
extern uint8_t* stagingMapped;
/// Device-local buffer that texture pixels pass through on their way into images.
extern VkBuffer transferBuffer;
extern VkDeviceMemory transferMemory;
/// Bytes of the transfer buffer (32 MiB).
inline constexpr uint32_t kTransferBufferSize = 33554432;
/// Zeros for materials without a buffer of their own (UniformDevice, ≤ 2,000,000 bytes).
extern Buffer zeroBuffer;

/// Brings the memory system up (the device, queues, staging fence and semaphore must exist);
/// the engine is no longer marked terminated.
void InitMemory();
/// Whether InitMemory ran and ShutdownMemory did not yet.
bool IsMemoryInitialised();
/// Releases everything InitMemory made, the staging fence and semaphore included. Nothing
/// staged is submitted.
void ShutdownMemory();

/// vkAllocateMemory with accounting; logs "Failed to allocate memory!" and returns false on
/// failure.
bool AllocateMemory(VkDevice device, const VkMemoryAllocateInfo* info, const VkAllocationCallbacks* allocator,
                    VkDeviceMemory* out);
/// vkFreeMemory; returns the bytes the accounting knew for it (0 when unknown). Callers that
/// counted the memory as in use subtract it themselves.
uint64_t FreeMemory(VkDevice device, VkDeviceMemory memory, const VkAllocationCallbacks* allocator);
/// Index of the first memory type of the device in `typeBits` with every `properties` flag;
/// logs "Failed to find suitable memory type" and throws std::runtime_error when none fits.
uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties);
/// Memory with `properties` for `buffer` (not bound); fatal "Failed to allocate buffer memory.".
void AllocateBufferMemory(VkBuffer& buffer, VkDeviceMemory& memory, uint32_t properties);
/// Blocks from the pools (see PoolAllocator::AllocateBlocks).
MemoryAllocation AllocateBlocks(uint32_t size, uint8_t type, uint32_t listIndex);
/// Pooled memory for `image`, bound to it; the none allocation when there is none.
MemoryAllocation AllocateImageMemory(VkImage image);
/// Returns an image's blocks to their pool.
void FreeImageMemory(const MemoryAllocation& allocation);

/// Bytes of all live device allocations.
uint64_t GetVramAllocated();
/// Bytes in use: staging and transfer buffers, used pool blocks, dedicated images.
uint64_t GetVramInUse();
/// Bytes of all device-local heaps.
uint64_t GetVramSize();
/// Bytes of the staging buffer (0 before InitMemory).
uint32_t GetStagingSize();

}  // namespace vk
