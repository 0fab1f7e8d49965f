// The tile game's program: the game on the engine, in a window of its own.
#include "apps/tilegame/Program.h"
#include "core/EngineState.h"
#include "runtime/EngineMain.h"
#include "runtime/HeadlessRun.h"

namespace {

constexpr const char* kAppTitle = "Tile game";
// Frames a headless run shows before it ends on its own (nobody can close its window).
constexpr int kHeadlessFrames = 30;
// What a headless run saves of its last frame, in the build folder (beside bin/).
constexpr const char* kScreenshotName = "tilegame-screenshot.png";

}  // namespace

int main(int argc, char** argv) {
    OrvEngineStartInfo info;
    info.appName = kAppTitle;
    info.physics = false;
    info.lightingEnabled = true;
    Orv::argv = argv;
    Orv::argc = argc;
    tq::ProgramOptions options = tq::ParseArguments(argc, argv);
    // Headless: a fixed number of frames, then the last one saved.
    if (EngineMain::RunsHeadless()) {
        EngineMain::KeepPresentedPictures();
        options.headlessFrames = kHeadlessFrames;
        options.pictureName = kScreenshotName;
    }
    tq::InstallCallbacks(options);
    return EngineMain::RunProgram(info);
}
