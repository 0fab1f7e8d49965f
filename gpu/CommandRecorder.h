#pragma once
// The seam between the frame renderer's recording logic and Vulkan: every command the renderer
// records goes through a CommandRecorder. `VulkanRecorder` forwards to a command buffer; tests
// put a recorder of their own in its place and read the command stream back without a device.
#include <vulkan/vulkan.h>

#include <cstdint>

namespace vk {

/// The commands a frame records. Values are Vulkan's; the dynamic states are the extended
/// dynamic-state entry points. Main thread only.
class CommandRecorder {
public:
    virtual ~CommandRecorder() = default;

    virtual void BeginRenderPass(const VkRenderPassBeginInfo& info) = 0;
    virtual void NextSubpass() = 0;
    virtual void EndRenderPass() = 0;
    virtual void SetViewport(const VkViewport& viewport) = 0;
    virtual void SetScissor(const VkRect2D& scissor) = 0;
    virtual void BindPipeline(VkPipeline pipeline) = 0;
    /// `bytes` of push constants for the vertex and fragment stages, from offset 0.
    virtual void PushConstants(VkPipelineLayout layout, uint32_t bytes, const void* data) = 0;
    virtual void SetCullMode(uint32_t cullMode) = 0;
    virtual void SetFrontFace(uint32_t frontFace) = 0;
    virtual void SetDepthWriteEnable(bool enable) = 0;
    virtual void SetDepthCompareOp(uint32_t compareOp) = 0;
    virtual void SetStencilTestEnable(bool enable) = 0;
    /// Both faces.
    virtual void SetStencilOp(uint32_t failOp, uint32_t passOp, uint32_t depthFailOp, uint32_t compareOp) = 0;
    virtual void SetStencilWriteMask(uint32_t mask) = 0;
    virtual void SetStencilCompareMask(uint32_t mask) = 0;
    virtual void SetStencilReference(uint32_t reference) = 0;
    /// Graphics bind point; `count` sets from set number `firstSet`.
    virtual void BindDescriptorSets(VkPipelineLayout layout, uint32_t firstSet, uint32_t count,
                                    const VkDescriptorSet* sets, uint32_t dynamicOffsetCount,
                                    const uint32_t* dynamicOffsets) = 0;
    /// Binding 0, offset 0.
    virtual void BindVertexBuffer(VkBuffer buffer) = 0;
    /// Offset 0, 32-bit indices.
    virtual void BindIndexBuffer(VkBuffer buffer) = 0;
    /// From index 0, vertex offset 0, first instance 0.
    virtual void DrawIndexed(uint32_t indexCount, uint32_t instanceCount) = 0;
    virtual void CopyBuffer(VkBuffer source, VkBuffer target, const VkBufferCopy& region) = 0;
    /// A global memory barrier.
    virtual void MemoryBarrier(VkPipelineStageFlags srcStage, VkAccessFlags srcAccess, VkPipelineStageFlags dstStage,
                               VkAccessFlags dstAccess) = 0;
};

/// Records into `commandBuffer`.
class VulkanRecorder final : public CommandRecorder {
public:
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;

    void BeginRenderPass(const VkRenderPassBeginInfo& info) override;
    void NextSubpass() override;
    void EndRenderPass() override;
    void SetViewport(const VkViewport& viewport) override;
    void SetScissor(const VkRect2D& scissor) override;
    void BindPipeline(VkPipeline pipeline) override;
    void PushConstants(VkPipelineLayout layout, uint32_t bytes, const void* data) override;
    void SetCullMode(uint32_t cullMode) override;
    void SetFrontFace(uint32_t frontFace) override;
    void SetDepthWriteEnable(bool enable) override;
    void SetDepthCompareOp(uint32_t compareOp) override;
    void SetStencilTestEnable(bool enable) override;
    void SetStencilOp(uint32_t failOp, uint32_t passOp, uint32_t depthFailOp, uint32_t compareOp) override;
    void SetStencilWriteMask(uint32_t mask) override;
    void SetStencilCompareMask(uint32_t mask) override;
    void SetStencilReference(uint32_t reference) override;
    void BindDescriptorSets(VkPipelineLayout layout, uint32_t firstSet, uint32_t count, const VkDescriptorSet* sets,
                            uint32_t dynamicOffsetCount, const uint32_t* dynamicOffsets) override;
    void BindVertexBuffer(VkBuffer buffer) override;
    void BindIndexBuffer(VkBuffer buffer) override;
    void DrawIndexed(uint32_t indexCount, uint32_t instanceCount) override;
    void CopyBuffer(VkBuffer source, VkBuffer target, const VkBufferCopy& region) override;
    void MemoryBarrier(VkPipelineStageFlags srcStage, VkAccessFlags srcAccess, VkPipelineStageFlags dstStage,
                       VkAccessFlags dstAccess) override;
};

}  // namespace vk
