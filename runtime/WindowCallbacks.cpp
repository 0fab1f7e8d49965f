/*
 * Connects GLFW's per-window callbacks to the engine's window records, and turns display settings
 * into queued window events. The callbacks run inside the event poll and only update records or
 * record close requests. HandleWindowCloseRequests must run after the poll to act on those
 * requests. The file-scope request flag and list are the state the two share. Present mode and
 * fullscreen never touch a swapchain here; they queue Rebuild or Fullscreen events for the render
 * layer.
 */
#include "runtime/WindowCallbacks.h"

#include <GLFW/glfw3.h>

#include <vulkan/vulkan.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Log.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowEvents.h"
#include "gpu/WindowList.h"
#include "render/VkRender.h"
#include "runtime/EngineMain.h"
#include "runtime/Input.h"

namespace Orv {

GLFWcursor* engineCursor = nullptr;

namespace {
// Close requests recorded during an event poll, acted on after it.
bool mainWindowCloseRequested = false;
std::vector<uint32_t> secondaryCloseRequests;  // window ids, in request order

// First size event of a resize: the rebuild may run soon. Every further event while it waits
// pushes it back, so a drag rebuilds once, shortly after it ends. Seconds.
constexpr float kFirstRebuildDelay = 0.02f;
constexpr float kRepeatRebuildDelay = 0.1f;

// The window list calls back into this layer through hooks; they are in place before any code
// runs, so every window a program linking the runtime opens gets the engine's callbacks.
[[maybe_unused]] const bool windowHooksInstalled =
    (Graphics::windowCallbackHooks = {InstallWindowCallbacks, RemoveWindowCallbacks, WindowSizeCallback}, true);
}  // namespace

void InstallWindowCallbacks(GLFWwindow* handle) {
    glfwSetWindowSizeCallback(handle, WindowSizeCallback);
    glfwSetWindowIconifyCallback(handle, WindowIconifyCallback);
    glfwSetWindowFocusCallback(handle, WindowFocusCallback);
    glfwSetWindowCloseCallback(handle, WindowCloseCallback);
    glfwSetKeyCallback(handle, KeyCallback);
    glfwSetScrollCallback(handle, ScrollCallback);
}

void RemoveWindowCallbacks(GLFWwindow* handle) {
    glfwSetWindowSizeCallback(handle, nullptr);
    glfwSetWindowIconifyCallback(handle, nullptr);
    glfwSetWindowFocusCallback(handle, nullptr);
    glfwSetWindowCloseCallback(handle, nullptr);
    glfwSetKeyCallback(handle, nullptr);
    glfwSetScrollCallback(handle, nullptr);
}

void WindowSizeCallback(GLFWwindow* handle, int width, int height) {
    orv::Window* window = FindWindowByHandle(handle);
    if (!window) return;
    window->changedThisFrame = true;
    float scaleX = 1.0f, scaleY = 1.0f;
    if (Graphics::windowScaleMode == orv::WindowScaleMode_ContentScale) glfwGetWindowContentScale(handle, &scaleX, &scaleY);
    // pixelSize scales the screen-coordinate size only in content-scale mode: 800x600 at scale 2
    // gives 1600x1200, otherwise both sizes are equal.
    window->pixelSize = {width * scaleX, height * scaleY};
    window->size = {static_cast<float>(width), static_cast<float>(height)};
    if (!window->fullscreen) window->windowedSize = window->size;
    // The delay is 0.1 s unless this call queued a Rebuild event, which lowers it to 0.02 s. When
    // the queue returns false, the waiting rebuild is pushed back 0.1 s. A zero side never queues
    // one.
    window->rebuildDelay = kRepeatRebuildDelay;
    const bool queued = width != 0 && height != 0 &&
                        Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, static_cast<int32_t>(window->id)});
    // The application hears of every size, zero sides included.
    if (orv::appCallbacks.windowResized) orv::appCallbacks.windowResized(width, height);
    if (queued) window->rebuildDelay = kFirstRebuildDelay;
}

