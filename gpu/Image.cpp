/*
 * Creates 2D images with either pooled memory from AllocateImageMemory or a dedicated allocation,
 * and wraps them in the Image value, which remembers the layout the image is in.
 * Image::TransitionLayout feeds its stored layout, aspect and mip count through
 * TransitionImageLayout. That function takes the access masks and stages from
 * DescribeLayoutTransition and records them with RecordImageBarrier. Release hands the image and
 * its pooled memory to deferred destruction instead of destroying them at once.
 */
#include "gpu/Image.h"

#include <utility>

#include "core/Log.h"
#include "gpu/DeferredDestruction.h"
#include "gpu/LayoutTransition.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/GpuMemory.h"

namespace vk {

Image::Image(uint32_t width, uint32_t height, uint32_t mips, VkFormat format, VkImageTiling tiling,
             VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImageAspectFlags aspect,
             VkDeviceMemory* memoryOut, bool subAllocated)
    : allocation(CreateImage(width, height, mips, format, tiling, usage, properties, image, memoryOut, subAllocated)),
      mipLevels(mips), aspect(aspect) {}

// Members start from their defaults, and the move assignment then takes over other's handles.
Image::Image(Image&& other) noexcept { *this = std::move(other); }

Image& Image::operator=(Image&& other) noexcept {
    if (this == &other) return *this;
    // exchange nulls other's image and allocation so other no longer holds them; the remaining
    // fields are plain values.
    image = std::exchange(other.image, VK_NULL_HANDLE);
    allocation = std::exchange(other.allocation, kNoneAllocation);
    mipLevels = other.mipLevels;
    layout = other.layout;
    aspect = other.aspect;
    return *this;
}

void Image::Release() {
    // The none allocation, used for dedicated or absent memory, has nothing pooled to free.
    if (!allocation.IsNone()) DeferFreeAllocation(allocation);
    allocation = kNoneAllocation;
    DeferDestroyImage(image);
    image = VK_NULL_HANDLE;
    mipLevels = 0;
    layout = VK_IMAGE_LAYOUT_UNDEFINED;
    aspect = 0;
}

void Image::TransitionLayout(VkImageLayout newLayout, VkCommandBuffer commandBuffer) {
    if (static_cast<VkImageLayout>(layout) == newLayout) return;
    TransitionImageLayout(image, aspect, commandBuffer, static_cast<VkImageLayout>(layout), newLayout, mipLevels);
    layout = newLayout;
}

MemoryAllocation CreateImage(uint32_t width, uint32_t height, uint32_t mips, VkFormat format, VkImageTiling tiling,
                             VkImageUsageFlags usage, VkMemoryPropertyFlags properties, VkImage& out,
                             VkDeviceMemory* memoryOut, bool subAllocated) {
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.extent = {width, height, 1};
    info.mipLevels = mips;
    info.arrayLayers = 1;
    info.format = format;
    info.tiling = tiling;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // Pooled images are single-sampled. Dedicated ones use the sample count the pipelines also
    // rasterise with.
    info.samples = subAllocated ? VK_SAMPLE_COUNT_1_BIT : static_cast<VkSampleCountFlagBits>(Graphics::sampleCount);
    info.flags = subAllocated ? VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT : 0;
    // Cleared before any step that can fail.
    if (memoryOut) *memoryOut = VK_NULL_HANDLE;
    if (vkCreateImage(device, &info, nullptr, &out) != VK_SUCCESS) {
        out = VK_NULL_HANDLE;
        LogError("Failed to create image!");
        return kNoneAllocation;
    }
    if (subAllocated) {
        // On success the pooled allocation is the result and memoryOut stays null.
        const MemoryAllocation allocation = AllocateImageMemory(out);
        if (allocation.IsNone()) {
            LogError("Failed to allocate memory!");
            vkDestroyImage(device, out, nullptr);
            out = VK_NULL_HANDLE;
        }
        return allocation;
    }
    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(device, out, &requirements);
    VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocate.allocationSize = requirements.size;
    // memoryTypeBits limits which memory types the image can live in; properties picks among them.
    allocate.memoryTypeIndex = FindMemoryType(requirements.memoryTypeBits, properties);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (!AllocateMemory(device, &allocate, nullptr, &memory)) {
        vkDestroyImage(device, out, nullptr);
        out = VK_NULL_HANDLE;
        return kNoneAllocation;
    }
    memoryStatistics.inUseBytes += requirements.size;
    // Offset 0, because this allocation holds this image alone.
    vkBindImageMemory(device, out, memory, 0);
    if (memoryOut) *memoryOut = memory;
    return kNoneAllocation;
}

void RecordImageBarrier(VkCommandBuffer commandBuffer, VkImage image, VkImageAspectFlags aspect, uint32_t baseLevel,
                        uint32_t levelCount, VkImageLayout from, VkImageLayout to, VkAccessFlags srcAccess,
                        VkAccessFlags dstAccess, VkPipelineStageFlags srcStage, VkPipelineStageFlags dstStage) {
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcAccessMask = srcAccess;
    barrier.dstAccessMask = dstAccess;
    // IGNORED on both sides: the barrier transfers no queue ownership.
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // A single array layer starting at layer 0, matching the one layer CreateImage makes.
    barrier.subresourceRange = {aspect, baseLevel, levelCount, 0, 1};
    vkCmdPipelineBarrier(commandBuffer, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

void TransitionImageLayout(VkImage image, VkImageAspectFlags aspect, VkCommandBuffer commandBuffer,
                           VkImageLayout oldLayout, VkImageLayout newLayout, uint32_t mipLevels) {
    const LayoutTransition masks = DescribeLayoutTransition(oldLayout, newLayout);
    // DescribeLayoutTransition has already logged the unknown layout, so nothing is recorded.
    if (!masks.supported) return;
    // Covers levels 0 to mipLevels − 1. To move a single level, use RecordImageBarrier directly.
    RecordImageBarrier(commandBuffer, image, aspect, 0, mipLevels, oldLayout, newLayout, masks.srcAccess,
                       masks.dstAccess, masks.srcStage, masks.dstStage);
}

}  // namespace vk
