/*
 * Builds and rebuilds a window's presentation objects. CreateSwapchain shapes the swapchain
 * through SwapchainChoice, replaces the old one, reads back its images and remakes the per-image
 * semaphores. Image views, the depth buffer and the framebuffers follow in that order, each
 * needing the one before. RebuildSwapchain runs this sequence after a resize, first waiting for
 * the device so nothing in flight uses what it destroys. The globals hold the requested present
 * mode, the main render pass and the image count of the swapchain created last.
 */
#include "gpu/Swapchain.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <string>

#include "core/Log.h"
#include "gpu/DedicatedImage.h"
#include "gpu/RenderPass.h"
#include "gpu/SwapchainChoice.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"

namespace Graphics {

// Kept as int32_t and cast to VkPresentModeKHR; ChoosePresentMode resets it to FIFO when the
// surface lacks the requested mode.
int32_t presentMode = VK_PRESENT_MODE_FIFO_KHR;
int32_t sampleCount = VK_SAMPLE_COUNT_1_BIT;
uint32_t swapchainImageCount = 0;
VkRenderPass mainRenderPass = VK_NULL_HANDLE;

void RebuildSwapchain(orv::Window& window) {
    // A minimised window reports a zero side, and a swapchain extent must be non-zero, so the
    // rebuild waits for a later event.
    if (window.pixelSize.x == 0.0f || window.pixelSize.y == 0.0f) {
        Log("Screen dimension of 0 detected. swapchain will not be rebuilt.");
        return;
    }
    vkDeviceWaitIdle(vk::device);
    vk::DestroyFramebuffersAndViews(window);

    // Only the first window in the list counts as the main one. Every other window, and any window
    // while the list is empty, is secondary and asks for IMMEDIATE. Passing window.swapchain makes
    // it the old swapchain, which CreateSwapchain destroys.
    const bool secondary = windows.empty() || windows.front() != &window;
    vk::CreateSwapchain(window, secondary, window.swapchain);
    vk::CreateSwapchainImageViews(window);
    // The surface decides the extent, which can differ from the size the callbacks reported:
    // the depth buffer must match the new swapchain, whatever the window size says.
    if (window.depthExtent.width != window.swapchainExtent.width ||
        window.depthExtent.height != window.swapchainExtent.height)
        vk::CreateDepthBuffer(window);
    vk::CreateFramebuffers(window, mainRenderPass);
    // The semaphores were re-created: the pre-filled submission must point at the new ones.
    window.InitSubmitInfo();

    // Taken from pixelSize, not swapchainExtent, so it can differ from the extent the surface
    // chose.
    window.framebufferSize = {static_cast<int>(window.pixelSize.x), static_cast<int>(window.pixelSize.y)};
    Log("rebuilt swapchain for window: " + std::to_string(window.id) + " : " +
        std::to_string(window.framebufferSize.x) + " x " + std::to_string(window.framebufferSize.y) + " : " +
        vk::PresentModeName(presentMode));
}

}  // namespace Graphics

namespace vk {

VkImageUsageFlags swapchainImageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;

bool CreateSwapchain(orv::Window& window, bool secondary, VkSwapchainKHR oldSwapchain) {
    // This wait, together with the one after creation, keeps the old swapchain out of use when it
    // is destroyed.
    vkDeviceWaitIdle(device);
    const SwapchainSupport support = QuerySwapchainSupport(physicalDevice, window);
    const VkSurfaceFormatKHR format = ChooseSurfaceFormat(support.formats);
    const VkPresentModeKHR mode = ChoosePresentMode(support.presentModes, secondary);
    int framebufferWidth = 0, framebufferHeight = 0;
    glfwGetFramebufferSize(window.handle, &framebufferWidth, &framebufferHeight);
    const VkExtent2D extent = ChooseSwapExtent(support.capabilities, framebufferWidth, framebufferHeight);

    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = window.surface;
    info.minImageCount = ChooseImageCount(support.capabilities);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = swapchainImageUsage;
    // The graphics family is the present family, so one queue owns the images.
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = support.capabilities.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = mode;
    info.clipped = VK_TRUE;
    info.oldSwapchain = oldSwapchain;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    if (vkCreateSwapchainKHR(device, &info, nullptr, &created) != VK_SUCCESS) {
        LogError("Failed to create swapchain");
        return false;
    }
    vkDeviceWaitIdle(device);
    // The old swapchain is destroyed only after the new one exists. A failed creation therefore
    // returns false with window.swapchain still holding the old handle.
    if (oldSwapchain) vkDestroySwapchainKHR(device, oldSwapchain, nullptr);
    window.swapchain = created;

    // The driver may make more images than asked for (MAILBOX often does): size everything
    // per image from what it really made.
    uint32_t count = 0;
    vkGetSwapchainImagesKHR(device, created, &count, nullptr);
    window.swapchainImages.resize(count);
    vkGetSwapchainImagesKHR(device, created, &count, window.swapchainImages.data());
    // Each new swapchain overwrites this global, so with several windows it holds the count of the
    // last one created.
    Graphics::swapchainImageCount = count;
    window.swapchainFormat = format.format;
    window.swapchainExtent = extent;
    // The old index may not exist in the new swapchain.
    window.imageIndex = 0;
    CreateFrameSemaphores(window);
    return true;
}

void DestroyFrameSemaphores(orv::Window& window) {
    for (VkSemaphore semaphore : window.imageAvailableSemaphores) vkDestroySemaphore(device, semaphore, nullptr);
    for (VkSemaphore semaphore : window.renderFinishedSemaphores) vkDestroySemaphore(device, semaphore, nullptr);
    window.imageAvailableSemaphores.clear();
    window.renderFinishedSemaphores.clear();
}

bool CreateFrameSemaphores(orv::Window& window) {
    vkDeviceWaitIdle(device);
    DestroyFrameSemaphores(window);
    // Destroying first makes the call repeatable on rebuild. Every creation is attempted even
    // after one fails, and the result is false if any failed.
    const uint32_t count = window.ImageCount();
    window.imageAvailableSemaphores.assign(count, VK_NULL_HANDLE);
    window.renderFinishedSemaphores.assign(count, VK_NULL_HANDLE);
    const VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        ok &= vkCreateSemaphore(device, &info, nullptr, &window.imageAvailableSemaphores[i]) == VK_SUCCESS;
        ok &= vkCreateSemaphore(device, &info, nullptr, &window.renderFinishedSemaphores[i]) == VK_SUCCESS;
    }
    return ok;
}

