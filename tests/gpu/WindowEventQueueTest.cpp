// The window event queue: postponed rebuilds, fullscreen switches with their rebuild, one rebuild
// per window per call, and events for windows that are gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/WindowEvents.h"
#include "tests/gpu/WindowRecordsFixture.h"

namespace {

using orv::WindowEvent;

/// Records what the queue asked of the device instead of doing it.
class RecordingActions final : public Graphics::WindowEventActions {
public:
    // Calls are kept in order, so each case checks both which actions ran and their sequence.
    std::vector<std::string> calls;
    // Waiting for the present queue is neither performed nor recorded.
    void WaitPresentQueueIdle() override {}
    void ApplyFullscreen(orv::Window& window) override { calls.push_back("fullscreen " + std::to_string(window.id)); }
    void Rebuild(orv::Window& window) override { calls.push_back("rebuild " + std::to_string(window.id)); }
};

struct QueueCase {
    const char* what;
    std::vector<WindowEvent> queue;
    float delayOfWindow1;  // window 0 (A) is the main window, window 1 (B) a second one
    std::vector<std::string> calls;
    std::vector<WindowEvent> left;
};

using WindowRecords = orv::test::WindowRecordsTest;

// Each table row gets a fresh fixture, so windows 0 and 1 are recreated per case.
class WindowEventQueue : public orv::test::WindowRecordsTest, public testing::WithParamInterface<QueueCase> {};

constexpr WindowEvent RebuildOf(int32_t id) { return {WindowEvent::Rebuild, id}; }
constexpr WindowEvent FullscreenOf(int32_t id) { return {WindowEvent::Fullscreen, id}; }

TEST_P(WindowEventQueue, RunsWhatIsDueAndKeepsWhatWaits) {
    const QueueCase& c = GetParam();
    orv::Window& a = AddWindow(0);
    orv::Window& b = AddWindow(1);
    // A positive rebuildDelay makes rebuild events for window 0 stay queued.
    a.rebuildDelay = 0.05f;  // A is still being resized
    b.rebuildDelay = c.delayOfWindow1;
    // Assigning the global queue directly bypasses QueueWindowEvent's merging, so duplicates reach
    // the processor.
    Graphics::windowEvents = c.queue;

    RecordingActions actions;
    // Events that are due run through the actions. Those that wait stay in Graphics::windowEvents
    // in their original order.
    Graphics::ProcessWindowEvents(actions);
    EXPECT_EQ(actions.calls, c.calls) << c.what;
    ASSERT_EQ(Graphics::windowEvents.size(), c.left.size()) << c.what;
    for (size_t i = 0; i < c.left.size(); ++i) {
        EXPECT_EQ(Graphics::windowEvents[i].kind, c.left[i].kind) << c.what;
        EXPECT_EQ(Graphics::windowEvents[i].windowId, c.left[i].windowId) << c.what;
    }
}

// In the first row, A's rebuild waits on its 0.05 delay and stays queued, while B's switch applies
// fullscreen and then rebuilds B. A switch also clears B's delay, and a rebuild reported before a
// switch still leaves a second rebuild after it.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowEventQueue,
    testing::Values(
        QueueCase{"postponed rebuild of A, fullscreen of B", {RebuildOf(0), FullscreenOf(1)}, 0.0f,
                  {"fullscreen 1", "rebuild 1"}, {RebuildOf(0)}},
        QueueCase{"fullscreen of B before a postponed rebuild of A still rebuilds B",
                  {FullscreenOf(1), RebuildOf(0)}, 0.0f, {"fullscreen 1", "rebuild 1"}, {RebuildOf(0)}},
        QueueCase{"the switch clears B's delay", {FullscreenOf(1)}, 0.1f, {"fullscreen 1", "rebuild 1"}, {}},
        QueueCase{"a queued rebuild of B serves the switch", {FullscreenOf(1), RebuildOf(1)}, 0.0f,
                  {"fullscreen 1", "rebuild 1"}, {}},
        QueueCase{"repeated rebuild reports of B rebuild once",
                  {RebuildOf(1), RebuildOf(1), RebuildOf(1)}, 0.0f, {"rebuild 1"}, {}},
        QueueCase{"a rebuild before a switch does not stop the rebuild after it",
                  {RebuildOf(1), FullscreenOf(1)}, 0.0f, {"rebuild 1", "fullscreen 1", "rebuild 1"}, {}},
        QueueCase{"a window that is gone", {RebuildOf(9), FullscreenOf(9)}, 0.0f, {}, {}},
        QueueCase{"waiting rebuilds keep their order", {RebuildOf(0), RebuildOf(1)}, 0.2f, {},
                  {RebuildOf(0), RebuildOf(1)}}));

