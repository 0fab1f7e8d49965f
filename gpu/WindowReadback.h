#pragma once
// The picture a window last presented, copied back to the CPU (headless runs save it; tests
// check its pixels). Needs swapchain images made with TRANSFER_SRC usage
// (`vk::swapchainImageUsage`).
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace orv {
class Window;
}

namespace vk {

/// Records a copy of `window`'s current swapchain image (presentable, as a finished frame leaves
/// it, and left so) into `target`, tightly packed in the swapchain's byte order, followed by a
/// barrier that makes the copy visible to host reads.
void RecordWindowImageCopy(VkCommandBuffer cmd, const orv::Window& window, VkBuffer target);

/// Waits for the device to go idle, then copies `window`'s last presented swapchain image into
/// `rgba` (width x height x 4 bytes, top row first, channels in R, G, B, A order whatever the
/// swapchain's byte order). The image is left as presentation left it. False, after a logged
/// error, when the window has no swapchain or its images cannot be read. Main thread only.
bool ReadPresentedImage(const orv::Window& window, std::vector<uint8_t>& rgba);

}  // namespace vk
