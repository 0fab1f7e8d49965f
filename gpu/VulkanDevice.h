#pragma once
// The one Vulkan instance, physical and logical device of the engine, brought up by the first
// window and shared by every window after it.
#include <vulkan/vulkan.h>

#include <string>
#include <vector>

#include "gpu/BringUpSteps.h"
#include "gpu/DeviceSelection.h"
#include "gpu/SwapchainChoice.h"

namespace orv {
class Window;
}

namespace vk {

extern VkInstance instance;
extern VkDebugUtilsMessengerEXT debugMessenger;  ///< only with validation
extern VkPhysicalDevice physicalDevice;          ///< the chosen device
extern VkDevice device;
extern VkQueue graphicsQueue;  ///< queue 0 of the graphics family
extern VkQueue presentQueue;   ///< queue 0 of the present family (always the graphics family)
/// Properties of physicalDevice, read at the end of the first bring-up (device type, the GPU
/// name of the crash log, sampler limits). Zero before.
extern VkPhysicalDeviceProperties deviceProperties;
extern VkFence stagingFence;          ///< created signalled by the first window
extern VkSemaphore stagingSemaphore;  ///< signalled by staging submits

/// Extended dynamic state (VK_EXT_extended_dynamic_state) and the core stencil setters, loaded
/// by the logical device.
extern PFN_vkCmdSetDepthWriteEnableEXT pfnCmdSetDepthWriteEnable;
extern PFN_vkCmdSetDepthCompareOpEXT pfnCmdSetDepthCompareOp;
extern PFN_vkCmdSetCullModeEXT pfnCmdSetCullMode;
extern PFN_vkCmdSetFrontFaceEXT pfnCmdSetFrontFace;
extern PFN_vkCmdSetStencilOpEXT pfnCmdSetStencilOp;
extern PFN_vkCmdSetStencilTestEnableEXT pfnCmdSetStencilTestEnable;
extern PFN_vkCmdSetStencilWriteMask pfnCmdSetStencilWriteMask;
extern PFN_vkCmdSetStencilCompareMask pfnCmdSetStencilCompareMask;
extern PFN_vkCmdSetStencilReference pfnCmdSetStencilReference;

/// Brings Vulkan up for a window: instance, device, queues and the first descriptor pool with
/// the first window, and for every window its surface, swapchain, image views, fence and depth
/// buffer. The first failing step after the instance shows "Vulkan Init error: ..." in the error
/// popup. Config: `vulkanValidationLayers` (0..1, default 0), `useGpu` (0..100, default -1 =
/// automatic).
bool InitVulkan(orv::Window& window, bool secondary);

/// The steps InitVulkan runs, in order, bound to `window`.
std::vector<BringUpStep> MakeBringUpSteps(orv::Window& window, bool secondary);

/// Creates the instance (Vulkan 1.1, GLFW's extensions) and, with validation, the layer and the
/// debug messenger. A missing layer or messenger is logged and tolerated.
bool CreateInstance(bool validation);
/// GLFW's instance extensions, plus VK_EXT_debug_utils with validation.
std::vector<const char*> GetRequiredInstanceExtensions(bool validation);
/// Whether every named layer is installed (names compared byte for byte).
bool CheckValidationLayerSupport(const std::vector<const char*>& layers);

/// Debug-messenger callback: errors go to the error log as "Validation Layer:\n<text>",
/// warnings to the warning log, verbose and info messages are dropped. Every message is also
/// handed to the validation hook, when one is set. Never aborts the call.
VKAPI_ATTR VkBool32 VKAPI_CALL DebugCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT types,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data, void* user);
/// Installs a second receiver of every validation message (tests turn errors into failures);
/// null removes it.
void SetValidationMessageHook(PFN_vkDebugUtilsMessengerCallbackEXT hook);

/// The window's surface through GLFW; "Failed to create vulkan surface" on failure.
bool CreateSurface(orv::Window& window);

/// Chooses vk::physicalDevice: the `useGpu` index, or the best-scored suitable device.
bool PickPhysicalDevice(orv::Window& window);
/// What selection needs to know about `device` with the window's surface.
DeviceDescription DescribeDevice(VkPhysicalDevice device, orv::Window& window);
bool IsDeviceSuitable(VkPhysicalDevice device, orv::Window& window);
bool CheckDeviceExtensionSupport(VkPhysicalDevice device);
QueueFamilyIndices FindQueueFamilies(VkPhysicalDevice device, orv::Window& window);
/// Capabilities, formats and present modes of the window's surface with `device`.
SwapchainSupport QuerySwapchainSupport(VkPhysicalDevice device, orv::Window& window);

/// The logical device with the three required extensions and extended dynamic state, its
/// queues and the dynamic-state entry points (a missing entry point is fatal).
bool CreateLogicalDevice(orv::Window& window);
/// The window's in-flight fence (signalled); with the first window also the staging fence and
/// semaphore.
bool CreateSyncObjects(orv::Window& window, bool firstWindow);

/// Destroys what the first window brought up, after the device went idle: the main render
/// pass, the frame command objects, the staging fence and semaphore, the device, the messenger
/// and the instance. Every window and the descriptor pools (vk::DestroyDescriptorPools) must be
/// destroyed first.
void ShutdownDevice();

}  // namespace vk
