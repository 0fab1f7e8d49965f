/*
 * Each VulkanRecorder method forwards one call to a single vkCmd command on commandBuffer. Every
 * method uses commandBuffer unchecked, so the owner must point it at a buffer in the recording
 * state before the first call. Fixed arguments fill what the interface leaves out: the graphics
 * bind point, inline subpass contents, both stencil faces and zero offsets. The extended dynamic
 * states go through the pfnCmd function pointers. The uint32_t parameters are cast to Vulkan enums
 * without any range check.
 */
#include "gpu/CommandRecorder.h"

#include "gpu/LayoutTransition.h"
#include "gpu/VulkanDevice.h"

namespace vk {

void VulkanRecorder::BeginRenderPass(const VkRenderPassBeginInfo& info) {
    // With inline contents the subpass is recorded directly into this buffer, so no secondary
    // command buffers may be executed inside it.
    vkCmdBeginRenderPass(commandBuffer, &info, VK_SUBPASS_CONTENTS_INLINE);
}

void VulkanRecorder::NextSubpass() { vkCmdNextSubpass(commandBuffer, VK_SUBPASS_CONTENTS_INLINE); }

void VulkanRecorder::EndRenderPass() { vkCmdEndRenderPass(commandBuffer); }

void VulkanRecorder::SetViewport(const VkViewport& viewport) { vkCmdSetViewport(commandBuffer, 0, 1, &viewport); }

void VulkanRecorder::SetScissor(const VkRect2D& scissor) { vkCmdSetScissor(commandBuffer, 0, 1, &scissor); }

void VulkanRecorder::BindPipeline(VkPipeline pipeline) {
    vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
}

void VulkanRecorder::PushConstants(VkPipelineLayout layout, uint32_t bytes, const void* data) {
    // The pipeline layout must declare push-constant ranges that cover bytes [0, bytes) for
    // exactly these two stages. Vulkan also requires bytes to be a multiple of 4; a 64-byte
    // matrix, for example, qualifies.
    vkCmdPushConstants(commandBuffer, layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, bytes, data);
}

// VkCullModeFlags is a plain 32-bit flag type, so no cast is needed.
void VulkanRecorder::SetCullMode(uint32_t cullMode) { pfnCmdSetCullMode(commandBuffer, cullMode); }

void VulkanRecorder::SetFrontFace(uint32_t frontFace) {
    pfnCmdSetFrontFace(commandBuffer, static_cast<VkFrontFace>(frontFace));
}

// The bool converts to VkBool32 as 1 or 0.
void VulkanRecorder::SetDepthWriteEnable(bool enable) { pfnCmdSetDepthWriteEnable(commandBuffer, enable); }

void VulkanRecorder::SetDepthCompareOp(uint32_t compareOp) {
    pfnCmdSetDepthCompareOp(commandBuffer, static_cast<VkCompareOp>(compareOp));
}

void VulkanRecorder::SetStencilTestEnable(bool enable) { pfnCmdSetStencilTestEnable(commandBuffer, enable); }

void VulkanRecorder::SetStencilOp(uint32_t failOp, uint32_t passOp, uint32_t depthFailOp, uint32_t compareOp) {
    pfnCmdSetStencilOp(commandBuffer, VK_STENCIL_FACE_FRONT_AND_BACK, static_cast<VkStencilOp>(failOp),
                       static_cast<VkStencilOp>(passOp), static_cast<VkStencilOp>(depthFailOp),
                       static_cast<VkCompareOp>(compareOp));
}

void VulkanRecorder::SetStencilWriteMask(uint32_t mask) {
    pfnCmdSetStencilWriteMask(commandBuffer, VK_STENCIL_FACE_FRONT_AND_BACK, mask);
}

void VulkanRecorder::SetStencilCompareMask(uint32_t mask) {
    pfnCmdSetStencilCompareMask(commandBuffer, VK_STENCIL_FACE_FRONT_AND_BACK, mask);
}

void VulkanRecorder::SetStencilReference(uint32_t reference) {
    pfnCmdSetStencilReference(commandBuffer, VK_STENCIL_FACE_FRONT_AND_BACK, reference);
}

void VulkanRecorder::BindDescriptorSets(VkPipelineLayout layout, uint32_t firstSet, uint32_t count,
                                        const VkDescriptorSet* sets, uint32_t dynamicOffsetCount,
                                        const uint32_t* dynamicOffsets) {
    vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, firstSet, count, sets,
                            dynamicOffsetCount, dynamicOffsets);
}

void VulkanRecorder::BindVertexBuffer(VkBuffer buffer) {
    // The API takes an array of offsets, so the zero needs an addressable local that lives through
    // the call.
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commandBuffer, 0, 1, &buffer, &offset);
}

void VulkanRecorder::BindIndexBuffer(VkBuffer buffer) {
    vkCmdBindIndexBuffer(commandBuffer, buffer, 0, VK_INDEX_TYPE_UINT32);
}

void VulkanRecorder::DrawIndexed(uint32_t indexCount, uint32_t instanceCount) {
    // Index fetch starts at index 0 and vertexOffset is 0, so each index is an absolute vertex
    // number in the bound vertex buffer.
    vkCmdDrawIndexed(commandBuffer, indexCount, instanceCount, 0, 0, 0);
}

void VulkanRecorder::CopyBuffer(VkBuffer source, VkBuffer target, const VkBufferCopy& region) {
    vkCmdCopyBuffer(commandBuffer, source, target, 1, &region);
}

void VulkanRecorder::MemoryBarrier(VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                                   VkPipelineStageFlags dstStage, VkAccessFlags dstAccess) {
    RecordMemoryBarrier(commandBuffer, srcStage, srcAccess, dstStage, dstAccess);
}

}  // namespace vk
