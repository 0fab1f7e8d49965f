#include "render/BlitRecording.h"

#include "gpu/LayoutTransition.h"
#include "gpu/Swapchain.h"
#include "gpu/Window.h"
#include "render/Blitting.h"
#include "render/Renderer2D.h"
#include "render/VkRender.h"
#include "scene/Camera.h"

namespace VkRender {

namespace {

bool Recordable(const orv::BlitPass& pass) { return pass.enabled && pass.HasSets(); }

size_t CountRecordable(orv::BlitChain& chain) {
    size_t count = 0;
    for (const orv::BlitPass& pass : chain.passes) count += Recordable(pass) ? 1 : 0;
    return count;
}

// What a render pass just wrote into a blit image (or depth image A) is sampled next: its
// writes must land first. The pass's own final transition already made the image readable.
void AfterWritingBlitImage(VkCommandBuffer cmd) {
    vk::RecordMemoryBarrier(cmd, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                            VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT);
}

// A plain viewport: the images hold the scene top row first, as the window shows it, and the
// quad's texture coordinates run from the top left there; a flipped one turns the picture over.
void SetViewport(VkCommandBuffer cmd, VkExtent2D extent) {
    const VkViewport viewport{0, 0, float(extent.width), float(extent.height), 0, 1};
    const VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);
}

void BeginPass(VkCommandBuffer cmd, VkRenderPass pass, VkFramebuffer framebuffer, VkExtent2D extent) {
    // The blitting camera's clear colour as stored (not converted); depth cleared to 0.
    const orv::Color clear = Blitting::BlitCamera()->clearColor;
    VkClearValue values[2]{};
    values[0].color = {{clear.r, clear.g, clear.b, clear.a}};
    values[1].depthStencil = {0.0f, 0};
    VkRenderPassBeginInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    info.renderPass = pass;
    info.framebuffer = framebuffer;
    info.renderArea = {{0, 0}, extent};
    info.clearValueCount = 2;
    info.pClearValues = values;
    vkCmdBeginRenderPass(cmd, &info, VK_SUBPASS_CONTENTS_INLINE);
}

VkExtent2D PixelExtent(const orv::Camera& camera) {
    return {uint32_t(camera.GetPixelSize().x), uint32_t(camera.GetPixelSize().y)};
}

}  // namespace

bool HasBlits(const orv::Camera& camera) {
    return Blitting::instance != nullptr && Blitting::BlitCamera() != nullptr &&
           CountRecordable(const_cast<orv::Camera&>(camera).blitChain) > 0;
}

void BeginBlitCamera(VkCommandBuffer cmd, orv::Camera& camera, VkFramebuffer& framebuffer, VkExtent2D& extent) {
    Blitting& blitting = *Blitting::instance;
    blitting.Swap(cmd);
    blitting.SetCamera(&camera, &camera.blitChain);
    camera.blitCommand.ResetPassIndex();
    blitting.depthA.image.TransitionLayout(VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, cmd);
    framebuffer = camera.blitCommand.GetOtherFramebuffer(blitting.toggle);
    extent = PixelExtent(camera);
}

BlitDestination WindowDestination(const orv::Window& window) {
    return {Graphics::mainRenderPass, window.CurrentFramebuffer(), window.swapchainExtent};
}

void RecordBlitPasses(VkCommandBuffer cmd, orv::Camera& camera, const BlitDestination& destination) {
    Blitting& blitting = *Blitting::instance;
    orv::Camera& blitCamera = *Blitting::BlitCamera();
    orv::BlitChain& chain = camera.blitChain;
    // The camera's passes left its image shader-readable (their final layout) and depth image A
    // an attachment; the depth is sampled from here on.
    blitting.GetOtherTarget().colour.layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    AfterWritingBlitImage(cmd);
    blitting.depthA.image.TransitionLayout(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, cmd);
    blitting.laterPass = 0;
    const size_t total = CountRecordable(chain);
    size_t recorded = 0;
    for (size_t i = 0; i < chain.Count(); ++i) {
        orv::BlitPass& pass = chain.At(i);
        if (!Recordable(pass)) continue;
        const bool last = ++recorded == total;
        blitting.Swap(cmd);  // what was just drawn becomes the sampled image
        blitting.SetCamera(&camera, &chain);
        const VkExtent2D extent = last ? destination.extent : PixelExtent(blitCamera);
        SetViewport(cmd, extent);
        if (last)
            BeginPass(cmd, destination.renderPass, destination.framebuffer, extent);
        else
            BeginPass(cmd, Blitting::renderPass, blitCamera.blitCommand.GetOtherFramebuffer(blitting.toggle), extent);
        camera.blitCommand.passIndex = int32_t(i);
        DrawBlitQuad(cmd, *blitting.GetCurrentTarget().quadRenderer, pass.material,
                     pass.SetFor(blitting.laterPass != 0, blitting.toggle));
        vkCmdEndRenderPass(cmd);
        if (!last) {
            blitting.GetOtherTarget().colour.layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
            AfterWritingBlitImage(cmd);
        }
        blitting.laterPass = 1;
    }
    blitting.depthA.image.TransitionLayout(VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, cmd);
}

}  // namespace VkRender
