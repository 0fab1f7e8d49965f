#pragma once
// The room viewer run whole in a child test process, as its program runs it: what the viewer's
// whole-run tests share.
#include <vulkan/vulkan.h>

#include <istream>
#include <string>
#include <vector>

#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Viewer.h"
#include "core/EngineState.h"
#include "gpu/Swapchain.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "tests/support/GpuTestContext.h"
#include "tests/support/GpuTestHarness.h"

namespace viewertest {

/// Runs the viewer in this process until it quits and returns the engine's exit code. The
/// command line is "roomviewer" and then each remaining line of `arguments`; `frame` is the
/// frame callback (it calls `rain::FrameUpdate` and drives the scenario). The swapchain images
/// can be read back, validation errors are reported at exit, and no splash plays. Once per
/// process: the engine starts once.
inline int RunViewerInChild(std::istream& arguments, void (*frame)()) {
    static std::vector<std::string> words{"roomviewer"};
    static std::vector<char*> argv;
    for (std::string line; std::getline(arguments, line);) words.push_back(line);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    Orv::argc = int(words.size());
    Orv::argv = argv.data();

    orv::test::ReportChildValidationErrors();
    vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    Orv::SetCallback_FocusChanged(rain::OnWindowFocus);
    Orv::SetCallback_BeforeFirstFrame(rain::BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(frame);
    Orv::SetCallback_Exit(rain::OnExit);
    OrvEngineStartInfo info;
    info.splashStyle = 0;  // no splash: the run starts with the viewer
    info.appName = rain::windowTitle;
    return EngineMain::RunProgram(info);
}

/// The picture window 0 presented last (RGBA, rows from the top).
inline std::vector<uint8_t> LastFrame() {
    std::vector<uint8_t> rgba;
    vk::ReadPresentedImage(*Graphics::mainWindow, rgba);
    return rgba;
}

/// Saves a picture of window 0's size as "<name>.png" under the build tree's "test-pictures".
inline void SavePicture(const std::vector<uint8_t>& rgba, const std::string& name) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    orv::test::GpuTestContext::SavePicture(name, rgba, extent.width, extent.height);
}

}  // namespace viewertest
