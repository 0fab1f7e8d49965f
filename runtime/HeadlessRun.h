#pragma once
// What a program does when nobody can see its window (CI, a terminal without X): it runs a few
// frames, leaves a picture of the last one beside its build and ends by itself.
#include <cstdint>
#include <string>
#include <vector>

namespace EngineMain {

/// True when the program has no screen to show on: ORV_HEADLESS=1 in the environment, or no
/// DISPLAY. Any thread.
bool RunsHeadless();

/// Lets the pictures a headless run saves be read from the swapchain. Call before the engine
/// starts (the swapchain images are made with the usage it sets).
void KeepPresentedPictures();

/// Window 0's last presented frame, RGBA rows top first, into `rgba` with its size. False (and
/// nothing written) without a window, or when the swapchain images cannot be read (see
/// KeepPresentedPictures). Main thread, while the device lives.
bool ReadMainWindowPicture(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);

/// Writes an RGBA picture (rows top first) as the PNG `fileName` in the folder above the
/// program's (the build folder beside bin/), and logs where. False, with the writer's error
/// logged, when it cannot be written.
bool SavePictureBesideBuild(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                            const std::string& fileName);

/// ReadMainWindowPicture, then SavePictureBesideBuild. False when either fails.
bool SaveMainWindowPicture(const std::string& fileName);

}  // namespace EngineMain
