/*
 * Wraps CreateImage to make one image with memory of its own, and records that memory's byte size
 * from allocationSizes. Destruction releases both and subtracts FreeMemory's result from
 * memoryStatistics.inUseBytes.
 */
#include "gpu/DedicatedImage.h"

#include "gpu/Image.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/GpuMemory.h"

namespace vk {

bool CreateDedicatedImage(uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage,
                          VkMemoryPropertyFlags properties, DedicatedImage& out) {
    out = {};
    CreateImage(width, height, 1, format, VK_IMAGE_TILING_OPTIMAL, usage, properties, out.image, &out.memory, false);
    // Failure shows as a null image, and out was reset beforehand.
    if (!out.image) return false;
    out.size = allocationSizes[out.memory];
    return true;
}

void DestroyDedicatedImage(DedicatedImage& image) {
    if (image.image) vkDestroyImage(device, image.image, nullptr);
    if (image.memory) memoryStatistics.inUseBytes -= FreeMemory(device, image.memory, nullptr);
    image = {};
}

}  // namespace vk