TEST_F(WindowRecords, EventForAGoneWindowIsDroppedWithAWarning) {
    AddWindow(0);
    // Window id 4 has no record; only window 0 exists.
    Graphics::windowEvents = {{WindowEvent::Rebuild, 4}};
    RecordingActions actions;
    Graphics::ProcessWindowEvents(actions);
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_TRUE(Graphics::windowEvents.empty());
    // The unknown event is removed rather than kept, and a warning naming the id is logged.
    EXPECT_TRUE(LastLogLineContains("Window event for unknown window id 4 dropped."));
}

TEST_F(WindowRecords, RebuildOfAZeroSizedWindowIsRefused) {
    orv::Window& window = AddWindow(0, 0, 0);
    // A zero-sized window stops before any device call, so swapchain stays VK_NULL_HANDLE.
    Graphics::RebuildSwapchain(window);  // returns before touching the device
    EXPECT_TRUE(LastLogLineContains("Screen dimension of 0 detected. swapchain will not be rebuilt."));
    EXPECT_EQ(window.swapchain, VK_NULL_HANDLE);
}

TEST_F(WindowRecords, QueueWindowEventMergesPendingRequests) {
    AddWindow(0);
    // Only an identical pending event is refused. The same window with another kind is queued, and
    // so is window 1 even though no record for it exists.
    EXPECT_TRUE(Graphics::QueueWindowEvent({WindowEvent::Rebuild, 0}));
    EXPECT_FALSE(Graphics::QueueWindowEvent({WindowEvent::Rebuild, 0}));
    EXPECT_TRUE(Graphics::QueueWindowEvent({WindowEvent::Fullscreen, 0}));
    EXPECT_TRUE(Graphics::QueueWindowEvent({WindowEvent::Rebuild, 1}));
    EXPECT_EQ(Graphics::windowEvents.size(), 3u);
    // IsPending looks for an event matching both kind and window id in the global queue.
    EXPECT_TRUE(WindowEvent::IsPending({WindowEvent::Fullscreen, 0}));
    EXPECT_FALSE(WindowEvent::IsPending({WindowEvent::Fullscreen, 1}));
}

TEST_F(WindowRecords, FrameTickCountsTheDelayDownToZero) {
    orv::Window& window = AddWindow(0);
    window.rebuildDelay = 0.1f;
    window.changedThisFrame = true;
    int frames = 0;
    // The frame limit of 10 stops the loop if the delay never reaches zero.
    while (window.rebuildDelay > 0.0f && frames < 10) {
        orv::Window::FrameTick(window, 0.03f);
        ++frames;
    }
    // 0.1 drops to 0.07, 0.04 and 0.01, and the fourth tick ends at exactly zero, never negative.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(window.rebuildDelay, 0.0f);
    // FrameTick also clears changedThisFrame.
    EXPECT_FALSE(window.changedThisFrame);
    orv::Window::FrameTick(window, 0.03f);
    // A tick at zero leaves the delay at zero.
    EXPECT_EQ(window.rebuildDelay, 0.0f);
}

TEST_F(WindowRecords, SubmitDescriptionPointsAtTheWindowsCurrentObjects) {
    orv::Window& window = AddWindow(0);
    // Distinct fake handles let each field be matched to its source without a device.
    window.imageAvailableSemaphores = {reinterpret_cast<VkSemaphore>(uintptr_t(1)), reinterpret_cast<VkSemaphore>(uintptr_t(2))};
    window.renderFinishedSemaphores = {reinterpret_cast<VkSemaphore>(uintptr_t(3)), reinterpret_cast<VkSemaphore>(uintptr_t(4))};
    window.swapchain = reinterpret_cast<VkSwapchainKHR>(uintptr_t(5));
    window.InitSubmitInfo();
    const orv::WindowSubmitInfo& info = window.submitInfo;
    EXPECT_EQ(info.waitSemaphores[0], window.imageAvailableSemaphores[0]);
    // The count of two matches the two wait stages, the second of which waits at colour-attachment
    // output.
    EXPECT_EQ(info.submit.waitSemaphoreCount, 2u);
    EXPECT_EQ(info.submit.pCommandBuffers, Graphics::pCommandBuffers);
    EXPECT_EQ(info.submit.pSignalSemaphores, window.renderFinishedSemaphores.data());
    EXPECT_EQ(info.signalSemaphore, window.renderFinishedSemaphores[0]);
    EXPECT_EQ(info.present.pSwapchains[0], window.swapchain);
    // pImageIndices points at window.imageIndex, so each present reads the index current at that
    // moment without rebuilding the description.
    EXPECT_EQ(info.present.pImageIndices, &window.imageIndex);
    EXPECT_EQ(info.waitStages[1], VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
}

}  // namespace
