// The program's entry: starts the room viewer on the engine.
#include "apps/roomviewer/Viewer.h"
#include "core/EngineState.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/HeadlessRun.h"

namespace {

// Frames a headless run shows before it ends on its own (nobody can close its window).
constexpr int kHeadlessFrames = 30;
// What a headless run saves of its last frame, in the build folder (beside bin/).
constexpr const char* kScreenshotName = "demo-screenshot.png";

// Headless: the viewer's frames, then a quit after the last one.
void HeadlessFrameUpdate() {
    static int frames = 0;
    rain::FrameUpdate();
    if (++frames >= kHeadlessFrames) Orv::Quit();
}

// Headless: the picture of the last frame is taken before the viewer tears its scene down.
void HeadlessExit() {
    EngineMain::SaveMainWindowPicture(kScreenshotName);
    rain::OnExit();
}

}  // namespace

int main(int argc, char** argv) {
    OrvEngineStartInfo info;
    info.splashStyle = 3;
    info.appName = rain::windowTitle;
    info.physics = false;
    info.lightingEnabled = true;
    info.resourceOverride = false;
    Orv::argv = argv;  // rain::arguments
    Orv::argc = argc;  // rain::argumentCount
    Orv::SetCallback_FocusChanged(rain::OnWindowFocus);
    Orv::SetCallback_BeforeFirstFrame(rain::BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(rain::FrameUpdate);
    Orv::SetCallback_Exit(rain::OnExit);
    // Headless: a fixed number of frames, then the last one saved.
    if (EngineMain::RunsHeadless()) {
        EngineMain::KeepPresentedPictures();
        Orv::SetCallback_FrameUpdate(HeadlessFrameUpdate);
        Orv::SetCallback_Exit(HeadlessExit);
    }
    return EngineMain::RunProgram(info);
}
