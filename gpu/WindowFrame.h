#pragma once
// Drawing one frame into a window: wait for its previous frame, acquire a swapchain image,
// begin the main render pass on it, then submit and present.
#include <vulkan/vulkan.h>

#include <cstdint>

#include "core/Color.h"

namespace orv {
class Window;
}

namespace vk {

/// A window's image for the frame being recorded.
struct WindowFrame {
    orv::Window* window = nullptr;
    uint32_t acquireSemaphore = 0;  ///< index of the image-available semaphore the acquire signals
};

/// Waits until the GPU finished the window's previous submission.
void WaitForWindowFrame(orv::Window& window);

/// The acquire call AcquireWindowImage makes, vkAcquireNextImageKHR; tests put a forged one in
/// its place (an image index past the end, a time-out). Main thread only.
extern PFN_vkAcquireNextImageKHR acquireNextImage;

/// Acquires the window's next image into `imageIndex`. True when the frame can be recorded
/// (also for a suboptimal image, which queues a rebuild); false on a time-out ("Swapchain image
/// time out.") or an out-of-date swapchain ("Swapchain out of date.", rebuild queued). An
/// acquired index that is not below the window's image count is no image to draw into: it is
/// logged ("Swapchain image index out of range."), set to 0, the acquire's signal is consumed by
/// an empty submission that waits for it, and the result is false. Any other result is fatal.
bool AcquireWindowImage(orv::Window& window, WindowFrame& frame);

/// Begins Graphics::mainRenderPass on the acquired image, clearing colour to `clear`, depth to
/// 1 and stencil to 0.
void BeginWindowRenderPass(const WindowFrame& frame, VkCommandBuffer commandBuffer, const orv::Color& clear);

/// Submits the recorded `commandBuffer` on the graphics queue (waiting for the acquired image,
/// signalling the image's render-finished semaphore and the window's fence) and presents the
/// image. An out-of-date or suboptimal presentation queues a rebuild. False when the submission
/// failed.
bool SubmitAndPresent(const WindowFrame& frame, VkCommandBuffer commandBuffer);

}  // namespace vk
