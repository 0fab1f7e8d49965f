// bin/voxelgame: the voxel game on the engine. Headless (ORV_HEADLESS=1, or no display) it ends
// by itself once the world is meshed and saves its last frame.
#include "apps/voxelgame/Program.h"
#include "runtime/EngineMain.h"
#include "runtime/HeadlessRun.h"

int main(int argc, char** argv) {
    Orv::argv = argv;
    Orv::argc = argc;
    dravmoor::RegisterProgramCallbacks(EngineMain::RunsHeadless());
    OrvEngineStartInfo info = dravmoor::ProgramStartInfo();
    return EngineMain::RunProgram(info);
}
