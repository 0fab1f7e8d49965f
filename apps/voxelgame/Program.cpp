// The program's run of the voxel game.
#include "apps/voxelgame/Program.h"


#include "apps/voxelgame/Game.h"
#include "apps/voxelgame/WorldGen.h"
#include "core/EngineState.h"
#include "runtime/AppCallbacks.h"
#include "runtime/HeadlessRun.h"

namespace dravmoor {

namespace {

constexpr const char* kScreenshotName = "voxelgame-screenshot.png";

void SavePicture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
    EngineMain::SavePictureBesideBuild(rgba, width, height, kScreenshotName);
}

int headlessFrames = 0;
int framesSinceMeshed = 0;

void HeadlessFrameUpdate() {
    FrameUpdate();
    ++headlessFrames;
    framesSinceMeshed = IsWorldMeshed() ? framesSinceMeshed + 1 : 0;
    if (framesSinceMeshed >= kHeadlessFramesAfterMeshing || headlessFrames >= kHeadlessFrameLimit) Orv::Quit();
}

void HeadlessExit() {
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    if (EngineMain::ReadMainWindowPicture(rgba, width, height)) headlessPictureSink(rgba, width, height);
    OnExit();
}

}  // namespace

PictureSink headlessPictureSink = &SavePicture;

OrvEngineStartInfo ProgramStartInfo() {
    OrvEngineStartInfo info;
    info.splashStyle = 3;
    info.appName = "Dravmoor";
    info.physics = false;
    info.lightingEnabled = true;
    info.resourceOverride = false;
    return info;
}

bool IsWorldMeshed() { return worldGenTasks.empty() && meshQueue.empty(); }

void RegisterProgramCallbacks(bool headless) {
    headlessFrames = 0;
    framesSinceMeshed = 0;
    Orv::SetCallback_BeforeSplash(Preload);
    Orv::SetCallback_BeforeFirstFrame(BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(headless ? HeadlessFrameUpdate : FrameUpdate);
    Orv::SetCallback_Exit(headless ? HeadlessExit : OnExit);
    // The last frame is read back from the swapchain: its images must allow transfers.
    if (headless) EngineMain::KeepPresentedPictures();
}

}  // namespace dravmoor
