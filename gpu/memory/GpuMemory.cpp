/*
 * Owns the engine's GPU memory: counted wrappers around vkAllocateMemory and vkFreeMemory, the
 * pool allocator, the mapped staging buffer, a device-local transfer buffer, the frame arena and a
 * zero-filled uniform buffer. InitMemory builds them in order and creates the zero buffer last,
 * because Graphics::CreateBuffer needs the pools and queuing its bytes needs the frame arena.
 * ShutdownMemory undoes them and nulls the globals, so InitMemory can run again for a new device.
 * Every allocation passes through AllocateMemory and FreeMemory, so memoryStatistics keeps each
 * allocation's size.
 */
#include "gpu/memory/GpuMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/Uploads.h"

namespace vk {

MemoryStatistics memoryStatistics;
// A reference into memoryStatistics; both names see one map.
std::unordered_map<VkDeviceMemory, uint64_t>& allocationSizes = memoryStatistics.allocationSizes;
PoolAllocator* poolAllocator = nullptr;
StagingArea staging;
FrameArena frameArena;
VkBuffer stagingBuffer = VK_NULL_HANDLE;
VkDeviceMemory stagingMemory = VK_NULL_HANDLE;
uint8_t* stagingMapped = nullptr;
VkBuffer transferBuffer = VK_NULL_HANDLE;
VkDeviceMemory transferMemory = VK_NULL_HANDLE;
// Recreated by InitMemory and dropped by ShutdownMemory through DropZeroBuffer.
Buffer zeroBuffer;

namespace {

// Upper bound in bytes; the device's maxUniformBufferRange may lower it.
constexpr uint32_t kZeroBufferMaxSize = 2000000;

/// The pools' seam over the Vulkan device.
class VulkanMemoryDevice : public MemoryDevice {
public:
    // Memory properties are read once here; MemoryProperties returns this copy.
    VulkanMemoryDevice() { vkGetPhysicalDeviceMemoryProperties(physicalDevice, &properties); }
    const VkPhysicalDeviceMemoryProperties& MemoryProperties() const override { return properties; }
    VkBuffer CreateBuffer(uint64_t size, VkBufferUsageFlags usage) override {
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = size;
        info.usage = usage;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        VkBuffer buffer = VK_NULL_HANDLE;
        // Failure is reported as VK_NULL_HANDLE, not an error code.
        return vkCreateBuffer(device, &info, nullptr, &buffer) == VK_SUCCESS ? buffer : VK_NULL_HANDLE;
    }
    void DestroyBuffer(VkBuffer buffer) override { vkDestroyBuffer(device, buffer, nullptr); }
    VkMemoryRequirements BufferRequirements(VkBuffer buffer) override {
        VkMemoryRequirements requirements;
        vkGetBufferMemoryRequirements(device, buffer, &requirements);
        return requirements;
    }
    bool Allocate(uint64_t size, uint32_t typeIndex, VkDeviceMemory& out) override {
        VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        info.allocationSize = size;
        info.memoryTypeIndex = typeIndex;
        // Through the counted wrapper, so pool memory shows in memoryStatistics like any other
        // allocation.
        return AllocateMemory(device, &info, nullptr, &out);
    }
    void Free(VkDeviceMemory memory) override { FreeMemory(device, memory, nullptr); }
    void BindBuffer(VkBuffer buffer, VkDeviceMemory memory, uint64_t offset) override {
        vkBindBufferMemory(device, buffer, memory, offset);
    }

private:
    VkPhysicalDeviceMemoryProperties properties{};
};

std::unique_ptr<VulkanMemoryDevice> memoryDevice;
std::unique_ptr<PoolAllocator> pools;

/// A buffer with memory of `properties` bound at 0, counted as in use.
void CreateFixedBuffer(uint64_t size, VkBufferUsageFlags usage, VkMemoryPropertyFlags properties, VkBuffer& buffer,
                       VkDeviceMemory& memory) {
    buffer = memoryDevice->CreateBuffer(size, usage);
    if (!buffer) FatalError("Failed to create buffer.");
    // Counts the requested size, not the device's requirement; ShutdownMemory subtracts the same
    // sizes for staging and transfer.
    memoryStatistics.inUseBytes += size;
    AllocateBufferMemory(buffer, memory, properties);
    vkBindBufferMemory(device, buffer, memory, 0);
}

// Both handles end null, so a second call does nothing.
void DestroyFixedBuffer(VkBuffer& buffer, VkDeviceMemory& memory) {
    if (buffer) vkDestroyBuffer(device, buffer, nullptr);
    if (memory) FreeMemory(device, memory, nullptr);
    buffer = VK_NULL_HANDLE;
    memory = VK_NULL_HANDLE;
}

void CreateZeroBuffer(const VkPhysicalDeviceLimits& limits) {
    // The smaller of the two, so the whole buffer fits one uniform range: a 65536-byte limit gives
    // 65536 bytes.
    const uint32_t size = std::min(kZeroBufferMaxSize, limits.maxUniformBufferRange);
    // Graphics::CreateBuffer is fatal on a handle without a resource, which DropZeroBuffer leaves
    // behind.
    zeroBuffer = Buffer();  // a handle left without a resource by an earlier shutdown
    Graphics::CreateBuffer(size, &zeroBuffer, Graphics::BufferType_UniformDevice);
    const std::vector<uint8_t> zeros(size, 0);
    // The zeros are copied at the call, so the vector may go at return; the GPU gets them at the
    // next flush.
    Graphics::BufferData(&zeroBuffer, 0, size, zeros.data());
}

}  // namespace

// On failure *out is nulled and false returned; on success the size is recorded under the handle.
bool AllocateMemory(VkDevice onDevice, const VkMemoryAllocateInfo* info, const VkAllocationCallbacks* allocator,
                    VkDeviceMemory* out) {
    if (vkAllocateMemory(onDevice, info, allocator, out) != VK_SUCCESS) {
        *out = VK_NULL_HANDLE;
        LogError("Failed to allocate memory!");
        return false;
    }
    memoryStatistics.AddAllocation(*out, info->allocationSize);
    return true;
}

uint64_t FreeMemory(VkDevice onDevice, VkDeviceMemory memory, const VkAllocationCallbacks* allocator) {
    vkFreeMemory(onDevice, memory, allocator);
    return memoryStatistics.RemoveAllocation(memory);
}

// Unlike the other failure paths here, a missing memory type throws std::runtime_error after
// logging.
uint32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) {
    VkPhysicalDeviceMemoryProperties memory;
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memory);
    const int32_t index = FindMemoryTypeIndex(memory, typeBits, properties);
    if (index < 0) {
        LogError("Failed to find suitable memory type");
        throw std::runtime_error("Failed to find suitable memory type");
    }
    return static_cast<uint32_t>(index);
}

