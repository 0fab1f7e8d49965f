/*
 * Works off the window event queue held in Graphics::windowEvents. QueueWindowEvent appends an
 * event unless one of the same kind and window is already queued. ProcessWindowEvents walks the
 * queue once per call through a WindowEventActions, whose device-backed form is
 * DeviceWindowEventActions, and looks each window up by id through FindWindow. Rebuilds that
 * cannot run yet stay queued in their original order for the next call, and a fullscreen switch
 * appends the rebuild it needs.
 */
#include "gpu/WindowEvents.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/Log.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowList.h"
#include "gpu/WindowLookup.h"

namespace orv {
// A linear scan of the whole queue keeps duplicates out, however many callbacks report the same
// change.
bool WindowEvent::IsPending(const WindowEvent& event) {
    return std::any_of(Graphics::windowEvents.begin(), Graphics::windowEvents.end(), [&](const WindowEvent& queued) {
        return queued.kind == event.kind && queued.windowId == event.windowId;
    });
}
}  // namespace orv

namespace Graphics {

namespace {

class DeviceWindowEventActions final : public WindowEventActions {
public:
    void WaitPresentQueueIdle() override { vkQueueWaitIdle(vk::presentQueue); }
    // Waits for the window's last submission and then the whole device before the native window is
    // moved or resized, and always places fullscreen on the primary monitor.
    void ApplyFullscreen(orv::Window& window) override {
        vkWaitForFences(vk::device, 1, &window.inFlightFence, VK_TRUE, UINT64_MAX);
        vkDeviceWaitIdle(vk::device);
        ApplyFullscreenState(window, glfwGetPrimaryMonitor());
    }
    void Rebuild(orv::Window& window) override { RebuildSwapchain(window); }
};

// Looks from `position` on, so only rebuilds not yet passed in the walk count; the event at
// `position` itself is the fullscreen switch.
bool RebuildQueuedFrom(size_t position, int32_t windowId) {
    return std::any_of(windowEvents.begin() + static_cast<std::ptrdiff_t>(position), windowEvents.end(),
                       [&](const orv::WindowEvent& event) {
                           return event.kind == orv::WindowEvent::Rebuild && event.windowId == windowId;
                       });
}

}  // namespace

bool QueueWindowEvent(const orv::WindowEvent& event) {
    if (orv::WindowEvent::IsPending(event)) return false;
    windowEvents.push_back(event);
    return true;
}

void ProcessWindowEvents(WindowEventActions& actions) {
    // One flag per walked event, grown in step with the queue; events whose flag stays false
    // survive into the next call.
    std::vector<bool> ran;
    std::set<uint32_t> rebuilt;  // window ids rebuilt in this call
    // Events appended during the walk (the rebuild after a fullscreen switch) run in this call.
    for (size_t i = 0; i < windowEvents.size(); ++i) {
        // Copied, because a push_back during the walk may reallocate the queue.
        const orv::WindowEvent event = windowEvents[i];
        ran.push_back(false);
        orv::Window* window = Orv::FindWindow(event.windowId);
        if (!window) {
            LogWarning("Window event for unknown window id " + std::to_string(event.windowId) + " dropped.");
            ran[i] = true;
            continue;
        }
        if (event.kind == orv::WindowEvent::Rebuild) {
            // Suboptimal and out-of-date reports can queue several rebuilds of one window; one
            // per call is enough.
            if (rebuilt.count(window->id)) {
                ran[i] = true;
                continue;
            }
            // A rebuild still waiting leaves its flag false, so it stays queued.
            if (window->rebuildDelay != 0.0f) continue;
            actions.WaitPresentQueueIdle();
            if (window->rebuildDelay != 0.0f) continue;
            actions.Rebuild(*window);
            rebuilt.insert(window->id);
            ran[i] = true;
        } else {
            actions.WaitPresentQueueIdle();
            actions.ApplyFullscreen(*window);
            window->rebuildDelay = 0.0f;
            rebuilt.erase(window->id);  // the new size needs its own rebuild
            if (!RebuildQueuedFrom(i, static_cast<int32_t>(window->id)))
                windowEvents.push_back({orv::WindowEvent::Rebuild, static_cast<int32_t>(window->id)});
            ran[i] = true;
        }
    }
    std::vector<orv::WindowEvent> waiting;
    for (size_t i = 0; i < windowEvents.size(); ++i)
        if (!ran[i]) waiting.push_back(windowEvents[i]);
    windowEvents.swap(waiting);
}

void ProcessWindowEvents() {
    DeviceWindowEventActions actions;
    ProcessWindowEvents(actions);
}

}  // namespace Graphics
