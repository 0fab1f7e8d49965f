/*
 * Implements vk::MemoryDevice without a GPU, so allocator logic can be tested against a chosen
 * memory-property table. Memory properties come from a MemoryTable, handles are a counter cast to
 * Vulkan handle types, and every allocation and free is passed on to a shared MemoryStatistics.
 * Live buffers and memory are kept in maps so tests can see what is still alive.
 * failBufferCreation makes CreateBuffer return a null handle. BufferRequirements rounds sizes up
 * to 256 and allows every memory type, so the allocator's choice of type rests only on the table's
 * property flags.
 */
#pragma once
// A MemoryDevice with an injected memory-property table and fake handles, so the allocator runs
// without a GPU. Two tables: lavapipe's (one heap, one memory type that is everything) and one
// shaped like a discrete GPU (device-local heap, system heap, a small host-visible window).
#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <string>

#include "gpu/memory/MemoryDevice.h"

namespace orv::test {

struct MemoryTable {
    std::string name;
    // Value-initialised, so heaps and types past the counts set below stay zero.
    VkPhysicalDeviceMemoryProperties properties{};
};

inline MemoryTable LavapipeMemory() {
    MemoryTable table{"lavapipe", {}};
    table.properties.memoryHeapCount = 1;
    // 8ull << 30 is 8 GiB.
    table.properties.memoryHeaps[0] = {8ull << 30, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    table.properties.memoryTypeCount = 1;
    // A single type carrying all four property flags, so any property request matches type 0.
    table.properties.memoryTypes[0] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                           VK_MEMORY_PROPERTY_HOST_COHERENT_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT,
                                       0};
    return table;
}

inline MemoryTable DiscreteMemory() {
    MemoryTable table{"discrete", {}};
    auto& p = table.properties;
    p.memoryHeapCount = 3;
    p.memoryHeaps[0] = {8ull << 30, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};  // video memory
    // Heap sizes are 16 GiB here and 256 MiB below.
    p.memoryHeaps[1] = {16ull << 30, 0};                                // system memory
    p.memoryHeaps[2] = {256ull << 20, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT}; // host-visible window
    p.memoryTypeCount = 4;
    p.memoryTypes[0] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
    // Types 1 and 2 share the system heap and differ only by HOST_CACHED; type 3 is the only one
    // both device-local and host-visible.
    p.memoryTypes[1] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 1};
    p.memoryTypes[2] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
                            VK_MEMORY_PROPERTY_HOST_CACHED_BIT,
                        1};
    p.memoryTypes[3] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                            VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                        2};
    return table;
}

/// One host-visible heap of `bytes` and nothing else.
inline MemoryTable SmallHostHeap(uint64_t bytes) {
    MemoryTable table{"small", {}};
    table.properties.memoryHeapCount = 1;
    // Heap flags 0: the only heap is not device-local.
    table.properties.memoryHeaps[0] = {bytes, 0};
    table.properties.memoryTypeCount = 1;
    table.properties.memoryTypes[0] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0};
    return table;
}

class FakeMemoryDevice : public vk::MemoryDevice {
public:
    FakeMemoryDevice(const MemoryTable& table, vk::MemoryStatistics& statistics)
        : table(table), statistics(statistics) {}

    const VkPhysicalDeviceMemoryProperties& MemoryProperties() const override { return table.properties; }
    VkBuffer CreateBuffer(uint64_t size, VkBufferUsageFlags) override {
        if (failBufferCreation) return VK_NULL_HANDLE;
        // The counter is shared by buffers and memory and starts at 0x1000, so handles begin at
        // 0x1001, are never null and never repeat.
        const auto handle = reinterpret_cast<VkBuffer>(++nextHandle);
        buffers[handle] = size;
        return handle;
    }
    void DestroyBuffer(VkBuffer buffer) override { buffers.erase(buffer); }
    VkMemoryRequirements BufferRequirements(VkBuffer buffer) override {
        const uint32_t allTypes = (1u << table.properties.memoryTypeCount) - 1;
        // Example: a 300-byte buffer reports 512 bytes with 256 alignment; with four memory types
        // the mask is 0b1111. at() throws for a handle this device did not create.
        return {(buffers.at(buffer) + 255) / 256 * 256, 256, allTypes};
    }
    // Always succeeds and never checks size against the heap.
    bool Allocate(uint64_t size, uint32_t typeIndex, VkDeviceMemory& out) override {
        out = reinterpret_cast<VkDeviceMemory>(++nextHandle);
        memoryTypes[out] = typeIndex;
        statistics.AddAllocation(out, size);
        return true;
    }
    void Free(VkDeviceMemory memory) override {
        memoryTypes.erase(memory);
        statistics.RemoveAllocation(memory);
    }
    // Binding is a no-op; nothing records which buffer sits in which memory.
    void BindBuffer(VkBuffer, VkDeviceMemory, uint64_t) override {}

    MemoryTable table;
    vk::MemoryStatistics& statistics;
    std::map<VkBuffer, uint64_t> buffers;          ///< live buffers and their sizes
    std::map<VkDeviceMemory, uint32_t> memoryTypes; ///< live memory and its type index
    bool failBufferCreation = false;
    uintptr_t nextHandle = 0x1000;
};

}  // namespace orv::test