void AllocateBufferMemory(VkBuffer& buffer, VkDeviceMemory& memory, uint32_t properties) {
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(device, buffer, &requirements);
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = requirements.size;
    info.memoryTypeIndex = FindMemoryType(requirements.memoryTypeBits, properties);
    // Failure is fatal; binding is left to the caller.
    if (!AllocateMemory(device, &info, nullptr, &memory)) FatalError("Failed to allocate buffer memory.");
}

void InitMemory() {
    // A device up again after an earlier one's shutdown: buffer releases queue for it again
    // instead of being treated as releases after the end of the program.
    orv::EngineStatus::SetTerminated(false);
    memoryDevice = std::make_unique<VulkanMemoryDevice>();
    VkPhysicalDeviceProperties properties;
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);

    // Zero means no host-visible, host-coherent memory to stage through, which is fatal.
    const uint32_t stagingSize = StagingSizeFor(memoryDevice->MemoryProperties());
    if (stagingSize == 0) FatalError("The GPU has no host-visible, host-coherent memory to stage uploads through.");
    staging.Init(stagingSize);
    CreateFixedBuffer(staging.size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                      VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, stagingBuffer,
                      stagingMemory);
    void* mapped = nullptr;
    // Mapped once for the life of the memory system; ShutdownMemory unmaps it.
    vkMapMemory(device, stagingMemory, 0, VK_WHOLE_SIZE, 0, &mapped);
    stagingMapped = static_cast<uint8_t*>(mapped);

    pools = std::make_unique<PoolAllocator>(*memoryDevice, memoryStatistics);
    poolAllocator = pools.get();
    pools->CreateFirstPools(properties.limits.minUniformBufferOffsetAlignment,
                            properties.limits.minStorageBufferOffsetAlignment);

    CreateFixedBuffer(kTransferBufferSize, VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                      VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, transferBuffer, transferMemory);
    // Must exist before CreateZeroBuffer queues its write.
    frameArena.Init();
    ResetStagingState();
    // Last: it needs the pools, the frame arena and the staging state.
    CreateZeroBuffer(properties.limits);
}

bool IsMemoryInitialised() { return poolAllocator != nullptr; }

void ShutdownMemory() {
    // No pools means the system never started or is already down; a second call does nothing.
    if (!poolAllocator) return;
    if (stagingMapped) vkUnmapMemory(device, stagingMemory);
    stagingMapped = nullptr;
    DestroyFixedBuffer(stagingBuffer, stagingMemory);
    DestroyFixedBuffer(transferBuffer, transferMemory);
    // Takes back the in-use bytes CreateFixedBuffer added for the two fixed buffers.
    memoryStatistics.inUseBytes -= uint64_t(staging.size) + kTransferBufferSize;
    // Before the pools go, so the zero buffer's VkBuffer is destroyed while its bound memory still
    // exists.
    DropZeroBuffer(zeroBuffer);
    pools.reset();
    // Null again, so IsMemoryInitialised reads false and buffer creation is fatal until InitMemory
    // runs.
    poolAllocator = nullptr;
    if (stagingSemaphore) vkDestroySemaphore(device, stagingSemaphore, nullptr);
    if (stagingFence) vkDestroyFence(device, stagingFence, nullptr);
    stagingSemaphore = VK_NULL_HANDLE;
    stagingFence = VK_NULL_HANDLE;
    frameArena.Free();
    staging.Free();
    ClearTextureUploads();
    memoryDevice.reset();
}

// Dereferences poolAllocator unchecked: call only while the memory system is up.
MemoryAllocation AllocateBlocks(uint32_t size, uint8_t type, uint32_t listIndex) {
    return poolAllocator->AllocateBlocks(size, type, listIndex);
}

MemoryAllocation AllocateImageMemory(VkImage image) {
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(device, image, &requirements);
    const ImagePlacement placement = poolAllocator->AllocateImage(requirements);
    // Binds only when the pools found room; a none allocation is returned unbound.
    if (!placement.allocation.IsNone()) vkBindImageMemory(device, image, placement.memory, placement.offset);
    return placement.allocation;
}

void FreeImageMemory(const MemoryAllocation& allocation) {
    if (poolAllocator) poolAllocator->FreeBlocks(allocation);
}

uint64_t GetVramAllocated() { return memoryStatistics.allocatedBytes; }
uint64_t GetVramInUse() { return memoryStatistics.inUseBytes; }
// Queries the device on each call rather than caching.
uint64_t GetVramSize() {
    VkPhysicalDeviceMemoryProperties memory;
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memory);
    return DeviceLocalSize(memory);
}
uint32_t GetStagingSize() { return staging.size; }

}  // namespace vk
