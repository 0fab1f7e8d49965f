#pragma once
// GLFW window callbacks and the display settings that reach the swapchain through the window
// event queue. The look-ups from ids and handles to window records sit in gpu/WindowLookup.h.
#include <cstdint>

#include "core/Vector2.h"
#include "gpu/WindowLookup.h"
#include "runtime/AppCallbacks.h"

struct GLFWwindow;
struct GLFWcursor;

namespace orv {
class Window;
}

namespace Orv {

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
/// Records that a window was asked to close. Nothing is destroyed here: GLFW forbids destroying
/// windows and ending the library inside its event poll, so HandleWindowCloseRequests acts on
/// the request once the poll has returned.
void WindowCloseCallback(GLFWwindow* handle);
/// After an event poll: a closed secondary window is destroyed (the engine keeps running); a
/// closed main window ends the process through EngineMain::ExitAfterMainWindowClosed.
void HandleWindowCloseRequests();
/// Tests only: forgets recorded close requests.
void ClearWindowCloseRequestsForTests();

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

/// Value of SetFaceCullOverride that switches the override off.
constexpr int kFaceCullOverrideOff = 0x7FFFFFFF;
/// Makes every draw use cull mode `mode` (VkCullModeFlags: 0 none, 1 front, 2 back, 3 both)
/// instead of its pipeline's, from the next recorded frame; kFaceCullOverrideOff gives every
/// pipeline its own cull mode back. The setting lives in the draw recording's state
/// (VkRender::cullModeOverride), the one copy there is. Any other value would be invalid GPU
/// usage: it is refused with a logged error and the override stays as it was.
void SetFaceCullOverride(int mode);

/// The engine's mouse cursor once loaded (null until then); destroyed at shutdown.
extern GLFWcursor* engineCursor;
/// Makes the cursor image ".engine/cursors/orv_cursor.png" (hot spot 1, 2 pixels from its
/// top-left) the main window's cursor. Nothing, silently, when the image does not load.
/// Main thread, with the main window open; the application decides whether to call it.
void LoadEngineCursor();

}  // namespace Orv
