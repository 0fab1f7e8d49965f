#pragma once
// The window event queue: swapchain rebuilds and fullscreen switches requested by callbacks and
// display settings, worked off once per frame before recording.
#include "gpu/Window.h"

namespace Graphics {

/// What working off the queue does to the device and the windowing system. The engine uses
/// the device's; tests put a recorder in its place.
class WindowEventActions {
public:
    virtual ~WindowEventActions() = default;
    /// Waits until the present queue is idle.
    virtual void WaitPresentQueueIdle() = 0;
    /// Waits for the window's frame and the device, then applies its `fullscreen` flag.
    virtual void ApplyFullscreen(orv::Window& window) = 0;
    /// Rebuilds the window's swapchain (Graphics::RebuildSwapchain).
    virtual void Rebuild(orv::Window& window) = 0;
};

/// Appends `event` unless an event of the same kind for the same window is queued. Returns
/// whether it was appended.
bool QueueWindowEvent(const orv::WindowEvent& event);

/// Works off the queue, events appended meanwhile included. A rebuild waits while its window's
/// rebuildDelay is not 0, and runs at most once per window per call; a fullscreen switch
/// clears the delay and is followed by a rebuild of that window in the same call. Events for
/// windows that no longer exist are dropped with a warning.
void ProcessWindowEvents(WindowEventActions& actions);
/// The same on the device: once per frame, before recording.
void ProcessWindowEvents();

}  // namespace Graphics
