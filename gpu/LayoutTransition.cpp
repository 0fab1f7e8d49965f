/*
 * Turns an old and a new image layout into the access masks and pipeline stages of a barrier by
 * looking each side up in its own table. Source gives what earlier work on the old layout must
 * finish, and Destination gives what later work on the new layout waits in.
 * DescribeLayoutTransition combines the two and reports whether both lookups succeeded.
 * RecordMemoryBarrier records a global barrier with masks the caller chooses.
 */
#include "gpu/LayoutTransition.h"

#include "core/Log.h"

namespace vk {

namespace {

// The access mask and stage of one side of a barrier.
struct Side {
    VkAccessFlags access;
    VkPipelineStageFlags stage;
};

constexpr VkAccessFlags kColourAttachment = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
constexpr VkAccessFlags kDepthAttachment =
    VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;

bool Source(VkImageLayout layout, Side& out) {
    switch (layout) {
        // UNDEFINED has no prior contents to protect, so no access at the top-of-pipe stage means
        // nothing is waited for.
        case VK_IMAGE_LAYOUT_UNDEFINED: out = {0, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT}; return true;
        case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
            out = {VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT};
            return true;
        case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
            out = {kDepthAttachment, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT};
            return true;
        case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
            out = {VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT};
            return true;
        case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
            out = {kColourAttachment, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT};
            return true;
        default: return false;
    }
}

// UNDEFINED is absent because an image cannot be moved into it.
bool Destination(VkImageLayout layout, Side& out) {
    switch (layout) {
        case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
            out = {kColourAttachment, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT};
            return true;
        case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
            // Depth attachments are read and written by the depth tests, not by shaders.
            out = {kDepthAttachment, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT};
            return true;
        case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
            // The fragment shader is the only stage that waits for this transition.
            out = {VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
            return true;
        case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
            out = {VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT};
            return true;
        default: return false;
    }
}

}  // namespace

LayoutTransition DescribeLayoutTransition(VkImageLayout from, VkImageLayout to) {
    LayoutTransition transition;
    // Zero-initialised, so an unknown side contributes zero masks.
    Side src{}, dst{};
    const bool knownSource = Source(from, src);
    // Each side is checked and logged separately, so a pair of two unknown layouts logs both
    // messages. Example: TRANSFER_DST_OPTIMAL to SHADER_READ_ONLY_OPTIMAL gives transfer writes at
    // the transfer stage before shader reads at the fragment stage.
    if (!knownSource) LogError("Unsupported layout transition src!");
    const bool knownDestination = Destination(to, dst);
    if (!knownDestination) LogError("Unsupported layout transition dst!");
    transition.supported = knownSource && knownDestination;
    transition.srcAccess = src.access;
    transition.srcStage = src.stage;
    transition.dstAccess = dst.access;
    transition.dstStage = dst.stage;
    return transition;
}

void RecordMemoryBarrier(VkCommandBuffer commandBuffer, VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                         VkPipelineStageFlags dstStage, VkAccessFlags dstAccess) {
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    barrier.srcAccessMask = srcAccess;
    barrier.dstAccessMask = dstAccess;
    // No buffer or image barriers are passed, so the one memory barrier applies to all resources.
    vkCmdPipelineBarrier(commandBuffer, srcStage, dstStage, 0, 1, &barrier, 0, nullptr, 0, nullptr);
}

}  // namespace vk
