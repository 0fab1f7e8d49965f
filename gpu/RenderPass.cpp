/*
 * Describes render passes as plain data and turns those descriptions into Vulkan render passes; it
 * also provides the depth-format search and image-view helpers. DescribeRenderPass always puts
 * colour at attachment 0 and, when depth is requested or implied by a pre-pass, depth at
 * attachment 1. It builds both through DescribeAttachment, which applies Graphics::sampleCount to
 * every attachment. It lists each subpass's colour and depth use and adds the shared external
 * dependency, plus a pre-pass dependency when there is a pre-pass. CreateRenderPass feeds the main
 * window's swapchain format and the stencil depth format into that description. It then maps each
 * subpass's flags to fixed attachment references and calls vkCreateRenderPass.
 */
#include "gpu/RenderPass.h"

#include "core/Log.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Swapchain.h"
#include "gpu/WindowList.h"

namespace vk {

namespace {

// With LOAD and toShaderRead, the attachment starts and ends in SHADER_READ_ONLY_OPTIMAL. With
// CLEAR and no shader read, it goes from UNDEFINED to PRESENT_SRC_KHR.
VkAttachmentDescription ColourAttachment(VkFormat format, VkAttachmentLoadOp loadOp, bool toShaderRead) {
    const VkImageLayout finalLayout =
        toShaderRead ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    // Loading keeps the previous contents, which are in the pass's final layout.
    const VkImageLayout initialLayout = loadOp == VK_ATTACHMENT_LOAD_OP_LOAD ? finalLayout : VK_IMAGE_LAYOUT_UNDEFINED;
    // Colour is always stored, and the stencil load op is DONT_CARE because colour formats have no
    // stencil.
    return DescribeAttachment(format, loadOp, VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                              initialLayout, finalLayout);
}

// A pass whose colour is sampled afterwards (blit images, render textures) may have its depth
// sampled too (depth of field): its depth is stored.
VkAttachmentDescription DepthAttachment(VkFormat format, VkAttachmentLoadOp loadOp, bool store) {
    // Depth both enters and leaves the pass in the attachment layout, so a following pass that
    // loads it needs no transition.
    const VkImageLayout depthLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    // The stencil is always cleared and never stored. Depth is stored only when the caller passes
    // true, which DescribeRenderPass does exactly when the colour ends shader-readable.
    return DescribeAttachment(format, loadOp, store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE,
                              VK_ATTACHMENT_LOAD_OP_CLEAR,
                              loadOp == VK_ATTACHMENT_LOAD_OP_LOAD ? depthLayout : VK_IMAGE_LAYOUT_UNDEFINED,
                              depthLayout);
}

// Both early and late fragment tests are included, because a depth test or write can run in either
// stage depending on the shader.
constexpr VkPipelineStageFlags kFragmentTests =
    VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;

}  // namespace

VkAttachmentDescription DescribeAttachment(VkFormat format, VkAttachmentLoadOp loadOp, VkAttachmentStoreOp storeOp,
                                           VkAttachmentLoadOp stencilLoadOp, VkImageLayout initialLayout,
                                           VkImageLayout finalLayout) {
    VkAttachmentDescription description{};
    description.format = format;
    // The cast requires Graphics::sampleCount to hold a single valid VkSampleCountFlagBits value,
    // such as 1, 2, 4 or 8.
    description.samples = static_cast<VkSampleCountFlagBits>(Graphics::sampleCount);
    description.loadOp = loadOp;
    description.storeOp = storeOp;
    description.stencilLoadOp = stencilLoadOp;
    description.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    description.initialLayout = initialLayout;
    description.finalLayout = finalLayout;
    return description;
}

VkSubpassDependency SharedExternalDependency() {
    // A camera's passes follow one another on the same attachments: the previous pass's colour
    // and depth writes must land before this pass's layout transitions, loads and writes. The
    // dependency is the same whatever the load ops, so that every pass stays compatible with the
    // main render pass the pipelines and framebuffers are built for.
    VkSubpassDependency external{};
    external.srcSubpass = VK_SUBPASS_EXTERNAL;
    external.dstSubpass = 0;
    external.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | kFragmentTests;
    external.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    external.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | kFragmentTests;
    external.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT |
                             VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    return external;
}

RenderPassLayout DescribeRenderPass(VkFormat colourFormat, VkFormat depthFormat, VkAttachmentLoadOp colourLoadOp,
                                    VkAttachmentLoadOp depthLoadOp, bool depthPrepass, bool colourToShaderRead,
                                    bool withDepth) {
    // A depth pre-pass cannot exist without a depth attachment, so it forces one even when
    // withDepth is false.
    const bool depth = withDepth || depthPrepass;
    RenderPassLayout layout;
    layout.attachments.push_back(ColourAttachment(colourFormat, colourLoadOp, colourToShaderRead));
    // Passes colourToShaderRead as `store`: only passes whose colour is read later keep their
    // depth contents.
    if (depth) layout.attachments.push_back(DepthAttachment(depthFormat, depthLoadOp, colourToShaderRead));

    // Each entry is {colour, depth}. A pre-pass gives subpass 0 as depth only and subpass 1 as
    // colour with depth. Otherwise there is one colour subpass, which uses depth only if the
    // attachment exists.
    if (depthPrepass)
        layout.subpasses = {{false, true}, {true, true}};
    else
        layout.subpasses = {{true, depth}};

    // Added first and unconditionally, so every pass's dependency list starts with the same entry.
    layout.dependencies.push_back(SharedExternalDependency());

    if (depthPrepass) {
        // The colour subpass tests against the depth the pre-pass wrote: its tests must wait
        // for those writes.
        VkSubpassDependency prepass{};
        prepass.srcSubpass = 0;
        prepass.dstSubpass = 1;
        prepass.srcStageMask = kFragmentTests;
        prepass.srcAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
        prepass.dstStageMask = kFragmentTests;
        prepass.dstAccessMask =
            VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
        // A by-region dependency is enough because each fragment of subpass 1 tests only the depth
        // its own pixel received in subpass 0.
        prepass.dependencyFlags = VK_DEPENDENCY_BY_REGION_BIT;
        layout.dependencies.push_back(prepass);
    }
    return layout;
}

bool CreateRenderPass(VkRenderPass& out, VkAttachmentLoadOp colourLoadOp, VkAttachmentLoadOp depthLoadOp,
                      bool depthPrepass, bool colourToShaderRead, bool withDepth) {
    const RenderPassLayout layout =
        DescribeRenderPass(Graphics::mainWindow->swapchainFormat, FindDepthFormat(true), colourLoadOp, depthLoadOp,
                           depthPrepass, colourToShaderRead, withDepth);

    // The fixed indices 0 and 1 match the attachment order in DescribeRenderPass. depthRef is
    // referenced only by subpasses with depth set, and that happens only when attachment 1 exists.
    const VkAttachmentReference colourRef{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depthRef{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    // The descriptions point at colourRef and depthRef, which live on this stack frame; they must
    // outlive the vkCreateRenderPass call below.
    std::vector<VkSubpassDescription> subpasses;
    for (const RenderPassLayout::Subpass& pass : layout.subpasses) {
        VkSubpassDescription subpass{};
        subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
        subpass.colorAttachmentCount = pass.colour ? 1 : 0;
        subpass.pColorAttachments = pass.colour ? &colourRef : nullptr;
        subpass.pDepthStencilAttachment = pass.depth ? &depthRef : nullptr;
        subpasses.push_back(subpass);
    }

    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = static_cast<uint32_t>(layout.attachments.size());
    info.pAttachments = layout.attachments.data();
    info.subpassCount = static_cast<uint32_t>(subpasses.size());
    info.pSubpasses = subpasses.data();
    info.dependencyCount = static_cast<uint32_t>(layout.dependencies.size());
    info.pDependencies = layout.dependencies.data();
    if (vkCreateRenderPass(device, &info, nullptr, &out) != VK_SUCCESS) {
        LogError("Failed to create render pass");
        // Explicitly resets `out` to null, so callers can test the handle as well as the return
        // value.
        out = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

VkFormat FindDepthFormat(bool stencil) {
    // The candidates are tried in order, so D32_SFLOAT_S8_UINT wins over D24_UNORM_S8_UINT when
    // both support depth-stencil attachment use.
    if (stencil)
        return FindSupportedFormat({VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT},
                                   VK_IMAGE_TILING_OPTIMAL, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT);
    return FindSupportedFormat({VK_FORMAT_D32_SFLOAT}, VK_IMAGE_TILING_OPTIMAL,
                               VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT);
}

VkFormat FindSupportedFormat(const std::vector<VkFormat>& candidates, VkImageTiling tiling,
                             VkFormatFeatureFlags features) {
    for (VkFormat format : candidates) {
        VkFormatProperties properties;
        vkGetPhysicalDeviceFormatProperties(physicalDevice, format, &properties);
        const VkFormatFeatureFlags offered =
            tiling == VK_IMAGE_TILING_LINEAR ? properties.linearTilingFeatures : properties.optimalTilingFeatures;
        // Every requested bit must be offered; extra offered bits do not matter. For example, a
        // format with the depth-stencil bit plus sampling passes a request for the depth-stencil
        // bit alone.
        if ((offered & features) == features) return format;
    }
    LogError("Failed to find a supported format");
    // Callers receive UNDEFINED and must check for it; the loop never falls back to a candidate
    // that lacks a feature.
    return VK_FORMAT_UNDEFINED;
}

VkImageView CreateImageView(VkImage image, VkFormat format, VkImageAspectFlags aspect, uint32_t mipLevels) {
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = format;
    // The subresource range is written in the order aspect, base mip 0, `mipLevels` levels, base
    // layer 0, and one layer.
    info.subresourceRange = {aspect, 0, mipLevels, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    if (vkCreateImageView(device, &info, nullptr, &view) != VK_SUCCESS) {
        LogError("Failed to create image view!");
        return VK_NULL_HANDLE;
    }
    return view;
}

}  // namespace vk
