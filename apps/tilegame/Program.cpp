#include "apps/tilegame/Program.h"

#include <cstring>

#include "apps/tilegame/Game.h"
#include "apps/tilegame/MapEditor.h"
#include "apps/tilegame/Player.h"
#include "core/EngineState.h"
#include "runtime/AppCallbacks.h"
#include "runtime/HeadlessRun.h"

namespace tq {

namespace {

ProgramOptions installed;
int frame = 0;

void BeforeFirstFrame() {
    Init();
    Start();
    player->pickingEnabled = installed.picking;
    if (installed.editor && mapEditor) mapEditor->SetEnabled(true);
}

void FrameUpdate() {
    Update();
    ++frame;
    if (installed.afterFrame) installed.afterFrame(frame);
    if (installed.headlessFrames > 0 && frame >= installed.headlessFrames) Orv::Quit();
}

void Exit() {
    if (installed.pictureName) EngineMain::SaveMainWindowPicture(installed.pictureName);
    Cleanup();
}

}  // namespace

void InstallCallbacks(const ProgramOptions& options) {
    installed = options;
    frame = 0;
    Orv::SetCallback_BeforeFirstFrame(BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(FrameUpdate);
    Orv::SetCallback_Exit(Exit);
}

ProgramOptions ParseArguments(int argc, char** argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--picking") == 0)
            options.picking = true;
        else if (std::strcmp(argv[i], "--editor") == 0)
            options.editor = true;
    return options;
}

}  // namespace tq
