#pragma once
// A 2D image with its own device memory, made with plain Vulkan calls. The depth buffers use it
// until the GPU memory allocator takes image memory over behind the same two functions.
#include <vulkan/vulkan.h>

#include <cstdint>

namespace vk {

/// An image and the memory bound to it alone.
struct DedicatedImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;  ///< bytes of `memory`
};

/// Index of a memory type in `typeBits` with every `properties` flag; -1 when there is none.
int32_t FindMemoryType(uint32_t typeBits, VkMemoryPropertyFlags properties);

/// Creates a single-mip, single-layer, optimally tiled 2D image and binds fresh memory with
/// `properties` to it. On failure logs, destroys what was made and leaves `out` empty.
bool CreateDedicatedImage(uint32_t width, uint32_t height, VkFormat format, VkImageUsageFlags usage,
                          VkMemoryPropertyFlags properties, DedicatedImage& out);

/// Destroys the image and frees its memory (the device must no longer use them); empties `image`.
void DestroyDedicatedImage(DedicatedImage& image);

}  // namespace vk
