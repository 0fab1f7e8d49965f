// The program's entry: starts the room viewer on the engine.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "apps/roomviewer/Viewer.h"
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
#include "runtime/EngineMain.h"

namespace {

// Frames a headless run shows before it ends on its own (nobody can close its window).
constexpr int kHeadlessFrames = 30;
// What a headless run saves of its last frame, in the build folder (beside bin/).
constexpr const char* kScreenshotName = "demo-screenshot.png";

// Window 0's last frame as a PNG beside the program's folder: a headless run leaves a picture of
// what it drew.
void SaveHeadlessScreenshot() {
    if (Graphics::mainWindow == nullptr) return;
    std::vector<uint8_t> rgba;
    if (!vk::ReadPresentedImage(*Graphics::mainWindow, rgba)) return;
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    auto* pixels = new uint8_t[rgba.size()];
    std::memcpy(pixels, rgba.data(), rgba.size());
    const orv::RawImage image(static_cast<int32_t>(extent.width), static_cast<int32_t>(extent.height), true, pixels);
    const std::filesystem::path path = std::filesystem::path(Platform::ExecutableFolder()).parent_path() / kScreenshotName;
    if (orv::Png::WriteFile(image, path, false)) Log("Saved the last frame to " + path.string());
}

// Headless: the viewer's frames, then a quit after the last one.
void HeadlessFrameUpdate() {
    static int frames = 0;
    rain::FrameUpdate();
    if (++frames >= kHeadlessFrames) Orv::Quit();
}

// Headless: the picture of the last frame is taken before the viewer tears its scene down.
void HeadlessExit() {
    SaveHeadlessScreenshot();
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
    const char* headless = std::getenv("ORV_HEADLESS");
    // Headless (asked for, or no display to show on): a fixed number of frames, then the last
    // one saved; the swapchain images must be readable for that.
    const bool noDisplay = std::getenv("DISPLAY") == nullptr;
    if ((headless && std::strcmp(headless, "1") == 0) || noDisplay) {
        vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
        Orv::SetCallback_FrameUpdate(HeadlessFrameUpdate);
        Orv::SetCallback_Exit(HeadlessExit);
    }
    return EngineMain::RunProgram(info);
}
