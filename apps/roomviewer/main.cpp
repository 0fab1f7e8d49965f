// The program's entry: starts the room viewer on the engine.
#include <cstdlib>
#include <cstring>

#include "core/EngineState.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"

namespace {

constexpr const char* kAppTitle = "Pellmire - 1.1.2";
// Frames a headless run shows before it ends on its own (nobody can close its window).
constexpr int kHeadlessFrames = 10;

void QuitAfterHeadlessFrames() {
    static int frames = 0;
    if (++frames >= kHeadlessFrames) Orv::Quit();
}

}  // namespace

int main(int argc, char** argv) {
    OrvEngineStartInfo info;
    info.splashStyle = 3;
    info.appName = kAppTitle;
    info.physics = false;
    info.lightingEnabled = true;
    info.resourceOverride = false;
    Orv::argv = argv;
    Orv::argc = argc;
    // The room viewer's own callbacks come with the application; until then the engine runs an
    // empty frame loop (and says that no callbacks are set).
    const char* headless = std::getenv("ORV_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) Orv::SetCallback_FrameUpdate(QuitAfterHeadlessFrames);
    return EngineMain::RunProgram(info);
}
