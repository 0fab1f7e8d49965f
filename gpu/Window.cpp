/*
 * Per-window GLFW size, title and position calls, the reusable submit and present descriptions,
 * and a per-frame tick for resize bookkeeping.
 */
#include "gpu/Window.h"

#include <GLFW/glfw3.h>

#include "gpu/VulkanDevice.h"
#include "gpu/WindowList.h"

namespace orv {

void Window::SetSize(int width, int height) {
    // In content-scale mode the requested size is divided by the window's content scale. For
    // example, 1920x1080 at scale 2 becomes 960x540. The resized hook receives these divided
    // values.
    if (Graphics::windowScaleMode == WindowScaleMode_ContentScale) {
        float scaleX = 1.0f, scaleY = 1.0f;
        glfwGetWindowContentScale(handle, &scaleX, &scaleY);
        width = static_cast<int>(width / scaleX);
        height = static_cast<int>(height / scaleY);
    }
    glfwSetWindowSize(handle, width, height);
    if (Graphics::windowCallbackHooks.resized) Graphics::windowCallbackHooks.resized(handle, width, height);
}

void Window::SetTitle(const std::string& newTitle) {
    title = newTitle;
    glfwSetWindowTitle(handle, title.c_str());
}

std::string Window::GetTitle() const { return title; }

void Window::SetPosition(int x, int y) { glfwSetWindowPos(handle, x, y); }

Vector2Int Window::GetPosition() const {
    Vector2Int position;
    glfwGetWindowPos(handle, &position.x, &position.y);
    return position;
}

void Window::InitSubmitInfo() {
    // The structures point into this window's own fields, so a later imageIndex is seen without
    // refilling them. Moving the window object invalidates them. waitStages is read here but not
    // set.
    WindowSubmitInfo& info = submitInfo;
    info.waitSemaphores[0] = imageAvailableSemaphores.empty() ? VK_NULL_HANDLE : imageAvailableSemaphores[0];
    info.waitSemaphores[1] = vk::stagingSemaphore;
    info.submit = {VK_STRUCTURE_TYPE_SUBMIT_INFO};
    // The submit waits on the first image-available semaphore and on the shared staging semaphore.
    info.submit.waitSemaphoreCount = 2;
    info.submit.pWaitSemaphores = info.waitSemaphores;
    info.submit.pWaitDstStageMask = info.waitStages;
    info.submit.commandBufferCount = 1;
    info.submit.pCommandBuffers = Graphics::pCommandBuffers;
    info.submit.signalSemaphoreCount = 1;
    info.submit.pSignalSemaphores = renderFinishedSemaphores.data();
    info.swapchain = swapchain;
    info.signalSemaphore = renderFinishedSemaphores.empty() ? VK_NULL_HANDLE : renderFinishedSemaphores[0];
    info.present = {VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.present.waitSemaphoreCount = 1;
    info.present.pWaitSemaphores = renderFinishedSemaphores.data();
    info.present.swapchainCount = 1;
    info.present.pSwapchains = &info.swapchain;
    info.present.pImageIndices = &imageIndex;
}

void Window::FrameTick(Window& window, float deltaSeconds) {
    // rebuildDelay counts down by the frame time and stops at zero; for example, 0.05 after a
    // 0.016 s frame becomes 0.034.
    if (window.rebuildDelay > 0.0f) {
        window.rebuildDelay -= deltaSeconds;
        if (window.rebuildDelay < 0.0f) window.rebuildDelay = 0.0f;
    }
    window.changedThisFrame = false;
}

}  // namespace orv
