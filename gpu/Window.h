#pragma once
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Vector2.h"
#include "gpu/InputState.h"

struct GLFWwindow;

namespace orv {

class Camera;

/// How a window's drawable size follows its size in screen coordinates: in mode 1 sizes are
/// multiplied by the monitor's content scale, in the others they are taken as given.
enum WindowScaleMode : uint8_t {
    WindowScaleMode_0 = 0,
    WindowScaleMode_ContentScale = 1,
    WindowScaleMode_2 = 2,
    WindowScaleMode_3 = 3,
};

/// A frame submission and presentation filled once per window, pointing into the window's own
/// semaphores and swapchain copy. Refreshed whenever the swapchain (and with it the per-image
/// semaphores) is rebuilt, so it never points at destroyed objects.
struct WindowSubmitInfo {
    VkSubmitInfo submit{};
    VkSemaphore waitSemaphores[2]{};  ///< image available of image 0, the staging semaphore
    VkPipelineStageFlags waitStages[2]{VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                                       VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT};
    VkSemaphore signalSemaphore = VK_NULL_HANDLE;  ///< render finished of image 0
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;     ///< copy of the window's swapchain; `present` points here
    VkPresentInfoKHR present{};
};

/// One entry of the window event queue, worked off once per frame by Graphics::ProcessWindowEvents.
struct WindowEvent {
    enum Kind : uint8_t { Rebuild = 0, Fullscreen = 1 };

    uint8_t kind = Rebuild;  ///< 0 rebuild the swapchain, 1 apply the window's fullscreen flag
    int32_t windowId = 0;

    /// Whether the queue already holds an event of the same kind for the same window.
    static bool IsPending(const WindowEvent& event);
};

/// An operating-system window and every Vulkan object that belongs to it alone. Owned by the
/// window list (Graphics::windows); made by Graphics::CreateWindow, destroyed by
/// Graphics::DestroyWindow.
class Window {
public:
    Vector2 referenceSize;      ///< (1920, 1080): the size UI layouts are authored for
    Vector2 windowedSize;       ///< size to restore when leaving fullscreen, screen coordinates
    bool fullscreen = false;
    bool minimised = false;
    bool changedThisFrame = false;  ///< set by size, iconify and close events; cleared by FrameTick
    bool noCameraWarned = false;    ///< the frame driver reported that no camera renders here
    float rebuildDelay = 0.0f;      ///< seconds a queued swapchain rebuild still waits
    Vector2 pixelSize;              ///< drawable size in pixels; (0, 0) while minimised
    Vector2Int framebufferSize;     ///< drawable size at the last swapchain rebuild, pixels
    Vector2 size;                   ///< window size in screen coordinates
    uint32_t id = 0;                ///< from a running counter; 0 is the main window; never reused
    GLFWwindow* handle = nullptr;
    std::string title;
    WindowSubmitInfo submitInfo;
    uint32_t imageIndex = 0;  ///< swapchain image of the current frame

    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    std::vector<VkImage> swapchainImages;          ///< as many as the driver created
    std::vector<VkImageView> swapchainImageViews;  ///< one per swapchain image
    std::vector<VkFramebuffer> framebuffers;       ///< one per swapchain image, on Graphics::mainRenderPass
    /// Per swapchain image, on a depth pre-pass render pass (vk::PrepassFramebuffer); null until used.
    std::vector<VkFramebuffer> prepassFramebuffers;
    VkFormat swapchainFormat = VK_FORMAT_UNDEFINED;
    VkExtent2D swapchainExtent{0, 0};

    VkImage depthImage = VK_NULL_HANDLE;  ///< depth-stencil attachment of every framebuffer
    VkDeviceMemory depthMemory = VK_NULL_HANDLE;
    VkDeviceSize depthMemorySize = 0;  ///< bytes of depthMemory
    VkImageView depthView = VK_NULL_HANDLE;
    VkExtent2D depthExtent{0, 0};  ///< size the depth image was made at, pixels

    std::vector<VkSemaphore> imageAvailableSemaphores;  ///< one per swapchain image
    std::vector<VkSemaphore> renderFinishedSemaphores;  ///< one per swapchain image
    VkFence inFlightFence = VK_NULL_HANDLE;             ///< created signalled

    std::vector<Camera*> cameras;  ///< cameras that render into this window (not owned)
    InputState input;              ///< keyboard, mouse and typed text, polled once per frame

    /// Number of swapchain images (and of framebuffers and per-image semaphores).
    uint32_t ImageCount() const { return static_cast<uint32_t>(swapchainImages.size()); }
    /// The framebuffer of the current image (`imageIndex`); null when that image has none.
    VkFramebuffer CurrentFramebuffer() const {
        return imageIndex < framebuffers.size() ? framebuffers[imageIndex] : VK_NULL_HANDLE;
    }
    /// The render-finished semaphore of the current image; null when that image has none.
    VkSemaphore CurrentRenderFinishedSemaphore() const {
        return imageIndex < renderFinishedSemaphores.size() ? renderFinishedSemaphores[imageIndex] : VK_NULL_HANDLE;
    }

    /// Resizes the window (sides divided by the content scale in scale mode 1) and runs the
    /// size callback with the result at once.
    void SetSize(int width, int height);
    void SetTitle(const std::string& newTitle);
    std::string GetTitle() const;
    /// Moves the window; screen coordinates.
    void SetPosition(int x, int y);
    Vector2Int GetPosition() const;
    /// Fills `submitInfo` from the current semaphores, swapchain and image index.
    void InitSubmitInfo();

    /// Per-frame bookkeeping: counts `rebuildDelay` down by `deltaSeconds` (not below 0) and
    /// clears `changedThisFrame`.
    static void FrameTick(Window& window, float deltaSeconds);
};

}  // namespace orv
