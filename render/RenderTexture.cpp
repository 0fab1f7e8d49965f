/*
 * A double-buffered offscreen target: two attachment sets, each with optional colour and depth
 * images, views, samplers and a framebuffer, share one render pass. otherIndex names the set being
 * drawn into (PrepassFramebuffer uses it) and currentIndex the set shaders sample; Swap flips
 * both, SelectCurrent copies the current set's colour handles into the base texture's fields, and
 * UpdateDescriptorSets rewrites every registered material binding to that set. The constructor
 * must run in its order: formats, then the render pass, then the attachments whose framebuffers
 * need that pass, then the colour layouts, then the selection. The destructor detaches the cameras
 * and hands every GPU object to the deferred destroy calls.
 */
#include "render/RenderTexture.h"

#include <algorithm>
#include <array>

#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/DeferredDestruction.h"
#include "gpu/LayoutTransition.h"
#include "gpu/RenderPass.h"
#include "gpu/SingleTimeCommands.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "scene/Camera.h"

namespace orv {

namespace {

// Transfer source too, so what a camera drew can be read back (tests, screenshots).
constexpr VkImageUsageFlags kColourUsage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                           VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
// Unlike colour, depth has no transfer-source usage, so it cannot be copied out of the image.
constexpr VkImageUsageFlags kDepthUsage =
    VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;

}  // namespace

// Pipelines are built on the main render pass: the colour attachment must share its format.
VkFormat RenderTexture::MainColourFormat() {
    // Falls back to kDefaultColourFormat when there is no main window or its swapchain format is
    // still undefined.
    const Window* main = Graphics::mainWindow;
    return main != nullptr && main->swapchainFormat != VK_FORMAT_UNDEFINED ? main->swapchainFormat
                                                                           : kDefaultColourFormat;
}

// A min filter of kFilterDefault copies the mag filter: mag linear with kFilterDefault gives
// linear for both. colourFormat is set before CreateRenderPass reads it; depthFormat is only
// chosen when depth is requested.
RenderTexture::RenderTexture(uint16_t newWidth, uint16_t newHeight, bool colour, bool depth, uint8_t mag,
                             uint8_t min) {
    magFilter = mag;
    minFilter = min == kFilterDefault ? mag : min;
    anisotropy = false;
    hasColour = colour;
    hasDepth = depth;
    width = newWidth;
    height = newHeight;
    colourFormat = MainColourFormat();
    if (depth) depthFormat = vk::FindDepthFormat(true);
    // Only a warning: construction goes on, CreateRenderPass makes no pass, and CreateAttachment
    // then makes no framebuffer.
    if (!CanBeCameraTarget()) LogWarning("RenderTexture made without colour or depth: no camera can render into it.");
    CreateRenderPass();
    // Each set gets its own images, views and samplers; both sets use the single render pass.
    for (Attachment& set : attachments) CreateAttachment(set);
    PrepareLayouts();
    SelectCurrent();
}

// One subpass over whichever attachments exist, cleared at the start. Colour ends
// shader-readable, as a camera's passes into a render texture leave it; depth is kept for
// sampling. With both attachments it is compatible with a camera's target passes, which draw
// through its framebuffers.
void RenderTexture::CreateRenderPass() {
    if (!CanBeCameraTarget()) return;
    std::vector<VkAttachmentDescription> descriptions;
    VkAttachmentReference colourRef{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    // Depth is attachment 1 behind colour, or 0 alone, matching the order descriptions are pushed
    // below and views are placed in CreateFramebuffer.
    VkAttachmentReference depthRef{hasColour ? 1u : 0u, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    if (hasColour)
        descriptions.push_back(vk::DescribeAttachment(colourFormat, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                                      VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                                                      VK_IMAGE_LAYOUT_UNDEFINED,
                                                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL));
    if (hasDepth)
        descriptions.push_back(vk::DescribeAttachment(depthFormat, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                                      VK_ATTACHMENT_STORE_OP_STORE, VK_ATTACHMENT_LOAD_OP_CLEAR,
                                                      VK_IMAGE_LAYOUT_UNDEFINED,
                                                      VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL));
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    // colourRef and depthRef are locals whose addresses the subpass holds; they live until
    // vkCreateRenderPass has returned.
    subpass.colorAttachmentCount = hasColour ? 1 : 0;
    subpass.pColorAttachments = hasColour ? &colourRef : nullptr;
    subpass.pDepthStencilAttachment = hasDepth ? &depthRef : nullptr;
    const VkSubpassDependency external = vk::SharedExternalDependency();

    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = static_cast<uint32_t>(descriptions.size());
    info.pAttachments = descriptions.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 1;
    info.pDependencies = &external;
    // A failed pass is fatal rather than leaving a texture without one.
    if (vkCreateRenderPass(vk::device, &info, nullptr, &renderPass) != VK_SUCCESS)
        FatalError("Failed to create render pass for render texture.");
}

// Repeat addressing, no anisotropy, and compareEnable left zero, so compareOp ALWAYS takes no
// part; the images have one mip level. Returns null on failure and leaves the decision to the
// caller.
VkSampler RenderTexture::CreateSampler() const {
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = static_cast<VkFilter>(magFilter);
    info.minFilter = static_cast<VkFilter>(minFilter);
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    info.addressModeU = info.addressModeV = info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.anisotropyEnable = VK_FALSE;
    info.compareOp = VK_COMPARE_OP_ALWAYS;
    info.borderColor = VK_BORDER_COLOR_INT_TRANSPARENT_BLACK;
    VkSampler sampler = VK_NULL_HANDLE;
    if (vkCreateSampler(vk::device, &info, nullptr, &sampler) != VK_SUCCESS) return VK_NULL_HANDLE;
    return sampler;
}

void RenderTexture::CreateAttachment(Attachment& set) {
    if (hasDepth) {
        // The depth view spans both the depth and stencil aspects, so it relies on the format
        // FindDepthFormat(true) returns having both.
        vk::CreateImage(width, height, 1, depthFormat, VK_IMAGE_TILING_OPTIMAL, kDepthUsage,
                        VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, set.depthImage, &set.depthMemory, false);
        set.depthView = vk::CreateImageView(set.depthImage, depthFormat,
                                            VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 1);
        set.depthSampler = CreateSampler();
        if (set.depthSampler == VK_NULL_HANDLE) FatalError("Failed to create depth Image for RenderTexture");
        // These flags tell the destructor which handles of the set were made and must be released.
        set.depthCreated = true;
    }
    if (hasColour) {
        // Colour uses the vk::Image wrapper, which tracks its layout for PrepareLayouts and Swap;
        // depth keeps raw handles.
        set.colourImage = vk::Image(width, height, 1, colourFormat, VK_IMAGE_TILING_OPTIMAL, kColourUsage,
                                    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VK_IMAGE_ASPECT_COLOR_BIT, &set.colourMemory,
                                    false);
        set.colourView = vk::CreateImageView(set.colourImage.image, colourFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
        set.colourSampler = CreateSampler();
        if (set.colourSampler == VK_NULL_HANDLE) FatalError("Failed to create Image for RenderTexture");
        set.colourCreated = true;
    }
    // Without a render pass, which needs colour or depth, the set gets no framebuffer.
    if (renderPass == VK_NULL_HANDLE) return;
    set.framebuffer = CreateFramebuffer(set, renderPass);
    if (set.framebuffer == VK_NULL_HANDLE) FatalError("Failed to create framebuffer for render texture.");
}

// The set's colour view, then its depth view, on `pass`.
VkFramebuffer RenderTexture::CreateFramebuffer(const Attachment& set, VkRenderPass pass) const {
    std::array<VkImageView, 2> views{};
    uint32_t viewCount = 0;
    if (hasColour) views[viewCount++] = set.colourView;
    if (hasDepth) views[viewCount++] = set.depthView;
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = pass;
    info.attachmentCount = viewCount;
    info.pAttachments = views.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (vkCreateFramebuffer(vk::device, &info, nullptr, &framebuffer) != VK_SUCCESS) return VK_NULL_HANDLE;
    return framebuffer;
}

// Made on first request for the set being drawn into, on the given prepass pass, and cached in
// that set; once made it is returned whatever pass a later call passes. A failure logs, returns
// null and is tried again on the next call.
VkFramebuffer RenderTexture::PrepassFramebuffer(VkRenderPass prepassPass) {
    Attachment& set = attachments[otherIndex];
    if (set.prepassFramebuffer == VK_NULL_HANDLE && prepassPass != VK_NULL_HANDLE) {
        set.prepassFramebuffer = CreateFramebuffer(set, prepassPass);
        if (set.prepassFramebuffer == VK_NULL_HANDLE) LogError("Unable to create framebuffer.");
    }
    return set.prepassFramebuffer;
}

// Both sets start shader-readable: the sampled one is read in that layout, and a pass into the
// other either clears it (from any layout) or loads it from there, as its last pass left it.
void RenderTexture::PrepareLayouts() {
    // Only colour is moved to a layout here; depth's pass starts from UNDEFINED and clears it.
    if (!hasColour) return;
    VkCommandBuffer cmd = vk::BeginSingleTimeCommands();
    for (Attachment& set : attachments) set.colourImage.TransitionLayout(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, cmd);
    vk::EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
}

// Cameras are detached first so none keeps drawing into attachments about to be released.
RenderTexture::~RenderTexture() {
    for (Camera* camera : cameras)
        if (camera != nullptr) camera->DetachRenderTarget(true);
    // Each handle goes to a deferred destroy call rather than being destroyed now; only the
    // flagged or non-null handles are passed.
    for (Attachment& set : attachments) {
        if (set.colourCreated) {
            set.colourImage.Release();
            vk::DeferDestroyImageView(set.colourView);
            vk::DeferDestroySampler(set.colourSampler);
            vk::DeferFreeMemory(set.colourMemory);
        }
        if (set.depthCreated) {
            vk::DeferDestroyImage(set.depthImage);
            vk::DeferDestroyImageView(set.depthView);
            vk::DeferDestroySampler(set.depthSampler);
            vk::DeferFreeMemory(set.depthMemory);
        }
        if (set.framebuffer != VK_NULL_HANDLE) vk::DeferDestroyFramebuffer(set.framebuffer);
        if (set.prepassFramebuffer != VK_NULL_HANDLE) vk::DeferDestroyFramebuffer(set.prepassFramebuffer);
    }
    if (renderPass != VK_NULL_HANDLE) vk::DeferDestroyRenderPass(renderPass);
    // The base texture made no GPU objects of its own; these are copies of the sets' handles.
    view = viewUnorm = VK_NULL_HANDLE;
    sampler = VK_NULL_HANDLE;
}

// No duplicate check: adding the same user twice makes two entries, and removing one leaves the
// other.
void RenderTexture::AddDescriptorUser(Material* material, uint32_t binding, VkDescriptorSet set) {
    descriptorUsers.push_back({material, binding, set});
}

// A null set matches any set for that material and binding; only the first match is erased.
void RenderTexture::RemoveDescriptorUser(Material* material, uint32_t binding, VkDescriptorSet set) {
    auto user = std::find_if(descriptorUsers.begin(), descriptorUsers.end(), [&](const DescriptorUser& u) {
        return u.material == material && u.binding == binding && (set == VK_NULL_HANDLE || u.set == set);
    });
    if (user != descriptorUsers.end()) descriptorUsers.erase(user);
}

// Drops every binding of the material, whatever its set or binding number.
void RenderTexture::RemoveDescriptorUsersOf(const Material* material) {
    std::erase_if(descriptorUsers, [&](const DescriptorUser& u) { return u.material == material; });
}

// With current 0 and other 1 this gives current 1 and other 0, so the set just drawn becomes the
// sampled one and the old one is drawn into next. Marking it written makes CurrentColourOrWhite
// return it from now on.
void RenderTexture::Swap(VkCommandBuffer commandBuffer) {
    currentIndex = static_cast<uint8_t>((currentIndex + 1) % 2);
    otherIndex = static_cast<uint8_t>((otherIndex + 1) % 2);
    attachments[currentIndex].colourWritten = true;
    SelectCurrent();
    if (!hasColour) return;
    // The pass that drew the set left it shader-readable; its colour writes become visible to
    // the shaders that sample it from here on.
    attachments[currentIndex].colourImage.layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    vk::RecordMemoryBarrier(commandBuffer, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                            VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                            VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                            VK_ACCESS_SHADER_READ_BIT);
}

// Whatever samples this as a plain texture reads the current set's colour through these base
// fields.
void RenderTexture::SelectCurrent() {
    const Attachment& current = attachments[currentIndex];
    currentImage = current.colourImage.image;
    sampler = current.colourSampler;
    view = viewUnorm = current.colourView;
}

// Until a Swap has marked the current set written, or without colour, it gives the default white
// texture's view and sampler, or null handles when there is no default texture.
void RenderTexture::CurrentColourOrWhite(VkImageView& outView, VkSampler& outSampler) const {
    const Attachment& current = attachments[currentIndex];
    if (current.colourCreated && current.colourWritten) {
        outView = current.colourView;
        outSampler = current.colourSampler;
        return;
    }
    const Texture* white = defaultTexture.Get();
    outView = white ? white->view : VK_NULL_HANDLE;
    outSampler = white ? white->sampler : VK_NULL_HANDLE;
}

// Immediate, not queued: the frame calls it right after the camera's submission finished, when
// no command buffer using these sets is in flight, and the next recording must see the new image.
void RenderTexture::UpdateDescriptorSets() {
    // One image info is shared by every write, and all the writes go in a single
    // vkUpdateDescriptorSets call.
    if (descriptorUsers.empty() || !hasColour) return;
    const Attachment& current = attachments[currentIndex];
    const VkDescriptorImageInfo image{current.colourSampler, current.colourView,
                                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    std::vector<VkWriteDescriptorSet> writes;
    writes.reserve(descriptorUsers.size());
    for (const DescriptorUser& user : descriptorUsers) {
        VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        write.dstSet = user.set;
        write.dstBinding = user.binding;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        write.pImageInfo = &image;
        writes.push_back(write);
    }
    vkUpdateDescriptorSets(vk::device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
}

}  // namespace orv
