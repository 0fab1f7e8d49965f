#pragma once
// A 2D image with memory of its own (depth buffers): made through vk::CreateImage, so its
// memory is counted in the allocated and in-use statistics until it is destroyed.
#include <vulkan/vulkan.h>

#include <cstdint>

namespace vk {

/// An image and the memory bound to it alone.
struct DedicatedImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;  ///< bytes of `memory`
};

/// Creates a single-mip, single-layer, optimally tiled 2D image (Graphics::sampleCount samples)
/// and binds fresh memory with `properties` to it. On failure logs and leaves `out` empty.
bool CreateDedicatedImage(uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage,
                          VkMemoryPropertyFlags properties, DedicatedImage& out);

/// Destroys the image and frees its memory (the device must no longer use them); empties `image`.
void DestroyDedicatedImage(DedicatedImage& image);

}  // namespace vk
