// The program's entry: starts the room viewer on the engine.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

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
#include "scene/Transform2D.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "runtime/EngineMain.h"

namespace {

constexpr const char* kAppTitle = "Pellmire - 1.1.2";
// Frames a headless run shows before it ends on its own (nobody can close its window).
constexpr int kHeadlessFrames = 30;
// The main camera's clear colour (sRGB): the engine's dark red splash background.
const orv::Color kBackground(92 / 255.0f, 30 / 255.0f, 31 / 255.0f, 1.0f);
// What a headless run saves of its last frame, in the build folder (beside bin/).
constexpr const char* kScreenshotName = "demo-screenshot.png";

void QuitAfterHeadlessFrames() {
    static int frames = 0;
    if (++frames >= kHeadlessFrames) Orv::Quit();
}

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

// Until the viewer's own callbacks exist: the main camera on window 0 in a scene of its own, as
// the splash makes it, and one sprite (a white copy of the default material) on the camera's
// canvas, half the canvas height, in the middle.
void MakeFirstScene() {
    orv::Scene* scene = new orv::Scene("room");
    Orv::SetActiveScene(scene);
    Orv::mainCamera = orv::Camera::Create(orv::Camera::kDefaultWidth, orv::Camera::kDefaultHeight, 0);
    Orv::mainCamera->SetRenderTargetWindow(0);
    Orv::mainCamera->SetAutoResize(true);
    Orv::BindCanvas(Orv::mainCamera->GetCanvas());
    // The pass clears to the field; the camera blocks carry the same colour for shaders.
    Orv::mainCamera->clearColor = kBackground;
    Orv::mainCamera->SetClearColor(kBackground);
    // The canvas keeps the (locked) sprite; the handle goes when this returns.
    orv::sptr<orv::Object2D*> sprite = orv::Object2D::CreateSprite({});
    sprite->GetTransform2D().SetUiScale(0.5f, 0.5f);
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
    Orv::SetCallback_BeforeFirstFrame(MakeFirstScene);
    const char* headless = std::getenv("ORV_HEADLESS");
    // Headless (asked for, or no display to show on): a fixed number of frames, then the last
    // one saved; the swapchain images must be readable for that.
    const bool noDisplay = std::getenv("DISPLAY") == nullptr;
    if ((headless && std::strcmp(headless, "1") == 0) || noDisplay) {
        vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
        Orv::SetCallback_FrameUpdate(QuitAfterHeadlessFrames);
        Orv::SetCallback_Exit(SaveHeadlessScreenshot);
    }
    return EngineMain::RunProgram(info);
}
