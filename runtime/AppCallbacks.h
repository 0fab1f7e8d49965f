#pragma once
// The application's callbacks: plain function pointers stored before EngineMain::Start. Each
// setter only stores its pointer; a later call replaces it and null clears the slot.

namespace orv {

/// The six callback slots, null until set.
struct AppCallbacks {
    void (*frameUpdate)() = nullptr;                  ///< every frame, after input is polled
    void (*beforeFirstFrame)() = nullptr;             ///< once, after the splash, before the main loop
    void (*exit)() = nullptr;                         ///< first step of shutdown (not while the splash runs)
    void (*focusChanged)(bool gained) = nullptr;      ///< focus of a known window changed
    void (*windowResized)(int w, int h) = nullptr;    ///< new window size, screen coordinates
    void (*beforeSplash)() = nullptr;                 ///< once, just before the splash step
};

/// The stored callbacks (read by start-up, the main loop, shutdown and the window callbacks).
extern AppCallbacks appCallbacks;

}  // namespace orv

namespace Orv {

/// Called once per frame by the main loop, after input is polled.
void SetCallback_FrameUpdate(void (*callback)());
/// Called once after the splash and before the main loop: the place to set the application up.
void SetCallback_BeforeFirstFrame(void (*callback)());
/// Called first in engine shutdown, while the application's objects still exist.
void SetCallback_Exit(void (*callback)());
/// Called on every focus change of a known window: true when it gained focus.
void SetCallback_FocusChanged(void (*callback)(bool gained));
/// Called on every size change of a window with its new size in screen coordinates.
void SetCallback_WindowResized(void (*callback)(int width, int height));
/// Called once just before the splash step, whether or not a splash plays.
void SetCallback_BeforeSplash(void (*callback)());

}  // namespace Orv
