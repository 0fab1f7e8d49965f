/*
 * Runs work outside the frame loop. BeginSingleTimeCommands allocates one primary buffer from
 * frameCommandPool and begins it, and the caller records into it. EndSingleTimeCommands then
 * submits it, blocks until the graphics queue is idle and frees it, so each Begin needs exactly
 * one End.
 */
#include "gpu/SingleTimeCommands.h"

#include "gpu/FrameCommands.h"
#include "gpu/VulkanDevice.h"

namespace vk {

VkCommandBuffer BeginSingleTimeCommands() {
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandPool = frameCommandPool;
    info.commandBufferCount = 1;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    vkAllocateCommandBuffers(device, &info, &commandBuffer);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commandBuffer, &begin);
    return commandBuffer;
}

void EndSingleTimeCommands(VkCommandBuffer commandBuffer, const VkSemaphore* waitSemaphores, uint32_t count,
                           const VkPipelineStageFlags* waitStages) {
    EndCommandBuffer(commandBuffer);
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = count;
    submit.pWaitSemaphores = waitSemaphores;
    submit.pWaitDstStageMask = waitStages;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    vkQueueSubmit(graphicsQueue, 1, &submit, VK_NULL_HANDLE);
    // The buffer can only be freed once the GPU is done with it. Waiting for the whole queue also
    // means the caller's results are complete on return.
    vkQueueWaitIdle(graphicsQueue);
    vkFreeCommandBuffers(device, frameCommandPool, 1, &commandBuffer);
}

}  // namespace vk
