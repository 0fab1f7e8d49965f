/*
 * Owns the engine's two command pools and one primary command buffer in each, held in namespace
 * globals shared with the rest of the renderer. Start-up calls CreateCommandPools and then
 * AllocateFrameCommandBuffers. Recording is bracketed by BeginCommandBuffer and EndCommandBuffer,
 * and DestroyFrameCommands releases the buffers before their pools.
 */
#include "gpu/FrameCommands.h"

#include "core/Log.h"
#include "gpu/VulkanDevice.h"

namespace vk {

VkCommandPool frameCommandPool = VK_NULL_HANDLE;
VkCommandPool stagingCommandPool = VK_NULL_HANDLE;
VkCommandBuffer frameCommandBuffer = VK_NULL_HANDLE;
VkCommandBuffer stagingCommandBuffer = VK_NULL_HANDLE;

bool CreateCommandPools(orv::Window* main) {
    VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // RESET_COMMAND_BUFFER lets each buffer be begun again on its own, because
    // vkBeginCommandBuffer then resets it implicitly.
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    // The optional is dereferenced without a check, so the chosen device must have a graphics
    // family.
    info.queueFamilyIndex = *FindQueueFamilies(physicalDevice, *main).graphicsFamily;
    // Both pools share one create info. On the first failure the handle is nulled and the loop
    // stops, so the staging pool is not attempted after the frame pool fails.
    for (VkCommandPool* pool : {&frameCommandPool, &stagingCommandPool}) {
        if (vkCreateCommandPool(device, &info, nullptr, pool) != VK_SUCCESS) {
            *pool = VK_NULL_HANDLE;
            LogError("Failed to create command pool");
            return false;
        }
    }
    return true;
}

bool AllocateFrameCommandBuffers() {
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    info.commandPool = frameCommandPool;
    bool ok = vkAllocateCommandBuffers(device, &info, &frameCommandBuffer) == VK_SUCCESS;
    info.commandPool = stagingCommandPool;
    // Short-circuit: the staging buffer is not allocated when the frame buffer failed.
    ok = ok && vkAllocateCommandBuffers(device, &info, &stagingCommandBuffer) == VK_SUCCESS;
    if (!ok) LogError("Could not create command buffer");
    return ok;
}

bool BeginCommandBuffer(VkCommandBuffer commandBuffer) {
    const VkCommandBufferBeginInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    if (vkBeginCommandBuffer(commandBuffer, &info) != VK_SUCCESS) {
        LogError("Could not record command buffer");
        return false;
    }
    return true;
}

bool EndCommandBuffer(VkCommandBuffer commandBuffer) {
    if (vkEndCommandBuffer(commandBuffer) != VK_SUCCESS) {
        LogError("Failed to record command buffer");
        return false;
    }
    return true;
}

void DestroyFrameCommands() {
    // Null handles are skipped and all four are nulled afterwards, so a second call does nothing.
    if (frameCommandBuffer) vkFreeCommandBuffers(device, frameCommandPool, 1, &frameCommandBuffer);
    if (stagingCommandBuffer) vkFreeCommandBuffers(device, stagingCommandPool, 1, &stagingCommandBuffer);
    if (frameCommandPool) vkDestroyCommandPool(device, frameCommandPool, nullptr);
    if (stagingCommandPool) vkDestroyCommandPool(device, stagingCommandPool, nullptr);
    frameCommandBuffer = stagingCommandBuffer = VK_NULL_HANDLE;
    frameCommandPool = stagingCommandPool = VK_NULL_HANDLE;
}

}  // namespace vk
