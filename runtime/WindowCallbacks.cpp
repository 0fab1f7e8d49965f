#include "runtime/WindowCallbacks.h"

#include <GLFW/glfw3.h>

#include <vulkan/vulkan.h>

#include "core/Log.h"
#include "gpu/Swapchain.h"
#include "gpu/WindowEvents.h"
#include "gpu/WindowList.h"

namespace Orv {

namespace {
void (*focusChangedCallback)(bool) = nullptr;
void (*windowResizedCallback)(int, int) = nullptr;

// First size event of a resize: the rebuild may run soon. Every further event while it waits
// pushes it back, so a drag rebuilds once, shortly after it ends. Seconds.
constexpr float kFirstRebuildDelay = 0.02f;
constexpr float kRepeatRebuildDelay = 0.1f;
}  // namespace

orv::Window* FindWindow(int id) {
    if (id == 0) return Graphics::mainWindow;
    for (orv::Window* window : Graphics::windows)
        if (static_cast<int>(window->id) == id) return window;
    return nullptr;
}

orv::Window* FindWindowByHandle(GLFWwindow* handle) {
    if (Graphics::mainWindow && Graphics::mainWindow->handle == handle) return Graphics::mainWindow;
    for (orv::Window* window : Graphics::windows)
        if (window->handle == handle) return window;
    return nullptr;
}

void SetCallback_FocusChanged(void (*callback)(bool)) { focusChangedCallback = callback; }
void SetCallback_WindowResized(void (*callback)(int, int)) { windowResizedCallback = callback; }

void InstallWindowCallbacks(GLFWwindow* handle) {
    glfwSetWindowSizeCallback(handle, WindowSizeCallback);
    glfwSetWindowIconifyCallback(handle, WindowIconifyCallback);
    glfwSetWindowFocusCallback(handle, WindowFocusCallback);
}

void RemoveWindowCallbacks(GLFWwindow* handle) {
    glfwSetWindowSizeCallback(handle, nullptr);
    glfwSetWindowIconifyCallback(handle, nullptr);
    glfwSetWindowFocusCallback(handle, nullptr);
}

void WindowSizeCallback(GLFWwindow* handle, int width, int height) {
    orv::Window* window = FindWindowByHandle(handle);
    if (!window) return;
    window->changedThisFrame = true;
    float scaleX = 1.0f, scaleY = 1.0f;
    if (Graphics::windowScaleMode == orv::WindowScaleMode_ContentScale) glfwGetWindowContentScale(handle, &scaleX, &scaleY);
    window->pixelSize = {width * scaleX, height * scaleY};
    window->size = {static_cast<float>(width), static_cast<float>(height)};
    if (!window->fullscreen) window->windowedSize = window->size;
    window->rebuildDelay = kRepeatRebuildDelay;
    const bool queued = width != 0 && height != 0 &&
                        Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, static_cast<int32_t>(window->id)});
    if (windowResizedCallback) windowResizedCallback(width, height);
    if (queued) window->rebuildDelay = kFirstRebuildDelay;
}

void WindowIconifyCallback(GLFWwindow* handle, int iconified) {
    orv::Window* window = FindWindowByHandle(handle);
    if (!window) return;
    window->changedThisFrame = true;
    window->minimised = iconified == GLFW_TRUE;
    if (window->minimised) window->pixelSize = {0.0f, 0.0f};
}

void WindowFocusCallback(GLFWwindow* handle, int focused) {
    if (FindWindowByHandle(handle) && focusChangedCallback) focusChangedCallback(focused == GLFW_TRUE);
}

void SetPresentMode(int mode) {
    Graphics::presentMode = mode;
    if (!Graphics::windows.empty())
        Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, static_cast<int32_t>(Graphics::windows.front()->id)});
}

void SetVSync(bool on) {
    SetPresentMode(on ? VK_PRESENT_MODE_FIFO_KHR : VK_PRESENT_MODE_IMMEDIATE_KHR);
    Log(on ? "enabled vsync" : "disabled vsync");
}

namespace {
orv::Window* FindWindowOrMain(int id) {
    orv::Window* window = FindWindow(id);
    return window ? window : Graphics::mainWindow;
}
}  // namespace

void SetFullscreen(bool on, int windowId) {
    orv::Window* window = FindWindowOrMain(windowId);
    if (!window || window->fullscreen == on) return;
    window->fullscreen = on;
    Graphics::QueueWindowEvent({orv::WindowEvent::Fullscreen, static_cast<int32_t>(window->id)});
}

bool GetFullscreen(int windowId) {
    const orv::Window* window = FindWindowOrMain(windowId);
    return window && window->fullscreen;
}

}  // namespace Orv
