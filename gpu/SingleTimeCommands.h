#pragma once
// Command buffers recorded, submitted and waited for at once (mip-map generation, tests).
#include <vulkan/vulkan.h>

#include <cstdint>

namespace vk {

/// A primary command buffer from the frame pool, begun for one-time submission.
VkCommandBuffer BeginSingleTimeCommands();
/// Ends `commandBuffer`, submits it on the graphics queue waiting on `waitSemaphores` (`count`
/// of them, at `waitStages`), waits for the queue to go idle and frees the buffer.
void EndSingleTimeCommands(VkCommandBuffer commandBuffer, const VkSemaphore* waitSemaphores, uint32_t count,
                           const VkPipelineStageFlags* waitStages);

}  // namespace vk
