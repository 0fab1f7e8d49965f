// The window look-ups of the engine facade, the face-cull override, and close requests, which
// are only recorded while the event poll runs.
#include <gtest/gtest.h>

#include <string>

#include "render/VkRender.h"
#include "runtime/WindowCallbacks.h"
#include "tests/gpu/WindowRecordsFixture.h"

namespace {

class WindowFacade : public orv::test::WindowRecordsTest {
protected:
    void TearDown() override {
        Orv::ClearWindowCloseRequestsForTests();
        Orv::SetFaceCullOverride(Orv::kFaceCullOverrideOff);
        WindowRecordsTest::TearDown();
    }
};

TEST_F(WindowFacade, UnknownIdsGiveNullOrFallBackToTheMainWindow) {
    orv::Window& main = AddWindow(0, 800, 400);
    orv::Window& second = AddWindow(4, 300, 600);
    EXPECT_EQ(Orv::GetWindow(0), &main);
    EXPECT_EQ(Orv::GetWindow(4), &second);
    EXPECT_EQ(Orv::GetWindow(99), nullptr);
    EXPECT_EQ(Orv::GetWindowOrMain(99), &main);
    EXPECT_EQ(Orv::GetWindowSize(99), &main.pixelSize);
    EXPECT_FLOAT_EQ(Orv::GetWindowAspect(99), 2.0f);
    EXPECT_FLOAT_EQ(Orv::GetWindowAspect(4), 0.5f);

    // The size pointer always shows the current size.
    const orv::Vector2* size = Orv::GetWindowSize(0);
    Orv::WindowSizeCallback(main.handle, 1024, 512);
    EXPECT_EQ(*size, (orv::Vector2{1024, 512}));
}

// The facade writes the draw recording's state, the one copy of the setting; a value that is
// no cull mode is refused and leaves the override as it was.
TEST_F(WindowFacade, FaceCullOverrideReachesTheDrawRecordingAndRefusesOtherValues) {
    const struct {
        int mode;
        bool on;          // the recording's override flag afterwards
        uint32_t forced;  // its cull mode afterwards (while on)
        bool refused;
    } steps[] = {
        {2, true, VK_CULL_MODE_BACK_BIT, false},
        {0, true, VK_CULL_MODE_NONE, false},  // "none" is a mode too
        {3, true, VK_CULL_MODE_FRONT_AND_BACK, false},
        {4, true, VK_CULL_MODE_FRONT_AND_BACK, true},
        {-1, true, VK_CULL_MODE_FRONT_AND_BACK, true},
        {1, true, VK_CULL_MODE_FRONT_BIT, false},
        {Orv::kFaceCullOverrideOff, false, VK_CULL_MODE_FRONT_BIT, false},
        {0x7FFFFFFE, false, VK_CULL_MODE_FRONT_BIT, true},
    };
    EXPECT_FALSE(VkRender::cullModeOverride);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        orv::ResetLogForTests();
        Orv::SetFaceCullOverride(step.mode);
        EXPECT_EQ(VkRender::cullModeOverride, step.on);
        if (step.on) {
            EXPECT_EQ(VkRender::cullModeOverrideValue, step.forced);
        }
        EXPECT_EQ(LastLogLineContains("Face cull override " + std::to_string(step.mode) + " refused"), step.refused);
    }
}

TEST_F(WindowFacade, CloseCallbacksOnlyRecordTheRequest) {
    orv::Window& main = AddWindow(0);
    orv::Window& second = AddWindow(2);
    Orv::WindowCloseCallback(second.handle);
    Orv::WindowCloseCallback(second.handle);
    Orv::WindowCloseCallback(main.handle);
    Orv::WindowCloseCallback(reinterpret_cast<GLFWwindow*>(uintptr_t(0xdead)));  // unknown: ignored
    // Nothing was destroyed or shut down inside the callbacks.
    EXPECT_EQ(Graphics::windows.size(), 2u);
    EXPECT_TRUE(main.changedThisFrame);
    EXPECT_TRUE(second.changedThisFrame);
}

}  // namespace
