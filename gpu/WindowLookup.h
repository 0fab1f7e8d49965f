#pragma once
// The look-ups from window ids and GLFW handles to window records. They read the window list
// only; call them on the main thread.
#include "core/Vector2.h"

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

/// FindWindow; null for an unknown id.
orv::Window* GetWindow(int id);
/// FindWindow, or the main window for an unknown id.
orv::Window* GetWindowOrMain(int id);
/// The window's drawable size in pixels (the main window's for an unknown id). The pointer
/// stays valid while the window lives and always shows the current size; null without windows.
const orv::Vector2* GetWindowSize(int id);
/// Drawable width / height of the window (the main window for an unknown id); 0 without one.
float GetWindowAspect(int id);

}  // namespace Orv
