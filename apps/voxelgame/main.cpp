// bin/voxelgame: the voxel game on the engine. Headless (ORV_HEADLESS=1, or no display) it ends
// by itself once the world is meshed and saves its last frame.
#include <cstdlib>
#include <cstring>

#include "apps/voxelgame/Program.h"
#include "runtime/EngineMain.h"

int main(int argc, char** argv) {
    Orv::argv = argv;
    Orv::argc = argc;
    const char* headless = std::getenv("ORV_HEADLESS");
    const bool noDisplay = std::getenv("DISPLAY") == nullptr;
    dravmoor::RegisterProgramCallbacks((headless && std::strcmp(headless, "1") == 0) || noDisplay);
    OrvEngineStartInfo info = dravmoor::ProgramStartInfo();
    return EngineMain::RunProgram(info);
}
