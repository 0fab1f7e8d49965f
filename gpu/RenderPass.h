#pragma once
// Render passes of windows, cameras and post-processing, and the format and image-view helpers
// that windows, textures and render targets share.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace vk {

/// A render pass as plain data: attachment 0 is colour, attachment 1 (when present) is
/// depth-stencil. Built by DescribeRenderPass, turned into a VkRenderPass by CreateRenderPass.
struct RenderPassLayout {
    /// Which attachments one subpass writes or tests.
    struct Subpass {
        bool colour = false;
        bool depth = false;
    };
    std::vector<VkAttachmentDescription> attachments;
    std::vector<Subpass> subpasses;
    std::vector<VkSubpassDependency> dependencies;
};

/// One attachment of `format` at the engine's sample count; its stencil is never stored.
VkAttachmentDescription DescribeAttachment(VkFormat format, VkAttachmentLoadOp loadOp, VkAttachmentStoreOp storeOp,
                                           VkAttachmentLoadOp stencilLoadOp, VkImageLayout initialLayout,
                                           VkImageLayout finalLayout);

/// The one external dependency every render pass carries (window, camera, render texture):
/// earlier colour and depth writes land before the pass's loads, transitions and writes. Render
/// passes must agree on it to be compatible with the pipelines built on the main render pass.
VkSubpassDependency SharedExternalDependency();

/// The layout of a pass with the given load ops: with `depthPrepass` a depth-only subpass 0 and
/// a colour subpass 1 that tests against its depth; the colour attachment ends shader-readable
/// with `colourToShaderRead`, else ready to present. A depth pre-pass always has a depth
/// attachment.
RenderPassLayout DescribeRenderPass(VkFormat colourFormat, VkFormat depthFormat, VkAttachmentLoadOp colourLoadOp,
                                    VkAttachmentLoadOp depthLoadOp, bool depthPrepass, bool colourToShaderRead,
                                    bool withDepth);

/// Creates a render pass on the main window's swapchain format and the stencil depth format.
/// Failure: logs "Failed to create render pass", `out` stays null, returns false.
bool CreateRenderPass(VkRenderPass& out, VkAttachmentLoadOp colourLoadOp, VkAttachmentLoadOp depthLoadOp,
                      bool depthPrepass, bool colourToShaderRead, bool withDepth);

/// The depth format windows and cameras use: D32_SFLOAT_S8_UINT or D24_UNORM_S8_UINT with
/// stencil, D32_SFLOAT without; UNDEFINED (with a logged error) when the device has none.
VkFormat FindDepthFormat(bool stencil);

/// The first candidate whose `tiling` features hold every bit of `features`; UNDEFINED with the
/// error "Failed to find a supported format" when none does.
VkFormat FindSupportedFormat(const std::vector<VkFormat>& candidates, VkImageTiling tiling,
                             VkFormatFeatureFlags features);

/// A 2D view of layer 0 with `mipLevels` levels from mip 0; null with "Failed to create image
/// view!" on failure.
VkImageView CreateImageView(VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t mipLevels);

}  // namespace vk
