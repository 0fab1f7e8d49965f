#include "gpu/WindowFrame.h"

#include <string>

#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/SingleTimeCommands.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowEvents.h"

namespace vk {

PFN_vkAcquireNextImageKHR acquireNextImage = &vkAcquireNextImageKHR;

namespace {
constexpr uint64_t kAcquireTimeout = 1'000'000'000;  // ns

void QueueRebuild(const orv::Window& window) {
    Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, static_cast<int32_t>(window.id)});
}

// A submission that only waits for `semaphore`: its signal is spent, so the next acquire may
// signal it again. Returns once the queue is idle.
void ConsumeSignal(VkSemaphore semaphore) {
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT;
    EndSingleTimeCommands(BeginSingleTimeCommands(), &semaphore, 1, &stage);
}
}  // namespace

void WaitForWindowFrame(orv::Window& window) {
    vkWaitForFences(device, 1, &window.inFlightFence, VK_TRUE, UINT64_MAX);
}

bool AcquireWindowImage(orv::Window& window, WindowFrame& frame) {
    // The semaphore of the previous image is free again: its frame has been waited for.
    frame = {&window, window.imageIndex};
    const VkSemaphore signalled = window.imageAvailableSemaphores[frame.acquireSemaphore];
    const VkResult result =
        acquireNextImage(device, window.swapchain, kAcquireTimeout, signalled, VK_NULL_HANDLE, &window.imageIndex);
    // Compared with this window's own image count: the last swapchain made may be another
    // window's. Every per-image array of the window is indexed with it from here on.
    if (window.imageIndex >= window.ImageCount()) {
        window.imageIndex = 0;
        // Only an acquire that succeeded signals the semaphore; waiting on one that nothing
        // signals would be invalid. The other results are handled below.
        if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR) {
            LogWarning("Swapchain image index out of range.");
            ConsumeSignal(signalled);
            return false;
        }
    }
    switch (result) {
        case VK_SUCCESS: return true;
        case VK_SUBOPTIMAL_KHR:
            LogWarning("Suboptimal swapchain image.");
            QueueRebuild(window);
            return true;
        case VK_TIMEOUT:
        case VK_NOT_READY:
            LogWarning("Swapchain image time out.");
            return false;
        case VK_ERROR_OUT_OF_DATE_KHR:
            LogWarning("Swapchain out of date.");
            QueueRebuild(window);
            return false;
        default: FatalError("vkAcquireNextImageKHR() Fatal Error: (" + std::to_string(result) + ")");
    }
}

void BeginWindowRenderPass(const WindowFrame& frame, VkCommandBuffer commandBuffer, const orv::Color& clear) {
    const orv::Window& window = *frame.window;
    VkClearValue clearValues[2]{};
    clearValues[0].color = {{clear.r, clear.g, clear.b, clear.a}};
    clearValues[1].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    info.renderPass = Graphics::mainRenderPass;
    info.framebuffer = window.CurrentFramebuffer();
    info.renderArea = {{0, 0}, window.swapchainExtent};
    info.clearValueCount = 2;
    info.pClearValues = clearValues;
    vkCmdBeginRenderPass(commandBuffer, &info, VK_SUBPASS_CONTENTS_INLINE);
}

bool SubmitAndPresent(const WindowFrame& frame, VkCommandBuffer commandBuffer) {
    orv::Window& window = *frame.window;
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &window.imageAvailableSemaphores[frame.acquireSemaphore];
    submit.pWaitDstStageMask = &waitStage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commandBuffer;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &window.renderFinishedSemaphores[window.imageIndex];
    vkResetFences(device, 1, &window.inFlightFence);
    const VkResult submitted = vkQueueSubmit(graphicsQueue, 1, &submit, window.inFlightFence);
    if (submitted != VK_SUCCESS) {
        LogError("Render Command Buffer Error: " + std::to_string(submitted));
        return false;
    }

    VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &window.renderFinishedSemaphores[window.imageIndex];
    present.swapchainCount = 1;
    present.pSwapchains = &window.swapchain;
    present.pImageIndices = &window.imageIndex;
    const VkResult presented = vkQueuePresentKHR(presentQueue, &present);
    if (presented == VK_SUBOPTIMAL_KHR || presented == VK_ERROR_OUT_OF_DATE_KHR)
        QueueRebuild(window);
    else if (presented != VK_SUCCESS)
        LogError("Present failed: " + std::to_string(presented));
    return true;
}

}  // namespace vk