void WindowIconifyCallback(GLFWwindow* handle, int iconified) {
    orv::Window* window = FindWindowByHandle(handle);
    if (!window) return;
    window->changedThisFrame = true;
    window->minimised = iconified == GLFW_TRUE;
    // Restoring does not set pixelSize back; it stays zero until the next size event sets it.
    if (window->minimised) window->pixelSize = {0.0f, 0.0f};
}

void WindowFocusCallback(GLFWwindow* handle, int focused) {
    if (FindWindowByHandle(handle) && orv::appCallbacks.focusChanged) orv::appCallbacks.focusChanged(focused == GLFW_TRUE);
}

void WindowCloseCallback(GLFWwindow* handle) {
    orv::Window* window = FindWindowByHandle(handle);
    if (!window) return;
    window->changedThisFrame = true;
    // The main window is only flagged here; the exit happens in HandleWindowCloseRequests once the
    // poll has returned.
    if (window == Graphics::mainWindow) {
        mainWindowCloseRequested = true;
        return;
    }
    // A window asked to close twice before the handler runs is listed once, so it is destroyed
    // once.
    if (std::find(secondaryCloseRequests.begin(), secondaryCloseRequests.end(), window->id) == secondaryCloseRequests.end())
        secondaryCloseRequests.push_back(window->id);
}

void HandleWindowCloseRequests() {
    if (mainWindowCloseRequested) {
        mainWindowCloseRequested = false;
        // Secondary requests are only reached if ExitAfterMainWindowClosed returns.
        EngineMain::ExitAfterMainWindowClosed();
    }
    // The list is moved out and cleared before the loop. A request recorded while windows are
    // destroyed is then kept for the next call and does not alter the list being walked. The clear
    // also gives the moved-from vector a known empty state.
    const std::vector<uint32_t> requests = std::move(secondaryCloseRequests);
    secondaryCloseRequests.clear();
    for (uint32_t id : requests) {
        orv::Window* window = FindWindow(static_cast<int>(id));
        // Skipped: a window gone since its request, and one that is now the main window.
        if (!window || window == Graphics::mainWindow) continue;
        // Waiting for the present queue to go idle before and after destruction means no submitted
        // present work is outstanding while the window is torn down.
        vkQueueWaitIdle(vk::presentQueue);
        Graphics::DestroyWindow(window);
        vkQueueWaitIdle(vk::presentQueue);
    }
}

void ClearWindowCloseRequestsForTests() {
    mainWindowCloseRequested = false;
    secondaryCloseRequests.clear();
}

void SetPresentMode(int mode) {
    Graphics::presentMode = mode;
    // Only the first window is rebuilt now; the others take the mode whenever their swapchains are
    // next built.
    if (!Graphics::windows.empty())
        Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, static_cast<int32_t>(Graphics::windows.front()->id)});
}

void SetVSync(bool on) {
    SetPresentMode(on ? VK_PRESENT_MODE_FIFO_KHR : VK_PRESENT_MODE_IMMEDIATE_KHR);
    Log(on ? "enabled vsync" : "disabled vsync");
}

void SetFullscreen(bool on, int windowId) {
    orv::Window* window = GetWindowOrMain(windowId);
    // An unknown id falls back to the main window. When there is none, or the state already
    // matches, no event is queued.
    if (!window || window->fullscreen == on) return;
    window->fullscreen = on;
    Graphics::QueueWindowEvent({orv::WindowEvent::Fullscreen, static_cast<int32_t>(window->id)});
}

void SetFaceCullOverride(int mode) {
    if (mode == kFaceCullOverrideOff) {
        VkRender::cullModeOverride = false;
        return;
    }
    // Only 0..3 pass this check; 4 or -1, for example, is refused and the previous override stays.
    if (mode < VK_CULL_MODE_NONE || mode > VK_CULL_MODE_FRONT_AND_BACK) {
        LogError("Face cull override " + std::to_string(mode) +
                 " refused: use 0 (none), 1 (front), 2 (back), 3 (front and back) or " +
                 std::to_string(kFaceCullOverrideOff) + " (no override).");
        return;
    }
    VkRender::cullModeOverride = true;
    VkRender::cullModeOverrideValue = static_cast<uint32_t>(mode);
}

bool GetFullscreen(int windowId) {
    const orv::Window* window = GetWindowOrMain(windowId);
    return window && window->fullscreen;
}

}  // namespace Orv
