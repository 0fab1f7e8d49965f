/*
 * Owns the list of live windows and the device state that comes up with the first of them.
 * CreateWindow opens a native window through GLFW and records it in `windows`. While
 * deviceInitialised is false it also brings up the device, memory, buffer pools and main render
 * pass, then builds the window's framebuffers, submit info and the shared fence array.
 * DestroyWindow tears the same objects down after the device is idle, detaches cameras and frees
 * the window. Both end with RebuildFenceArray, so inFlightFences always matches the list;
 * ApplyFullscreenState is the switch the window event queue runs.
 */
#include "gpu/WindowList.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <algorithm>

#include "core/Config.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/FrameCommands.h"
#include "gpu/RenderPass.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/EngineBufferPools.h"
#include "gpu/memory/GpuMemory.h"

namespace Graphics {

std::vector<orv::Window*> windows;
orv::Window* mainWindow = nullptr;
int32_t windowCount = 0;
// Only ever incremented, so an id is never reused after its window is destroyed; the first window
// gets 0.
int32_t nextWindowId = 0;
bool deviceInitialised = false;
std::vector<orv::WindowEvent> windowEvents;
std::vector<VkFence> inFlightFences;
orv::WindowScaleMode windowScaleMode = orv::WindowScaleMode_0;
VkCommandBuffer* pCommandBuffers = nullptr;
WindowCallbackHooks windowCallbackHooks;
void (*detachWindowCamera)(orv::Camera& camera) = nullptr;

namespace {

/// Leaves no camera pointing at a window about to be freed. Each detachment erases the camera
/// from the list being walked, so the walk takes the last camera until none is left; a camera
/// the hook did not erase (its target was another window) is dropped so the walk still ends.
void DetachCameras(orv::Window& window) {
    while (detachWindowCamera != nullptr && !window.cameras.empty()) {
        const size_t before = window.cameras.size();
        detachWindowCamera(*window.cameras.back());
        if (window.cameras.size() == before) window.cameras.pop_back();
    }
    window.cameras.clear();
}

/// Borderless, always on top, covering the monitor at its video-mode size (plus `extraHeight`
/// pixels, which keeps some integrated-GPU drivers from switching to exclusive fullscreen).
void PlaceFullscreen(GLFWwindow* handle, GLFWmonitor* monitor, int extraHeight) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (!mode) return;
    int x = 0, y = 0;
    glfwGetMonitorPos(monitor, &x, &y);
    glfwSetWindowAttrib(handle, GLFW_DECORATED, GLFW_FALSE);
    glfwSetWindowAttrib(handle, GLFW_FLOATING, GLFW_TRUE);
    glfwSetWindowPos(handle, x, y);
    glfwSetWindowSize(handle, mode->width, mode->height + extraHeight);
}

/// Back to the windowed size, centred on the monitor, decorated and not on top.
void PlaceWindowed(orv::Window& window, GLFWmonitor* monitor) {
    // Centres the windowed size on the monitor: a 1920-wide mode at x 0 with windowedSize.x 1280
    // puts the window at x 320. Without a video mode nothing changes.
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (!mode) return;
    const int width = static_cast<int>(window.windowedSize.x);
    const int height = static_cast<int>(window.windowedSize.y);
    glfwSetWindowSize(window.handle, width, height);
    int x = 0, y = 0;
    glfwGetMonitorPos(monitor, &x, &y);
    glfwSetWindowPos(window.handle, static_cast<int>(x + (mode->width - window.windowedSize.x) / 2.0f),
                     static_cast<int>(y + (mode->height - window.windowedSize.y) / 2.0f));
    glfwSetWindowAttrib(window.handle, GLFW_DECORATED, GLFW_TRUE);
    glfwSetWindowAttrib(window.handle, GLFW_FLOATING, GLFW_FALSE);
}

// Only scale mode 1 divides by the content scale, so 2560 by 1440 at scale 2 gives 1280 by 720;
// every other mode, including the 3 set by SetDefaults, keeps the size as given.
orv::Vector2 ScaledSize(int width, int height, float scaleX, float scaleY) {
    if (windowScaleMode == orv::WindowScaleMode_ContentScale) return {width / scaleX, height / scaleY};
    return {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

void SetDefaults() {
    pCommandBuffers = &vk::frameCommandBuffer;
    windowScaleMode = orv::WindowScaleMode_3;
}

void ApplyFullscreenState(orv::Window& window, GLFWmonitor* monitor) {
    if (window.fullscreen) {
        Log("fullscreen enabled for window " + std::to_string(window.id));
        PlaceFullscreen(window.handle, monitor, 0);
    } else {
        Log("fullscreen disabled for window " + std::to_string(window.id));
        PlaceWindowed(window, monitor);
    }
}

int CreateWindow(const std::string& title, int width, int height, bool fullscreen) {
    // Without a window system (no display, or its connection refused) GLFW reports no monitors
    // either: say what GLFW says rather than blame the monitors.
    if (glfwInit() != GLFW_TRUE) {
        const char* description = nullptr;
        glfwGetError(&description);
        FatalError(std::string("Could not start the window system: ") +
                   (description != nullptr ? description : "no reason given"));
    }
    // No client API: the window gets no OpenGL context, as it is drawn through a Vulkan surface.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_DECORATED, Config::GetInt("windowDecorations", 0, 1, 1));

    int monitorCount = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&monitorCount);
    if (monitorCount == 0) FatalError("You have zero monitors connected, why the hell am I even printing this?");

    GLFWwindow* handle = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!handle) FatalError("Failed to create window '" + title + "'.");
    glfwPollEvents();

    // Fullscreen asks for the drawable size in pixels, windowed for the size in screen
    // coordinates. That value becomes pixelSize and framebufferSize unscaled, while `size` and
    // `windowedSize` take the scaled one.
    int queriedWidth = 0, queriedHeight = 0;
    if (fullscreen)
        glfwGetFramebufferSize(handle, &queriedWidth, &queriedHeight);
    else
        glfwGetWindowSize(handle, &queriedWidth, &queriedHeight);
    float scaleX = 1.0f, scaleY = 1.0f;
    glfwGetWindowContentScale(handle, &scaleX, &scaleY);
    const orv::Vector2 scaled = ScaledSize(queriedWidth, queriedHeight, scaleX, scaleY);
    glfwSetWindowSize(handle, static_cast<int>(scaled.x), static_cast<int>(scaled.y));

    auto* window = new orv::Window();
    windows.push_back(window);
    window->id = static_cast<uint32_t>(nextWindowId++);
    window->pixelSize = {static_cast<float>(queriedWidth), static_cast<float>(queriedHeight)};
    window->framebufferSize = {queriedWidth, queriedHeight};
    window->size = scaled;
    window->handle = handle;
    window->referenceSize = {1920.0f, 1080.0f};
    window->windowedSize = scaled;
    window->SetTitle(title);

    if (fullscreen) {
        // On an integrated GPU the fullscreen window is one pixel taller than the video mode.
        const bool integrated = vk::deviceProperties.deviceType == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
        PlaceFullscreen(handle, monitors[0], integrated ? 1 : 0);
        window->fullscreen = true;
    }
    if (windowCallbackHooks.install) windowCallbackHooks.install(handle);

    // Only the first window becomes the main window and brings the device up. InitVulkan is told
    // whether the device already exists, and memory, buffer pools and the main render pass are
    // made once.
    if (!deviceInitialised) mainWindow = window;
    if (!vk::InitVulkan(*window, deviceInitialised)) FatalError("Vulkan init failed. Device not compatible.");
    if (!deviceInitialised) {
        vk::InitMemory();
        InitBufferPools();
    }
    if (!deviceInitialised)
        vk::CreateRenderPass(mainRenderPass, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_ATTACHMENT_LOAD_OP_CLEAR, false, false,
                             true);
    deviceInitialised = true;
    ++windowCount;

    // Framebuffers need mainRenderPass, made above for the first window. The submit info and fence
    // array come after, as they read the window's new semaphores, swapchain and fence.
    vk::CreateFramebuffers(*window, mainRenderPass);
    window->InitSubmitInfo();
    vk::RebuildFenceArray();
    return static_cast<int>(windows.size()) - 1;
}

void DestroyWindow(orv::Window* window) {
    const auto position = std::find_if(windows.begin(), windows.end(),
                                       [&](const orv::Window* listed) { return listed->id == window->id; });
    // A window whose id is not listed is left untouched.
    if (position == windows.end()) return;

    // A window whose bring-up failed may have no device objects at all.
    if (vk::device) {
        // Waits for the whole device so that no submission still uses the objects destroyed next;
        // the swapchain goes before the surface it was made on.
        vkDeviceWaitIdle(vk::device);
        vk::DestroyFrameSemaphores(*window);
        if (window->inFlightFence) vkDestroyFence(vk::device, window->inFlightFence, nullptr);
        vk::DestroyFramebuffersAndViews(*window);
        if (window->swapchain) vkDestroySwapchainKHR(vk::device, window->swapchain, nullptr);
        vk::DestroyDepthBuffer(*window);
    }
    if (window->surface) vkDestroySurfaceKHR(vk::instance, window->surface, nullptr);
    // The native window outlives the surface and swapchain made on it.
    if (windowCallbackHooks.remove) windowCallbackHooks.remove(window->handle);
    glfwDestroyWindow(window->handle);
    window->handle = nullptr;

    // The window leaves the list before the fence array is rebuilt, so inFlightFences no longer
    // holds its destroyed fence. mainWindow is cleared, so lookups of id 0 find nothing
    // afterwards.
    windows.erase(position);
    if (mainWindow == window) mainWindow = nullptr;
    DetachCameras(*window);
    delete window;
    --windowCount;
    vk::RebuildFenceArray();
}

}  // namespace Graphics

namespace vk {
// Same order as `windows`, one entry per window, including a null handle for a window that has no
// fence.
void RebuildFenceArray() {
    Graphics::inFlightFences.clear();
    for (const orv::Window* window : Graphics::windows) Graphics::inFlightFences.push_back(window->inFlightFence);
}
}  // namespace vk
