/*
 * Keeps one file-local queue per object kind, and the Defer functions only append to them.
 * DestroyQueuedObjects drains the queues in a fixed order: images, views, samplers, image
 * allocations, render passes, framebuffers, then raw memory.
 */
#include "gpu/DeferredDestruction.h"

#include <vector>

#include "gpu/VulkanDevice.h"
#include "gpu/memory/GpuMemory.h"

namespace vk {

namespace {
std::vector<VkImage> images;
std::vector<VkImageView> views;
std::vector<VkSampler> samplers;
std::vector<MemoryAllocation> imageAllocations;
std::vector<VkRenderPass> renderPasses;
std::vector<VkFramebuffer> framebuffers;
std::vector<VkDeviceMemory> memories;

/// Runs `destroy` on every non-null entry, then empties the list.
template <class T, class Destroy>
void Drain(std::vector<T>& list, Destroy destroy) {
    // Null entries are skipped here for every kind, which is what lets DeferDestroyImage accept
    // null.
    for (const T& item : list)
        if (item) destroy(item);
    list.clear();
}
}  // namespace

void DeferDestroyImage(VkImage image) { images.push_back(image); }
void DeferDestroyImageView(VkImageView view) { views.push_back(view); }
void DeferDestroySampler(VkSampler sampler) { samplers.push_back(sampler); }
void DeferFreeAllocation(const MemoryAllocation& allocation) { imageAllocations.push_back(allocation); }
void DeferDestroyRenderPass(VkRenderPass renderPass) { renderPasses.push_back(renderPass); }
void DeferDestroyFramebuffer(VkFramebuffer framebuffer) { framebuffers.push_back(framebuffer); }
void DeferFreeMemory(VkDeviceMemory memory) { memories.push_back(memory); }

void DestroyQueuedObjects() {
    Drain(images, [](VkImage i) { vkDestroyImage(device, i, nullptr); });
    Drain(views, [](VkImageView v) { vkDestroyImageView(device, v, nullptr); });
    Drain(samplers, [](VkSampler s) { vkDestroySampler(device, s, nullptr); });
    // Allocations go to FreeImageMemory one by one, without Drain's null check, so every queued
    // entry is passed on.
    for (const MemoryAllocation& allocation : imageAllocations) FreeImageMemory(allocation);
    imageAllocations.clear();
    Drain(renderPasses, [](VkRenderPass p) { vkDestroyRenderPass(device, p, nullptr); });
    Drain(framebuffers, [](VkFramebuffer f) { vkDestroyFramebuffer(device, f, nullptr); });
    // Raw memory goes last, after the images that may have been bound to it are destroyed.
    Drain(memories, [](VkDeviceMemory m) { FreeMemory(device, m, nullptr); });
}

}  // namespace vk
