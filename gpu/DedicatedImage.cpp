#include "gpu/DedicatedImage.h"

#include "core/Log.h"
#include "gpu/VulkanDevice.h"

namespace vk {

int32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties) {
    VkPhysicalDeviceMemoryProperties memory;
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memory);
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i)
        if ((typeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & properties) == properties)
            return static_cast<int32_t>(i);
    return -1;
}

bool CreateDedicatedImage(uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage,
                          VkMemoryPropertyFlags properties, DedicatedImage& out) {
    out = {};
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.format = format;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    info.usage = usage;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateImage(device, &info, nullptr, &out.image) != VK_SUCCESS) {
        out.image = VK_NULL_HANDLE;
        LogError("Failed to create image!");
        return false;
    }
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(device, out.image, &requirements);
    const int32_t type = FindMemoryType(requirements.memoryTypeBits, properties);
    VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocation.allocationSize = requirements.size;
    allocation.memoryTypeIndex = static_cast<uint32_t>(type);
    if (type < 0 || vkAllocateMemory(device, &allocation, nullptr, &out.memory) != VK_SUCCESS) {
        LogError("Failed to allocate image memory!");
        out.memory = VK_NULL_HANDLE;
        DestroyDedicatedImage(out);
        return false;
    }
    vkBindImageMemory(device, out.image, out.memory, 0);
    out.size = requirements.size;
    return true;
}

void DestroyDedicatedImage(DedicatedImage& image) {
    if (image.image) vkDestroyImage(device, image.image, nullptr);
    if (image.memory) vkFreeMemory(device, image.memory, nullptr);
    image = {};
}

}  // namespace vk
