/*
 * Holds the byte accounting of device allocations and three pure queries over a
 * VkPhysicalDeviceMemoryProperties table: memory-type lookup, staging-buffer sizing and the total
 * device-local size.
 */
#include "gpu/memory/MemoryDevice.h"

namespace vk {

void MemoryStatistics::AddAllocation(VkDeviceMemory memory, uint64_t size) {
    allocatedBytes += size;
    // A handle that is already recorded has its size overwritten in the map, while allocatedBytes
    // still grows.
    allocationSizes[memory] = size;
}

uint64_t MemoryStatistics::RemoveAllocation(VkDeviceMemory memory) {
    const auto found = allocationSizes.find(memory);
    // Unknown handles leave both counters untouched and report 0.
    if (found == allocationSizes.end()) return 0;
    const uint64_t size = found->second;
    allocatedBytes -= size;
    allocationSizes.erase(found);
    return size;
}

int32_t FindMemoryTypeIndex(const VkPhysicalDeviceMemoryProperties& memory, uint32_t typeBits,
                            VkMemoryPropertyFlags properties) {
    // Bit i of typeBits allows type i, and the lowest allowed index wins. For example, typeBits
    // 0b0110 checks type 1 before type 2. A type matches only when its flags hold all requested
    // bits, not just some of them.
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i)
        if ((typeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & properties) == properties)
            return static_cast<int32_t>(i);
    return -1;
}

uint32_t StagingSizeFor(const VkPhysicalDeviceMemoryProperties& memory) {
    constexpr uint64_t kFullStaging = 16u << 20;
    constexpr uint64_t kLargeHeap = 64u << 20;
    uint64_t largest = 0;
    for (uint32_t heap = 0; heap < memory.memoryHeapCount; ++heap) {
        bool visible = false, coherent = false;
        // Visibility and coherence are each gathered over every memory type on the heap, so one
        // type may supply one flag and another type the other.
        for (uint32_t t = 0; t < memory.memoryTypeCount; ++t) {
            if (memory.memoryTypes[t].heapIndex != heap) continue;
            visible |= (memory.memoryTypes[t].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0;
            coherent |= (memory.memoryTypes[t].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
        }
        if (visible && coherent && memory.memoryHeaps[heap].size > largest) largest = memory.memoryHeaps[heap].size;
    }
    // For example, a qualifying 256 MiB heap gives 16 MiB, a 32 MiB heap gives 8 MiB, and no
    // qualifying heap gives 0. A quarter of a heap under 64 MiB stays under 16 MiB, so the cast
    // cannot truncate.
    return static_cast<uint32_t>(largest >= kLargeHeap ? kFullStaging : largest / 4);
}

uint64_t DeviceLocalSize(const VkPhysicalDeviceMemoryProperties& memory) {
    uint64_t total = 0;
    for (uint32_t heap = 0; heap < memory.memoryHeapCount; ++heap)
        if (memory.memoryHeaps[heap].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) total += memory.memoryHeaps[heap].size;
    return total;
}

}  // namespace vk
