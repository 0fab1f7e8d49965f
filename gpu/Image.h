#pragma once
// Images with dedicated or pooled memory, and the layout transition barrier.
#include <vulkan/vulkan.h>

#include <cstdint>

#include "gpu/memory/MemoryAllocation.h"

namespace vk {

/// An image, its pooled memory and the layout it is in. A plain value: copies share the GPU
/// objects and exactly one owner calls Release; the destructor does nothing.
class Image {
public:
    /// Empty: null image, the none allocation, 0 mips, UNDEFINED, aspect 0.
    Image() = default;
    /// Creates the image through CreateImage (layout UNDEFINED).
    Image(uint32_t width, uint32_t height, uint32_t mips, VkFormat format, VkImageTiling tiling,
          VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImageAspectFlags aspect,
          VkDeviceMemory* memoryOut, bool subAllocated);
    Image(const Image&) = default;
    Image& operator=(const Image&) = default;
    /// Takes every member and leaves `other` empty.
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    bool operator==(const Image& other) const {
        return image == other.image && allocation == other.allocation && mipLevels == other.mipLevels &&
               layout == other.layout && aspect == other.aspect;
    }
    bool operator!=(const Image& other) const { return !(*this == other); }

    VkImage& Handle() { return image; }
    /// Queues the image and its pooled memory for destruction at the next frame begin and
    /// empties the record.
    void Release();
    /// Records a barrier from the current layout to `newLayout` (nothing when equal) and
    /// remembers the new layout.
    void TransitionLayout(VkImageLayout newLayout, VkCommandBuffer commandBuffer);

    VkImage image = VK_NULL_HANDLE;
    MemoryAllocation allocation = kNoneAllocation;  ///< none when the memory is dedicated or absent
    uint32_t mipLevels = 0;
    uint32_t layout = VK_IMAGE_LAYOUT_UNDEFINED;  ///< VkImageLayout the image is in
    uint32_t aspect = 0;                          ///< VkImageAspectFlags
};

/// Creates a 2D image. Sub-allocated images get 1 sample, the MUTABLE_FORMAT flag and pooled
/// memory (returned); others get Graphics::sampleCount samples and memory of their own in
/// `memoryOut`, counted as in use (the none allocation is returned). Any failure is logged
/// ("Failed to create image!", "Failed to allocate memory!") and leaves `out` null with the
/// none allocation and no memory.
MemoryAllocation CreateImage(uint32_t width, uint32_t height, uint32_t mips, VkFormat format, VkImageTiling tiling,
                             VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage& out,
                             VkDeviceMemory* memoryOut, bool subAllocated);

/// Records one image barrier on levels [baseLevel, baseLevel + levelCount) of layer 0.
void RecordImageBarrier(VkCommandBuffer commandBuffer, VkImage image, VkImageAspectFlags aspect, uint32_t baseLevel,
                        uint32_t levelCount, VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess,
                        VkAccessFlags dstAccess, VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage);

/// Records one image barrier from `oldLayout` to `newLayout` over `mipLevels` levels of layer 0.
/// Layouts outside the tables are logged and record nothing.
void TransitionImageLayout(VkImage image, VkImageAspectFlags aspect, VkCommandBuffer commandBuffer,
                           VkImageLayout oldLayout, VkImageLayout newLayout, uint32_t mipLevels);

}  // namespace vk
