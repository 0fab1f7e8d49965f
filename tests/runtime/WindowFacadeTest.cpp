// The window look-ups of the engine facade, the face-cull override, and close requests, which
// are only recorded while the event poll runs.
#include <gtest/gtest.h>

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

TEST_F(WindowFacade, FaceCullOverrideForcesAModeUntilSwitchedOff) {
    EXPECT_FALSE(Orv::faceCullOverride);
    Orv::SetFaceCullOverride(2);
    EXPECT_TRUE(Orv::faceCullOverride);
    EXPECT_EQ(Orv::faceCullOverrideMode, 2);
    Orv::SetFaceCullOverride(0);  // "none" is a mode too
    EXPECT_TRUE(Orv::faceCullOverride);
    EXPECT_EQ(Orv::faceCullOverrideMode, 0);
    Orv::SetFaceCullOverride(Orv::kFaceCullOverrideOff);
    EXPECT_FALSE(Orv::faceCullOverride);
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