bool CreateSwapchainImageViews(orv::Window& window) {
    // Old views are not destroyed here, so DestroyFramebuffersAndViews must run first, as
    // RebuildSwapchain does. On failure, the views made so far stay in the list.
    window.swapchainImageViews.clear();
    for (VkImage image : window.swapchainImages) {
        const VkImageView view = CreateImageView(image, window.swapchainFormat, VK_IMAGE_ASPECT_COLOR_BIT, 1);
        if (!view) {
            LogError("Failure to create swapchain image view");
            return false;
        }
        window.swapchainImageViews.push_back(view);
    }
    return true;
}

void DestroyDepthBuffer(orv::Window& window) {
    if (window.depthView) vkDestroyImageView(device, window.depthView, nullptr);
    // Resetting depthExtent to 0 x 0 makes the next RebuildSwapchain see a mismatch and recreate
    // the buffer.
    DedicatedImage depth{window.depthImage, window.depthMemory, window.depthMemorySize};
    DestroyDedicatedImage(depth);
    window.depthView = VK_NULL_HANDLE;
    window.depthImage = VK_NULL_HANDLE;
    window.depthMemory = VK_NULL_HANDLE;
    window.depthMemorySize = 0;
    window.depthExtent = {0, 0};
}

bool CreateDepthBuffer(orv::Window& window) {
    const VkFormat format = FindDepthFormat(true);
    // The old buffer goes before the new one is made, so after a failure the window holds no depth
    // buffer and depthExtent is 0 x 0.
    DestroyDepthBuffer(window);
    DedicatedImage depth;
    if (!CreateDedicatedImage(window.swapchainExtent.width, window.swapchainExtent.height, format,
                              VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                              VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, depth))
        return false;
    window.depthImage = depth.image;
    window.depthMemory = depth.memory;
    window.depthMemorySize = depth.size;
    window.depthExtent = window.swapchainExtent;
    window.depthView =
        CreateImageView(depth.image, format, VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 1);
    return window.depthView != VK_NULL_HANDLE;
}

VkFramebuffer CreateWindowFramebuffer(const orv::Window& window, size_t image, VkRenderPass pass) {
    // Colour then depth must match the attachment order of the render pass. Every framebuffer
    // shares the one depth view.
    const VkImageView attachments[] = {window.swapchainImageViews[image], window.depthView};
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = pass;
    info.attachmentCount = 2;
    info.pAttachments = attachments;
    info.width = window.swapchainExtent.width;
    info.height = window.swapchainExtent.height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (vkCreateFramebuffer(device, &info, nullptr, &framebuffer) != VK_SUCCESS) {
        LogError("Unable to create framebuffer.");
        return VK_NULL_HANDLE;
    }
    return framebuffer;
}

bool CreateFramebuffers(orv::Window& window, const VkRenderPass& pass) {
    window.framebuffers.clear();
    // One null slot per image lets PrepassFramebuffer fill them lazily. Existing prepass handles
    // must already have been destroyed, as DestroyFramebuffersAndViews does.
    window.prepassFramebuffers.assign(window.swapchainImageViews.size(), VK_NULL_HANDLE);
    for (size_t image = 0; image < window.swapchainImageViews.size(); ++image) {
        const VkFramebuffer framebuffer = CreateWindowFramebuffer(window, image, pass);
        if (framebuffer == VK_NULL_HANDLE) return false;
        window.framebuffers.push_back(framebuffer);
    }
    return true;
}

VkFramebuffer PrepassFramebuffer(orv::Window& window, uint32_t image, VkRenderPass prepassPass) {
    // An index past the views yields null instead of reading outside the list. A null prepassPass
    // leaves the slot null, and a later call with a real pass creates the framebuffer.
    if (image >= window.swapchainImageViews.size()) return VK_NULL_HANDLE;
    if (window.prepassFramebuffers.size() < window.swapchainImageViews.size())
        window.prepassFramebuffers.resize(window.swapchainImageViews.size(), VK_NULL_HANDLE);
    VkFramebuffer& framebuffer = window.prepassFramebuffers[image];
    if (framebuffer == VK_NULL_HANDLE && prepassPass != VK_NULL_HANDLE)
        framebuffer = CreateWindowFramebuffer(window, image, prepassPass);
    return framebuffer;
}

void DestroyFramebuffersAndViews(orv::Window& window) {
    for (VkFramebuffer framebuffer : window.framebuffers) vkDestroyFramebuffer(device, framebuffer, nullptr);
    // Prepass slots stay null until used, hence the check. Main framebuffers need none because
    // only created ones are pushed.
    for (VkFramebuffer framebuffer : window.prepassFramebuffers)
        if (framebuffer) vkDestroyFramebuffer(device, framebuffer, nullptr);
    window.prepassFramebuffers.clear();
    for (VkImageView view : window.swapchainImageViews) vkDestroyImageView(device, view, nullptr);
    window.framebuffers.clear();
    window.swapchainImageViews.clear();
}

}  // namespace vk
