/*
 * Decides whether the program runs without a screen and saves the main window's last presented
 * frame as a PNG. KeepPresentedPictures must run before the swapchain images are made, so that
 * ReadPresentedImage can copy from them. SaveMainWindowPicture reads the frame, then writes it,
 * and stops at the first failure.
 */
#include "runtime/HeadlessRun.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/Log.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "core/platform/Platform.h"
#include "gpu/Swapchain.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"

namespace EngineMain {

bool RunsHeadless() {
    const char* headless = std::getenv("ORV_HEADLESS");
    // The run is headless when ORV_HEADLESS is exactly "1", or whenever DISPLAY is unset, so
    // ORV_HEADLESS=0 cannot bring a window back on a machine without DISPLAY.
    return (headless && std::strcmp(headless, "1") == 0) || std::getenv("DISPLAY") == nullptr;
}

void KeepPresentedPictures() { vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT; }

bool ReadMainWindowPicture(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    // When the read fails, width and height are left as the caller passed them.
    if (Graphics::mainWindow == nullptr || !vk::ReadPresentedImage(*Graphics::mainWindow, rgba)) return false;
    width = Graphics::mainWindow->swapchainExtent.width;
    height = Graphics::mainWindow->swapchainExtent.height;
    return true;
}

bool SavePictureBesideBuild(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                            const std::string& fileName) {
    // The image takes ownership of its own copy of the pixels.
    auto* pixels = new uint8_t[rgba.size()];
    std::memcpy(pixels, rgba.data(), rgba.size());
    const orv::RawImage image(int32_t(width), int32_t(height), true, pixels);
    const std::filesystem::path path = std::filesystem::path(Platform::ExecutableFolder()).parent_path() / fileName;
    if (!orv::Png::WriteFile(image, path, false)) return false;
    // The path is logged only after a successful write, so the log names a file that exists.
    Log("Saved the last frame to " + path.string());
    return true;
}

bool SaveMainWindowPicture(const std::string& fileName) {
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    return ReadMainWindowPicture(rgba, width, height) && SavePictureBesideBuild(rgba, width, height, fileName);
}

}  // namespace EngineMain
