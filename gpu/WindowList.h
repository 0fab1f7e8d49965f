#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gpu/Window.h"

struct GLFWmonitor;
struct GLFWwindow;

namespace Graphics {

/// Every live window, in creation order; index 0 is the main window.
extern std::vector<orv::Window*> windows;
/// The first window created (the one that brought the device up).
extern orv::Window* mainWindow;
/// Number of live windows; the size of inFlightFences.
extern int32_t windowCount;
/// Id of the next window created.
extern int32_t nextWindowId;
/// Set once the first window has brought up the device; cleared when the device is shut down.
extern bool deviceInitialised;
/// Swapchain rebuilds and fullscreen switches waiting for the next ProcessWindowEvents.
extern std::vector<orv::WindowEvent> windowEvents;
/// The in-flight fence of every window, in list order.
extern std::vector<VkFence> inFlightFences;
/// How window drawable sizes follow window sizes; 3 after SetDefaults.
extern orv::WindowScaleMode windowScaleMode;
/// The command buffer every window submission runs (points at vk::frameCommandBuffer).
extern VkCommandBuffer* pCommandBuffers;

/// What the runtime does for a window: its GLFW callbacks are the runtime's, so it installs these
/// before the first window opens (runtime/WindowCallbacks.cpp, at static initialisation). A null
/// member does nothing: gpu-only programs get windows without callbacks.
struct WindowCallbackHooks {
    /// Installs the engine's GLFW callbacks on a new window.
    void (*install)(GLFWwindow* handle) = nullptr;
    /// Removes them before the window is destroyed.
    void (*remove)(GLFWwindow* handle) = nullptr;
    /// A size the engine set itself (orv::Window::SetSize), handled as GLFW's size event.
    void (*resized)(GLFWwindow* handle, int width, int height) = nullptr;
};
extern WindowCallbackHooks windowCallbackHooks;

/// Detaches a camera from the window it renders into, which removes it from that window's
/// `cameras` list. Cameras belong to the scene layer, which installs this (scene/Camera.cpp, at
/// static initialisation); while it is null DestroyWindow just forgets the list. Kept apart from
/// windowCallbackHooks, which the runtime assigns whole.
extern void (*detachWindowCamera)(orv::Camera& camera);

/// First step of graphics start-up: binds pCommandBuffers and sets the scale mode to 3.
void SetDefaults();

/// Opens a window, brings the device up with the first one, builds its swapchain,
/// depth buffer and framebuffers. Returns its index in `windows`. Fatal when there is no
/// monitor or the device cannot serve the window.
int CreateWindow(const std::string& title, int width, int height, bool fullscreen);

/// Applies the window's `fullscreen` flag: on covers `monitor` borderless and on top; off
/// restores `windowedSize` centred on `monitor`, decorated and not on top.
void ApplyFullscreenState(orv::Window& window, GLFWmonitor* monitor);

/// Closes a window and destroys its device objects, after the device went idle; every camera
/// still rendering into it is left without a target first (detachWindowCamera).
void DestroyWindow(orv::Window* window);

}  // namespace Graphics

namespace vk {
/// Rebuilds Graphics::inFlightFences from the window list.
void RebuildFenceArray();
}  // namespace vk
