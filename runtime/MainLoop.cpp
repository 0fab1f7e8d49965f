#include "runtime/MainLoop.h"

#include <GLFW/glfw3.h>

#include "core/Checkpoints.h"
#include "core/Config.h"
#include "core/CrashLog.h"
#include "core/EngineState.h"
#include "core/FrameClock.h"
#include "core/Log.h"
#include "devtools/Stopwatch.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "render/VkRender.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineSteps.h"
#include "runtime/FramePacing.h"
#include "runtime/WindowCallbacks.h"

namespace EngineMain {

namespace {

// Checkpoint ids of the frame's stages (names in the crash log's table).
enum FrameCheckpoint : uint16_t {
    kRenderPrepBegin = 2,
    kRenderBegin = 3,
    kRenderPresentBegin = 4,
    kUpdate = 5,
    kCommandConsole = 6,
    kComponentUpdates = 7,
    kBeginFrame = 24,
    kPostFrameTransform = 25,
    kBlittingFrameUpdate = 26,
};

class GlfwLoopHost final : public LoopHost {
public:
    double Now() override { return glfwGetTime(); }
    void PollEvents() override {
        glfwPollEvents();
        // Close requests are recorded by the callback and acted on here, outside the poll.
        Orv::HandleWindowCloseRequests();
    }
    bool MainWindowHasArea() override {
        if (Graphics::windows.empty()) return true;
        const orv::Window& window = *Graphics::windows.front();
        // The window callbacks keep the size and the minimised state current as events are
        // polled. Asking the window system is a round trip, which on X11 waits until the server
        // has taken in the previous present: only a window that may lack area asks.
        if (!window.minimised && window.pixelSize.x != 0.0f && window.pixelSize.y != 0.0f) return true;
        int width = 0, height = 0;
        glfwGetFramebufferSize(window.handle, &width, &height);
        return width != 0 && height != 0;
    }
    bool MainWindowShouldClose() override {
        return !Graphics::mainWindow || glfwWindowShouldClose(Graphics::mainWindow->handle);
    }
};

LoopHost* testHost = nullptr;

bool ShouldEnd(LoopHost& host, const bool& stop) { return stop || Orv::quitRequested || host.MainWindowShouldClose(); }

void TickWindows() {
    for (orv::Window* window : Graphics::windows) {
        RunStep(Step::InputUpdate, static_cast<int>(window->id));
        orv::Window::FrameTick(*window, static_cast<float>(Orv::deltaTime));
    }
}

void RenderStages() {
    // Preparation to presentation, in milliseconds: the frame's render time.
    orv::Debug::Stopwatch stopwatch;
    stopwatch.Start();
    Orv::PushCheckpoint(kRenderPrepBegin);
    RunStep(Step::PrepareFrame);
    Orv::PushCheckpoint(kRenderBegin);
    RunStep(Step::RenderFrame);
    Orv::PushCheckpoint(kRenderPresentBegin);
    RunStep(Step::Present);
    stopwatch.Stop();
    Orv::renderTime = static_cast<float>(stopwatch.GetMilliseconds());
    VkRender::stats.renderTimeMs = Orv::renderTime;
}

void EndFrame() {
    FlushPrintQueue();
    orv::CrashLog::RaisePendingFatal();
    RunStep(Step::ClearTypedText);
    ++Orv::frameCount;
    // Every setting changed during the frame reaches config.ini in this one write.
    Config::SaveIfDirty();
    RunStep(Step::ResetScroll);
}

void RunFrame(LoopHost& host, orv::FramePacer& pacer, double now) {
    RunStep(Step::DebugClearDraw);
    Orv::ClearCheckpoints();
    Orv::PushCheckpoint(kBeginFrame);
    pacer.StartFrame(now);
    Orv::SetDeltaTime(pacer.MeasureDelta(host.Now()));
    TickWindows();
    Orv::AdvanceFrameClocks();

    if (orv::appCallbacks.frameUpdate) {
        Orv::PushCheckpoint(kUpdate);
        orv::appCallbacks.frameUpdate();
    }
    Orv::PushCheckpoint(kCommandConsole);
    RunStep(Step::CommandConsoleUpdate);
    Orv::PushCheckpoint(kComponentUpdates);
    RunStep(Step::ComponentUpdates);
    RunStep(Step::PhysicsUpdate);
    RunStep(Step::SceneUpdates);
    RunStep(Step::DebugDraw);
    Orv::PushCheckpoint(kPostFrameTransform);
    RunStep(Step::PostFrameUpload);
    Orv::PushCheckpoint(kBlittingFrameUpdate);
    RunStep(Step::BlittingFrameUpdate);
    RenderStages();
    EndFrame();
}

}  // namespace

void RunMainLoop(LoopHost& host, bool& stop) {
    orv::FramePacer pacer(host.Now());
    while (!ShouldEnd(host, stop)) {
        // A minimised main window keeps the thread here, polling without waiting.
        do {
            host.PollEvents();
        } while (!host.MainWindowHasArea() && !ShouldEnd(host, stop));
        if (ShouldEnd(host, stop)) break;
        const double now = host.Now();
        if (!pacer.IsFrameDue(now)) continue;
        RunFrame(host, pacer, now);
    }
}

LoopHost& WindowLoopHost() {
    static GlfwLoopHost host;
    return host;
}

void SetLoopHostForTests(LoopHost* host) { testHost = host; }

void MainLoop(bool& stop) { RunMainLoop(testHost ? *testHost : WindowLoopHost(), stop); }

}  // namespace EngineMain
