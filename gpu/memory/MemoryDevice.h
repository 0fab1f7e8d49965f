#pragma once
// The thin seam between the GPU memory allocator and the device: the few calls the pools make,
// and the byte statistics. The engine uses the Vulkan device behind it; tests inject a device
// with a memory-property table of their own.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <unordered_map>

namespace vk {

/// Byte counters that the debug overlays show.
struct MemoryStatistics {
    uint64_t allocatedBytes = 0;  ///< sum of the sizes of all live VkDeviceMemory allocations
    uint64_t inUseBytes = 0;      ///< staging + transfer buffers, used pool blocks, dedicated images
    std::unordered_map<VkDeviceMemory, uint64_t> allocationSizes;  ///< bytes of each live allocation

    /// Records a new allocation of `size` bytes.
    void AddAllocation(VkDeviceMemory memory, uint64_t size);
    /// Forgets an allocation; returns its recorded size, 0 for an unknown one.
    uint64_t RemoveAllocation(VkDeviceMemory memory);
};

/// The device calls of the memory pools. Every call is a plain device call without logging.
class MemoryDevice {
public:
    virtual ~MemoryDevice() = default;
    /// Heaps and memory types of the device.
    virtual const VkPhysicalDeviceMemoryProperties& MemoryProperties() const = 0;
    /// A buffer of `size` bytes with `usage`, exclusive; null on failure.
    virtual VkBuffer CreateBuffer(uint64_t size, VkBufferUsageFlags usage) = 0;
    virtual void DestroyBuffer(VkBuffer buffer) = 0;
    virtual VkMemoryRequirements BufferRequirements(VkBuffer buffer) = 0;
    /// Allocates `size` bytes of memory type `typeIndex`, recorded in the statistics; false on
    /// failure.
    virtual bool Allocate(uint64_t size, uint32_t typeIndex, VkDeviceMemory& out) = 0;
    /// Frees memory made by Allocate and removes it from the statistics.
    virtual void Free(VkDeviceMemory memory) = 0;
    virtual void BindBuffer(VkBuffer buffer, VkDeviceMemory memory, uint64_t offset) = 0;
};

/// Index of the first memory type in `typeBits` whose flags hold every `properties` bit; -1
/// when none does.
int32_t FindMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& memory, uint32_t typeBits,
                            VkMemoryPropertyFlags properties);

/// Bytes of the staging buffer for a device: 16 MiB when the largest heap offering host-visible
/// and host-coherent memory types has 64 MiB or more, else a quarter of that heap (0 without one).
uint32_t StagingSizeFor(const VkPhysicalDeviceMemoryProperties& memory);

/// Sum of the sizes of all heaps with the DEVICE_LOCAL heap flag, bytes.
uint64_t DeviceLocalSize(const VkPhysicalDeviceMemoryProperties& memory);

}  // namespace vk
