// Window callbacks and display settings on window records: sizes, the rebuild delay, minimising,
// focus, fullscreen and vsync requests, and the window look-ups.
#include <gtest/gtest.h>

#include "gpu/WindowEvents.h"
#include "runtime/WindowCallbacks.h"
#include "tests/gpu/WindowRecordsFixture.h"

namespace {

using orv::WindowEvent;

// TearDown clears both application callbacks so lambdas set by one test stay out of the next.
class WindowCallbacks : public orv::test::WindowRecordsTest {
protected:
    void TearDown() override {
        Orv::SetCallback_FocusChanged(nullptr);
        Orv::SetCallback_WindowResized(nullptr);
        WindowRecordsTest::TearDown();
    }
};

// The lambdas given to the setters capture nothing, so they report through these file-scope
// values.
int resizedWidth = 0, resizedHeight = 0;
std::vector<bool> focusChanges;

TEST_F(WindowCallbacks, ResizeUpdatesSizesAndQueuesOneDelayedRebuild) {
    orv::Window& window = AddWindow(0);
    Orv::SetCallback_WindowResized([](int w, int h) { resizedWidth = w, resizedHeight = h; });
    // The window is not fullscreen, so the first resize writes size, pixelSize and windowedSize
    // alike, queues one Rebuild at a 0.02 delay and forwards the size to the application callback.
    Orv::WindowSizeCallback(window.handle, 800, 600);
    EXPECT_EQ(window.size, (orv::Vector2{800, 600}));
    EXPECT_EQ(window.pixelSize, (orv::Vector2{800, 600}));
    EXPECT_EQ(window.windowedSize, (orv::Vector2{800, 600}));
    EXPECT_TRUE(window.changedThisFrame);
    ASSERT_EQ(Graphics::windowEvents.size(), 1u);
    EXPECT_EQ(Graphics::windowEvents[0].kind, WindowEvent::Rebuild);
    EXPECT_FLOAT_EQ(window.rebuildDelay, 0.02f);
    EXPECT_EQ(resizedWidth, 800);
    EXPECT_EQ(resizedHeight, 600);

    // Further events of the same drag push the rebuild back instead of queueing another.
    Orv::WindowSizeCallback(window.handle, 810, 610);
    // After these two further events the single pending rebuild has a delay of 0.1 instead of
    // 0.02, and no second event is queued.
    Orv::WindowSizeCallback(window.handle, 820, 620);
    EXPECT_EQ(Graphics::windowEvents.size(), 1u);
    EXPECT_FLOAT_EQ(window.rebuildDelay, 0.1f);
}

TEST_F(WindowCallbacks, FullscreenSizesDoNotReplaceTheWindowedSize) {
    orv::Window& window = AddWindow(0, 640, 480);
    // Because windowedSize keeps 640x480 while fullscreen, leaving fullscreen can return to it.
    window.fullscreen = true;
    Orv::WindowSizeCallback(window.handle, 1280, 720);
    EXPECT_EQ(window.size, (orv::Vector2{1280, 720}));
    EXPECT_EQ(window.windowedSize, (orv::Vector2{640, 480}));
}

TEST_F(WindowCallbacks, ZeroSizeUpdatesSizesButQueuesNoRebuild) {
    orv::Window& window = AddWindow(0);
    // A 0x0 size is still stored, but no rebuild is queued for it.
    Orv::WindowSizeCallback(window.handle, 0, 0);
    EXPECT_EQ(window.pixelSize, (orv::Vector2{0, 0}));
    EXPECT_TRUE(Graphics::windowEvents.empty());
}

TEST_F(WindowCallbacks, MinimiseZeroesTheDrawableSizeUntilTheNextSizeEvent) {
    orv::Window& window = AddWindow(0);
    Orv::WindowIconifyCallback(window.handle, 1);
    EXPECT_TRUE(window.minimised);
    EXPECT_TRUE(window.changedThisFrame);
    EXPECT_EQ(window.pixelSize, (orv::Vector2{0, 0}));
    // Restoring leaves pixelSize at 0x0; only the next size event sets a real size again.
    Orv::WindowIconifyCallback(window.handle, 0);
    EXPECT_FALSE(window.minimised);
    EXPECT_EQ(window.pixelSize, (orv::Vector2{0, 0}));
    Orv::WindowSizeCallback(window.handle, 640, 480);
    EXPECT_EQ(window.pixelSize, (orv::Vector2{640, 480}));
}

TEST_F(WindowCallbacks, FocusReachesTheApplicationForKnownWindowsOnly) {
    orv::Window& window = AddWindow(0);
    focusChanges.clear();
    Orv::WindowFocusCallback(window.handle, 1);  // no callback yet: nothing happens
    Orv::SetCallback_FocusChanged([](bool gained) { focusChanges.push_back(gained); });
    Orv::WindowFocusCallback(window.handle, 1);
    Orv::WindowFocusCallback(window.handle, 0);
    // The unknown handle is dropped, so only the two calls for the known window are recorded.
    Orv::WindowFocusCallback(reinterpret_cast<GLFWwindow*>(uintptr_t(0xdead)), 1);
    EXPECT_EQ(focusChanges, (std::vector<bool>{true, false}));
}

TEST_F(WindowCallbacks, CallbacksForUnknownHandlesAreIgnored) {
    AddWindow(0);
    auto* stranger = reinterpret_cast<GLFWwindow*>(uintptr_t(0xdead));
    Orv::WindowSizeCallback(stranger, 100, 100);
    Orv::WindowIconifyCallback(stranger, 1);
    EXPECT_TRUE(Graphics::windowEvents.empty());
    EXPECT_FALSE(Graphics::mainWindow->minimised);
}

TEST_F(WindowCallbacks, FullscreenRequestsFallBackToTheMainWindowAndMerge) {
    orv::Window& main = AddWindow(0);
    AddWindow(3);
    // Window 7 does not exist, so the request goes to the main window and the queued event carries
    // id 0; GetFullscreen(7) falls back the same way and reads the main window's flag.
    Orv::SetFullscreen(true, 7);  // no window 7
    EXPECT_TRUE(main.fullscreen);
    EXPECT_TRUE(Orv::GetFullscreen(7));
    ASSERT_EQ(Graphics::windowEvents.size(), 1u);
    EXPECT_EQ(Graphics::windowEvents[0].kind, WindowEvent::Fullscreen);
    EXPECT_EQ(Graphics::windowEvents[0].windowId, 0);

    Orv::SetFullscreen(true, 0);  // already fullscreen: nothing
    Orv::SetFullscreen(false, 0);
    // The off-then-on pair edits the one pending Fullscreen event instead of adding another.
    Orv::SetFullscreen(true, 0);  // merged into the pending event; the flag is the latest
    EXPECT_EQ(Graphics::windowEvents.size(), 1u);
    EXPECT_TRUE(main.fullscreen);
    // Window 3 was never the target, so its flag stays off.
    EXPECT_FALSE(Orv::GetFullscreen(3));
}

TEST_F(WindowCallbacks, VsyncTogglesLeaveOneRebuildOfTheFirstWindow) {
    AddWindow(0);
    // false selects IMMEDIATE and true selects FIFO, each with a log line; the two toggles leave
    // one Rebuild for window 0.
    Orv::SetVSync(false);
    EXPECT_EQ(Graphics::presentMode, VK_PRESENT_MODE_IMMEDIATE_KHR);
    EXPECT_TRUE(LastLogLineContains("disabled vsync"));
    Orv::SetVSync(true);
    EXPECT_TRUE(LastLogLineContains("enabled vsync"));
    EXPECT_EQ(Graphics::presentMode, VK_PRESENT_MODE_FIFO_KHR);
    ASSERT_EQ(Graphics::windowEvents.size(), 1u);
    EXPECT_EQ(Graphics::windowEvents[0].kind, WindowEvent::Rebuild);
    EXPECT_EQ(Graphics::windowEvents[0].windowId, 0);
}

TEST_F(WindowCallbacks, LookUpsByIdAndHandle) {
    orv::Window& main = AddWindow(0);
    orv::Window& second = AddWindow(5);
    EXPECT_EQ(Orv::FindWindow(0), &main);
    EXPECT_EQ(Orv::FindWindow(5), &second);
    // Lookups return the record's address or nullptr when no id or handle matches.
    EXPECT_EQ(Orv::FindWindow(6), nullptr);
    EXPECT_EQ(Orv::FindWindowByHandle(second.handle), &second);
    EXPECT_EQ(Orv::FindWindowByHandle(reinterpret_cast<GLFWwindow*>(uintptr_t(0xdead))), nullptr);
}

}  // namespace
