#pragma once
// The engine's frame loop. The window system is reached through LoopHost, so the loop's logic
// (pacing, stage order, end conditions, the per-frame config save) runs in tests without one.

namespace EngineMain {

/// What the main loop needs of the window system.
class LoopHost {
public:
    virtual ~LoopHost() = default;
    /// Monotonic clock, seconds.
    virtual double Now() = 0;
    /// Delivers pending window events (the callbacks run here) and then acts on window close
    /// requests they recorded.
    virtual void PollEvents() = 0;
    /// Whether the first window's framebuffer has no zero side.
    virtual bool MainWindowHasArea() = 0;
    /// Whether the main window was asked to close (or is gone).
    virtual bool MainWindowShouldClose() = 0;
};

/// Runs frames on the current loop host (the window system's unless a test installed its own)
/// until the main window should close, Orv::Quit was called or `stop` becomes true. The
/// application's loop and the splash's both run here.
void MainLoop(bool& stop);

/// The window system's host (GLFW). A test host can wrap it to keep real windows and events
/// while it scripts the clock.
LoopHost& WindowLoopHost();

/// Tests only: MainLoop runs on `host` instead of the window system's; null restores that.
void SetLoopHostForTests(LoopHost* host);

/// The same loop on any host. Between frames it polls events without sleeping until
/// Orv::frameInterval has passed since the last frame started; while the main window has no
/// drawable area it only polls. The end conditions are tested before every frame and after
/// every poll.
void RunMainLoop(LoopHost& host, bool& stop);

}  // namespace EngineMain
