/*
 * Shapes a swapchain from what a surface offers, for CreateSwapchain. ChoosePresentMode is the
 * only function that touches shared state (Graphics::presentMode).
 */
#include "gpu/SwapchainChoice.h"

#include <algorithm>

#include "core/Log.h"
#include "gpu/Swapchain.h"

namespace vk {

VkSurfaceFormatKHR ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats) {
    for (const VkSurfaceFormatKHR& format : formats)
        if (format.format == VK_FORMAT_B8G8R8A8_SRGB && format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
            return format;
    // An empty list yields VK_FORMAT_UNDEFINED instead of reading formats[0].
    return formats.empty() ? VkSurfaceFormatKHR{VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR} : formats[0];
}

VkPresentModeKHR ChoosePresentMode(const std::vector<VkPresentModeKHR>& modes, bool secondary) {
    const auto wanted = secondary ? VK_PRESENT_MODE_IMMEDIATE_KHR : static_cast<VkPresentModeKHR>(Graphics::presentMode);
    if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) return wanted;
    LogError("present mode not supported");
    // FIFO is the one mode Vulkan requires every surface to support, so it is the fallback.
    // Resetting the main window's setting stops later rebuilds from asking for the unsupported
    // mode again; a secondary window leaves it untouched.
    if (!secondary) Graphics::presentMode = VK_PRESENT_MODE_FIFO_KHR;
    return VK_PRESENT_MODE_FIFO_KHR;
}

VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, int framebufferWidth,
                            int framebufferHeight) {
    // UINT32_MAX marks a surface that lets the swapchain choose its size. Negative sides become 0
    // before clamping: with limits 1..4096, a framebuffer of 5000 x -3 gives 4096 x 1.
    if (capabilities.currentExtent.width != UINT32_MAX) return capabilities.currentExtent;
    const auto clampSide = [](int side, uint32_t low, uint32_t high) {
        return std::clamp(static_cast<uint32_t>(std::max(side, 0)), low, high);
    };
    return {clampSide(framebufferWidth, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
            clampSide(framebufferHeight, capabilities.minImageExtent.height, capabilities.maxImageExtent.height)};
}

uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities) {
    // Examples: min 1 and max 0 give 2; min 3 and max 0 give 3; min 1 and max 1 give 1, because a
    // nonzero maximum overrides the floor of 2.
    const uint32_t count = std::max(capabilities.minImageCount, 2u);
    if (capabilities.maxImageCount != 0 && capabilities.maxImageCount < count) return capabilities.maxImageCount;
    return count;
}

const char* PresentModeName(int mode) {
    switch (mode) {
        case VK_PRESENT_MODE_FIFO_KHR: return "FIFO_KHR";
        case VK_PRESENT_MODE_MAILBOX_KHR: return "MAILBOX_KHR";
        case VK_PRESENT_MODE_FIFO_RELAXED_KHR: return "FIFO_RELAXED_KHR";
        case VK_PRESENT_MODE_IMMEDIATE_KHR: return "IMMEDIATE_KHR";
        default: return "Unknown";
    }
}

}  // namespace vk
