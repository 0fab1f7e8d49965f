/*
 * Looks up live windows by id or native handle with a linear scan of Graphics::windows; id 0 and
 * the main window's handle are answered from mainWindow first.
 */
#include "gpu/WindowLookup.h"

#include "gpu/WindowList.h"

namespace Orv {

orv::Window* FindWindow(int id) {
    if (id == 0) return Graphics::mainWindow;
    for (orv::Window* window : Graphics::windows)
        if (static_cast<int>(window->id) == id) return window;
    return nullptr;
}

orv::Window* FindWindowByHandle(GLFWwindow* handle) {
    if (Graphics::mainWindow && Graphics::mainWindow->handle == handle) return Graphics::mainWindow;
    for (orv::Window* window : Graphics::windows)
        if (window->handle == handle) return window;
    return nullptr;
}

orv::Window* GetWindow(int id) { return FindWindow(id); }

// Falls back to the main window for an unknown id; the result is null only when there is no main
// window either.
orv::Window* GetWindowOrMain(int id) {
    orv::Window* window = FindWindow(id);
    return window ? window : Graphics::mainWindow;
}

const orv::Vector2* GetWindowSize(int id) {
    const orv::Window* window = GetWindowOrMain(id);
    return window ? &window->pixelSize : nullptr;
}

// Width over height in pixels, so 1920 by 1080 gives about 1.78; the result is 0 when there is no
// window.
float GetWindowAspect(int id) {
    const orv::Window* window = GetWindowOrMain(id);
    return window ? window->pixelSize.x / window->pixelSize.y : 0.0f;
}

}  // namespace Orv
