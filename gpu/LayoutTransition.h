#pragma once
// Access masks and pipeline stages of an image layout transition, as data.
#include <vulkan/vulkan.h>

namespace vk {

/// The two halves of one layout transition barrier.
struct LayoutTransition {
    bool supported = false;  ///< both layouts are in the tables
    VkAccessFlags srcAccess = 0;
    VkPipelineStageFlags srcStage = 0;
    VkAccessFlags dstAccess = 0;
    VkPipelineStageFlags dstStage = 0;
};

/// Masks for `from` -> `to`. An old layout outside the table logs "Unsupported layout
/// transition src!", a new one "Unsupported layout transition dst!"; such a pair is not
/// supported and no barrier should be recorded.
LayoutTransition DescribeLayoutTransition(VkImageLayout from, VkImageLayout to);

/// Records a global memory barrier: `srcAccess` at `srcStage` becomes visible to `dstAccess` at
/// `dstStage`. Outside a render pass.
void RecordMemoryBarrier(VkCommandBuffer commandBuffer, VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                         VkPipelineStageFlags dstStage, VkAccessFlags dstAccess);

}  // namespace vk
