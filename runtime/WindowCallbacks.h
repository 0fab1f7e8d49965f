#pragma once
// GLFW window callbacks, the look-ups from window ids and GLFW handles to window records, and the
// display settings that reach the swapchain through the window event queue.
#include <cstdint>

struct GLFWwindow;

namespace orv {
class Window;
}

namespace Orv {

/// Id 0 is the main window; another id the first window of the list with that id; null when
/// there is none.
orv::Window* FindWindow(int id);
/// The window whose GLFW handle this is (the main window first); null when none.
orv::Window* FindWindowByHandle(GLFWwindow* handle);

/// The application's focus callback: called with true when a window gains focus.
void SetCallback_FocusChanged(void (*callback)(bool gained));
/// The application's resize callback: new window size in screen coordinates.
void SetCallback_WindowResized(void (*callback)(int width, int height));

/// Installs the engine's window callbacks on a new window.
void InstallWindowCallbacks(GLFWwindow* handle);
/// Removes them before the window is destroyed.
void RemoveWindowCallbacks(GLFWwindow* handle);

/// New window size: updates the sizes and queues one swapchain rebuild (not for a zero side),
/// delayed 0.02 s after the first event and 0.1 s after each further one.
void WindowSizeCallback(GLFWwindow* handle, int width, int height);
/// Minimising zeroes the drawable size; restoring waits for the next size event.
void WindowIconifyCallback(GLFWwindow* handle, int iconified);
/// Passes focus changes of known windows to the application.
void WindowFocusCallback(GLFWwindow* handle, int focused);

/// Present mode (VkPresentModeKHR) of every swapchain built from now on; queues a rebuild of the
/// first window.
void SetPresentMode(int mode);
/// On: FIFO ("enabled vsync"); off: IMMEDIATE ("disabled vsync").
void SetVSync(bool on);
/// Switches a window (the main window for an unknown id) in or out of fullscreen in the next
/// frame; nothing when it already is in that state.
void SetFullscreen(bool on, int windowId);
/// The window's fullscreen flag (the main window's for an unknown id).
bool GetFullscreen(int windowId);

}  // namespace Orv
