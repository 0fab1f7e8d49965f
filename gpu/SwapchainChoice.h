#pragma once
// How a swapchain is shaped from what the surface offers: pure functions, tested with injected
// surface descriptions.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace vk {

/// What a window's surface offers with the chosen device.
struct SwapchainSupport {
    VkSurfaceCapabilitiesKHR capabilities{};
    std::vector<VkSurfaceFormatKHR> formats;
    std::vector<VkPresentModeKHR> presentModes;
};

/// B8G8R8A8_SRGB with SRGB_NONLINEAR when offered, else the first pair offered.
VkSurfaceFormatKHR ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);

/// The wanted mode (IMMEDIATE for a secondary window, Graphics::presentMode for the main one)
/// when offered; else FIFO with the error "present mode not supported", and the main window's
/// Graphics::presentMode falls back to FIFO too.
VkPresentModeKHR ChoosePresentMode(const std::vector<VkPresentModeKHR>& modes, bool secondary);

/// The surface's current extent, or, when the surface leaves it to the swapchain (width
/// 0xFFFFFFFF), the framebuffer size clamped to the allowed range. Pixels.
VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, int framebufferWidth,
                            int framebufferHeight);

/// Images to ask for: at least 2 and at least minImageCount, at most maxImageCount when that
/// is not 0. The driver may create more; the real count comes from the swapchain.
uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities);

/// "FIFO_KHR", "MAILBOX_KHR", "FIFO_RELAXED_KHR", "IMMEDIATE_KHR" or "Unknown".
const char* PresentModeName(int mode);

}  // namespace vk
