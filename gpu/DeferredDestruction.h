#pragma once
// Device objects that a submitted frame may still use wait here and are destroyed at the next
// frame begin, after the frame fences were waited for.
#include <vulkan/vulkan.h>

#include "gpu/memory/MemoryAllocation.h"

namespace vk {

void DeferDestroyImage(VkImage image);  ///< null accepted
void DeferDestroyImageView(VkImageView view);
void DeferDestroySampler(VkSampler sampler);
/// Image memory returned to its pool at the next frame begin.
void DeferFreeAllocation(const MemoryAllocation& allocation);
void DeferDestroyRenderPass(VkRenderPass renderPass);
void DeferDestroyFramebuffer(VkFramebuffer framebuffer);
void DeferFreeMemory(VkDeviceMemory memory);

/// Destroys images, views, samplers; frees image allocations; destroys render passes,
/// framebuffers; frees device memory; empties every list.
void DestroyQueuedObjects();

}  // namespace vk
