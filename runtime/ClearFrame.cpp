#include "runtime/ClearFrame.h"

#include <vulkan/vulkan.h>

#include "core/Color.h"
#include "gpu/FrameCommands.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowEvents.h"
#include "gpu/WindowFrame.h"
#include "gpu/WindowList.h"
#include "gpu/memory/FrameTransfers.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "runtime/FramePacing.h"

namespace orv::ClearFrame {

namespace {

bool IsDrawable(const orv::Window& window) {
    return !window.minimised && !window.changedThisFrame && window.swapchain != VK_NULL_HANDLE &&
           window.pixelSize.x > 0.0f && window.pixelSize.y > 0.0f;
}

// Every window's submission uses the one frame command buffer: before it is recorded again,
// every submission made from it must be finished.
void WaitForAllWindowFrames() {
    if (Graphics::inFlightFences.empty()) return;
    vkWaitForFences(vk::device, static_cast<uint32_t>(Graphics::inFlightFences.size()),
                    Graphics::inFlightFences.data(), VK_TRUE, UINT64_MAX);
}

void DrawWindow(orv::Window& window) {
    WaitForAllWindowFrames();
    vk::WindowFrame frame;
    if (!vk::AcquireWindowImage(window, frame)) return;
    VkCommandBuffer commandBuffer = vk::frameCommandBuffer;
    vkResetCommandBuffer(commandBuffer, 0);
    vk::BeginCommandBuffer(commandBuffer);
    vk::BeginWindowRenderPass(frame, commandBuffer, orv::Color{0.0f, 0.0f, 0.0f, 1.0f});
    vkCmdEndRenderPass(commandBuffer);
    vk::EndCommandBuffer(commandBuffer);
    vk::SubmitAndPresent(frame, commandBuffer);
}

// The frame begin's GPU half: this frame's globals, then (after the previous frame's work is
// done) descriptor writes, buffer commands, deferred destruction and the staged copies.
void BeginFrame() {
    Graphics::GlobalsBlock globals;
    globals.shaderTime = Orv::shaderTime;
    if (Graphics::mainWindow) {
        globals.width = Graphics::mainWindow->pixelSize.x;
        globals.height = Graphics::mainWindow->pixelSize.y;
    }
    Graphics::WriteGlobalsBuffer(globals);
    vk::FlushFrameTransfers();
}

}  // namespace

void Prepare() {
    if (!vk::device) return;
    Graphics::ProcessWindowEvents();
    BeginFrame();
}

void DrawWindows() {
    if (!vk::device || !vk::frameCommandBuffer) return;
    for (orv::Window* window : Graphics::windows)
        if (IsDrawable(*window)) DrawWindow(*window);
}

}  // namespace orv::ClearFrame
