/*
 * Connects the game's Init, Start, Update and Cleanup to the engine's callbacks, keeping the
 * options and a frame count in file-level state that InstallCallbacks resets.
 */
#include "apps/tilegame/Program.h"

#include <cstring>

#include "apps/tilegame/Game.h"
#include "apps/tilegame/Player.h"
#include "core/EngineState.h"
#include "runtime/AppCallbacks.h"

namespace tq {

namespace {

ProgramOptions installed;
int frame = 0;

void BeforeFirstFrame() {
    Init();
    Start();
    // Set only after Start, so tq::player must exist by then.
    player->pickingEnabled = installed.picking;
}

void FrameUpdate() {
    Update();
    ++frame;
    if (installed.afterFrame) installed.afterFrame(frame);
    // frame counts completed Updates: with headlessFrames 30, quit is requested right after the
    // 30th.
    if (installed.headlessFrames > 0 && frame >= installed.headlessFrames) Orv::Quit();
}

}  // namespace

void InstallCallbacks(const ProgramOptions& options) {
    installed = options;
    frame = 0;
    Orv::SetCallback_BeforeFirstFrame(BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(FrameUpdate);
    Orv::SetCallback_Exit(Cleanup);
}

ProgramOptions ParseArguments(int argc, char** argv) {
    ProgramOptions options;
    // Starts at 1 to skip the program name; unknown arguments are ignored.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--picking") == 0) options.picking = true;
    return options;
}

}  // namespace tq
