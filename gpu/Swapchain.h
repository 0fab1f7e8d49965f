#pragma once
// A window's presentation objects: swapchain, image views, per-image semaphores, depth buffer
// and framebuffers, and the rules for rebuilding them.
#include <vulkan/vulkan.h>

#include <cstdint>

namespace orv {
class Window;
}

namespace Graphics {

/// Present mode (VkPresentModeKHR) the main window's next swapchain asks for; FIFO (2) at start.
extern int32_t presentMode;
/// Samples of render-pass attachments and non-texture images (VkSampleCountFlagBits); 1.
extern int32_t sampleCount;
/// Image count of the swapchain created last. Each window sizes its own per-image arrays from
/// its own swapchain (Window::ImageCount).
extern uint32_t swapchainImageCount;
/// The pass of every window framebuffer and every pipeline: colour and depth cleared, one
/// subpass, colour ready to present. Made by the first window.
extern VkRenderPass mainRenderPass;

/// Rebuilds the window's swapchain at its current size (run from the window event queue).
/// Refused with a log line while the window's drawable size has a zero side.
void RebuildSwapchain(orv::Window& window);

}  // namespace Graphics

namespace vk {

/// Usage of swapchain images: COLOR_ATTACHMENT, plus whatever a test adds (TRANSFER_SRC to read
/// pixels back). Takes effect at the next swapchain creation.
extern VkImageUsageFlags swapchainImageUsage;

/// Creates the window's swapchain (replacing `oldSwapchain`), fetches its images (as many as
/// the driver made) and creates one pair of frame semaphores per image.
bool CreateSwapchain(orv::Window& window, bool secondary, VkSwapchainKHR oldSwapchain);
/// Replaces the window's per-image semaphores with one image-available and one
/// render-finished semaphore per swapchain image. True only when every creation succeeded.
bool CreateFrameSemaphores(orv::Window& window);
/// One colour view per swapchain image.
bool CreateSwapchainImageViews(orv::Window& window);
/// (Re)creates the depth-stencil image, its memory and view at the swapchain's extent; false
/// when the image, its memory or its view cannot be made.
bool CreateDepthBuffer(orv::Window& window);
/// One framebuffer per swapchain image view, with the depth view, on `pass`.
bool CreateFramebuffers(orv::Window& window, const VkRenderPass& pass);
/// The window's framebuffer for swapchain image `image` on a two-subpass depth pre-pass render
/// pass compatible with `prepassPass`, made on first use and destroyed with the other
/// framebuffers; null when it cannot be made (logged).
VkFramebuffer PrepassFramebuffer(orv::Window& window, uint32_t image, VkRenderPass prepassPass);

/// Destroys the depth view, image and memory; handles become null.
void DestroyDepthBuffer(orv::Window& window);
/// Destroys the framebuffers and swapchain image views (the swapchain itself stays).
void DestroyFramebuffersAndViews(orv::Window& window);
/// Destroys every per-image semaphore the window holds.
void DestroyFrameSemaphores(orv::Window& window);

}  // namespace vk
