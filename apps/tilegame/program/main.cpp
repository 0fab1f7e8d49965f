// The tile game's program: the game on the engine, in a window of its own.
#include <cstdlib>
#include <cstring>

#include "apps/tilegame/Program.h"
#include "core/EngineState.h"
#include "gpu/Swapchain.h"
#include "runtime/EngineMain.h"

namespace {

constexpr const char* kAppTitle = "Tile game";
// Frames a headless run shows before it ends on its own (nobody can close its window).
constexpr int kHeadlessFrames = 30;

}  // namespace

int main(int argc, char** argv) {
    OrvEngineStartInfo info;
    info.appName = kAppTitle;
    info.physics = false;
    info.lightingEnabled = true;
    Orv::argv = argv;
    Orv::argc = argc;
    tq::ProgramOptions options = tq::ParseArguments(argc, argv);
    const char* headless = std::getenv("ORV_HEADLESS");
    const bool noDisplay = std::getenv("DISPLAY") == nullptr;
    if ((headless && std::strcmp(headless, "1") == 0) || noDisplay) options.headlessFrames = kHeadlessFrames;
    tq::InstallCallbacks(options);
    return EngineMain::RunProgram(info);
}
