#pragma once
// Window records without operating-system windows or a device: enough for the event queue, the
// callbacks and the display settings, which only touch the records.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/Swapchain.h"
#include "gpu/WindowList.h"

namespace orv::test {

class WindowRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        Graphics::SetDefaults();
        Graphics::presentMode = VK_PRESENT_MODE_FIFO_KHR;
    }
    void TearDown() override {
        for (orv::Window* window : Graphics::windows) delete window;
        Graphics::windows.clear();
        Graphics::windowEvents.clear();
        Graphics::mainWindow = nullptr;
    }

    /// A window record with id `id` and a fake handle; the first one made is the main window.
    orv::Window& AddWindow(uint32_t id, float width = 640, float height = 480) {
        auto* window = new orv::Window();
        window->id = id;
        window->handle = reinterpret_cast<GLFWwindow*>(uintptr_t(0x1000 + id));
        window->pixelSize = window->size = window->windowedSize = {width, height};
        Graphics::windows.push_back(window);
        if (!Graphics::mainWindow) Graphics::mainWindow = window;
        return *window;
    }

    static bool LastLogLineContains(const std::string& text) {
        const auto& history = orv::CommandConsole::PrintHistory();
        return history.Count() > 0 && history.At(history.Count() - 1).find(text) != std::string::npos;
    }
};

}  // namespace orv::test
