// The program's run of the voxel game.
#include "apps/voxelgame/Program.h"

#include <cstring>
#include <filesystem>

#include "apps/voxelgame/Game.h"
#include "apps/voxelgame/WorldGen.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "core/platform/Platform.h"
#include "gpu/Swapchain.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "runtime/AppCallbacks.h"

namespace dravmoor {

namespace {

constexpr const char* kScreenshotName = "voxelgame-screenshot.png";

// Copies the pixels into a new buffer for the RawImage, writes the PNG and logs only when the
// write succeeds.
void SavePicture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
    auto* pixels = new uint8_t[rgba.size()];
    std::memcpy(pixels, rgba.data(), rgba.size());
    const orv::RawImage image(int32_t(width), int32_t(height), true, pixels);
    // parent_path of the executable's folder: the picture goes one level above the program.
    const std::filesystem::path path = std::filesystem::path(Platform::ExecutableFolder()).parent_path() / kScreenshotName;
    if (orv::Png::WriteFile(image, path, false)) Log("Saved the last frame to " + path.string());
}

// Both counters are reset in RegisterProgramCallbacks, so each registered run starts from zero.
int headlessFrames = 0;
int framesSinceMeshed = 0;

void HeadlessFrameUpdate() {
    FrameUpdate();
    ++headlessFrames;
    // Counts consecutive meshed frames; any frame with pending work resets it. Example: meshed
    // from frame 100 on, the count reaches 30 and quits on frame 129.
    framesSinceMeshed = IsWorldMeshed() ? framesSinceMeshed + 1 : 0;
    if (framesSinceMeshed >= kHeadlessFramesAfterMeshing || headlessFrames >= kHeadlessFrameLimit) Orv::Quit();
}

void HeadlessExit() {
    std::vector<uint8_t> rgba;
    // The picture is taken only if a main window exists and the readback succeeds; the sink runs
    // before OnExit tears the scene down.
    if (Graphics::mainWindow != nullptr && vk::ReadPresentedImage(*Graphics::mainWindow, rgba)) {
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        headlessPictureSink(rgba, extent.width, extent.height);
    }
    OnExit();
}

}  // namespace

// The default sink; it can be replaced before the run.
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

// Both the generation task list and the mesh queue must be empty.
bool IsWorldMeshed() { return worldGenTasks.empty() && meshQueue.empty(); }

void RegisterProgramCallbacks(bool headless) {
    // Reset here so a run registered again does not inherit frame counts.
    headlessFrames = 0;
    framesSinceMeshed = 0;
    Orv::SetCallback_BeforeSplash(Preload);
    Orv::SetCallback_BeforeFirstFrame(BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(headless ? HeadlessFrameUpdate : FrameUpdate);
    Orv::SetCallback_Exit(headless ? HeadlessExit : OnExit);
    // The last frame is read back from the swapchain: its images must allow transfers.
    if (headless) vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
}

}  // namespace dravmoor
