#pragma once
// The recording half of the post-process chains (render/Blitting.h): where a camera with
// enabled blit passes draws its scene, and the passes after it. Called by the frame recording
// with the frame's command buffer; main thread only.
#include <vulkan/vulkan.h>

namespace orv {
class Camera;
class Window;
}  // namespace orv

namespace VkRender {

/// Whether `camera`'s scene goes through its blit chain this frame: a blitting instance exists
/// and the chain has an enabled pass whose material passed the checks.
bool HasBlits(const orv::Camera& camera);
/// Before the camera's scene passes: flips the shared images, makes the one the scene is drawn
/// into (and depth image A) attachments, and gives its framebuffer and extent (the camera's
/// pixel size).
void BeginBlitCamera(VkCommandBuffer cmd, orv::Camera& camera, VkFramebuffer& framebuffer, VkExtent2D& extent);
/// Where a chain's last pass draws: the camera's own target, a window's current swapchain
/// framebuffer or a render texture's other attachment set.
struct BlitDestination {
    /// Compatible with `framebuffer`; its final layout is what the target needs next (present
    /// source for a window, shader read for a render texture).
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkExtent2D extent{};                       ///< pixels
};
/// The window's framebuffer of its current swapchain image (null when that image has none), on
/// the main render pass.
BlitDestination WindowDestination(const orv::Window& window);
/// After the camera's scene passes: every enabled pass with descriptor sets, each reading the
/// previous image; the last one draws into `destination`. Passes whose material failed the
/// checks are skipped.
void RecordBlitPasses(VkCommandBuffer cmd, orv::Camera& camera, const BlitDestination& destination);

}  // namespace VkRender
