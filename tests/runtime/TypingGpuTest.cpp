// Real X11 key events into the engine's main window under Xvfb: xdotool types through the X
// server, GLFW delivers the events to the engine's callbacks, and the input poll reads the keys.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/FrameClock.h"
#include "gpu/Window.h"
#include "runtime/Input.h"
#include "tests/support/GpuTestContext.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace {

class TypingGpuTest : public orv::test::GpuTestContext {
protected:
    void TearDown() override {
        Input::ClearTypedText();
        Orv::frameCount = 0;
        GpuTestContext::TearDown();
    }

    /// Runs xdotool with `arguments`; whether it succeeded.
    static bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

    /// Polls events and input once per frame until `done` holds; bounded at two seconds of
    /// frames so a lost event fails the test instead of hanging it.
    template <typename Done>
    bool PollUntil(Done done) {
        for (int frame = 0; frame < 200; ++frame) {
            glfwPollEvents();
            Input::Update(0, 0.01);
            ++Orv::frameCount;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(TypingGpuTest, TypingXacIntoTheMainWindowYieldsXac) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    orv::Window& window = OpenMainWindow(320, 240);
    ASSERT_TRUE(DrawFrame({0, 0, 0, 1}));
    const std::string xid = std::to_string(glfwGetX11Window(window.handle));

    // Key state through the poll: held while down, released once after the key goes up.
    ASSERT_TRUE(Xdotool("keydown --window " + xid + " x"));
    EXPECT_TRUE(PollUntil([] { return Input::GetKey(Input::X); }));
    ASSERT_TRUE(Xdotool("keyup --window " + xid + " x"));
    EXPECT_TRUE(PollUntil([] { return Input::GetKeyUp(Input::X); }));
    Input::ClearTypedText();

    ASSERT_TRUE(Xdotool("type --window " + xid + " --delay 20 xac"));
    EXPECT_TRUE(PollUntil([&] { return window.input.typedText.size() >= 3; }));
    std::string typed;
    Input::ApplyTypedText(typed);
    EXPECT_EQ(typed, "xac");
}

}  // namespace
