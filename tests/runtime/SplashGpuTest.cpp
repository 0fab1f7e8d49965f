// The engine splash in whole engine runs under Xvfb on lavapipe, each in a child process: a
// scripted loop host keeps the real window and its events but sets the clock (frames every
// 0.25 s of application time, one at 4.35 s), probes the splash between frames and reads back
// what it presented. Checked: each style's picture, the fade, the end on the first frame after
// 5.5 s, the clean-up, the application's first frame, the styles that show nothing, closing the
// window and quitting during the splash, and zero validation errors.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/EngineState.h"
#include "core/FrameClock.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "gpu/Swapchain.h"
#include "resources/GrovPack.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/FramePacing.h"
#include "runtime/MainLoop.h"
#include "runtime/Splash.h"
#include "runtime/WindowCallbacks.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "tests/support/BuiltPack.h"
#include "tests/core/TempFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpuTestContext.h"
#include "tests/support/GpuTestHarness.h"

namespace {

// ---- The child: an application that lets the splash play -------------------------------------

std::string scenario;  // "<style>", "close", "quit"
int style = 0;
int appFrames = 0;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Picture ReadPicture(const std::string& name) {
    Picture picture;
    const orv::Window& window = *Graphics::mainWindow;
    picture.width = int(window.swapchainExtent.width);
    picture.height = int(window.swapchainExtent.height);
    if (!vk::ReadPresentedImage(window, picture.rgba)) picture.rgba.assign(size_t(picture.width) * picture.height * 4, 0);
    orv::test::GpuTestContext::SavePicture(name, picture.rgba, picture.width, picture.height);
    return picture;
}

std::string PixelText(const uint8_t* p) {
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

bool Near(const uint8_t* p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// Pixels of the box [x0, x1) x [y0, y1) (fractions of the picture) matching `match`.
template <class Match>
int Count(const Picture& picture, float x0, float y0, float x1, float y1, Match match) {
    int count = 0;
    for (int y = int(y0 * picture.height); y < int(y1 * picture.height); ++y)
        for (int x = int(x0 * picture.width); x < int(x1 * picture.width); ++x) count += match(picture.At(x, y));
    return count;
}

// What the splash shows at 1 s: the background in the top-right corner, the logo in the middle
// (pixels unlike the background), its outline colour, and the build line in the bottom-left.
void ReportPicture() {
    const Picture picture = ReadPicture("splash-style-" + std::to_string(style));
    const uint8_t* corner = picture.At(picture.width - 3, 2);
    const auto unlike = [corner](const uint8_t* p) { return !Near(p, corner[0], corner[1], corner[2], 8); };
    // The outline colours of styles 3 (white) and 4 ((0.8, 0.8, 1) in sRGB).
    const int outline = style == 3 ? Count(picture, 0.2f, 0.2f, 0.8f, 0.8f, [](const uint8_t* p) { return Near(p, 255, 255, 255, 2); })
                      : style == 4 ? Count(picture, 0.2f, 0.2f, 0.8f, 0.8f, [](const uint8_t* p) { return Near(p, 204, 204, 255, 2); })
                                   : 0;
    Report("picture: background " + PixelText(corner) + " logo " +
           std::to_string(Count(picture, 0.2f, 0.2f, 0.8f, 0.8f, unlike) > 0) + " outline " + std::to_string(outline > 0) +
           " build line " + std::to_string(Count(picture, 0.0f, 0.85f, 0.3f, 1.0f, unlike) > 0) + " corners clear " +
           std::to_string(Count(picture, 0.0f, 0.0f, 0.1f, 0.1f, unlike) == 0));
}

// Between frames, once per frame: what the frame just presented and the splash's state.
void ObserveSplashFrame() {
    const orv::SplashState* state = EngineMain::currentSplash;
    if (state == nullptr) return;
    const double t = Orv::applicationTime;
    if (t == 0.25) {
        const std::vector<orv::sptr<orv::Object2D*>> objects = Orv::boundCanvas->GetObjects();
        Report("logo ui scale " + std::to_string(objects.front()->GetTransform2D().GetUiScale().x) + " scene " +
               Orv::GetActiveScene()->GetName() + " main camera on splash " +
               std::to_string(Orv::mainCamera && Orv::mainCamera->GetScene() == Orv::GetActiveScene()));
    }
    if (t == 1.0) {
        ReportPicture();
        if (scenario == "close") Orv::WindowCloseCallback(Orv::mainGlfwWindow);  // as GLFW would
        if (scenario == "quit") Orv::Quit();
    }
    if (t == 4.35 || t == 5.0 || t == 5.5) {
        const Picture picture = ReadPicture("splash-fade-" + std::to_string(int(t * 100)));
        char line[128];
        std::snprintf(line, sizeof line, "at %.2f alpha %.4f corner %s done %d", t, state->fadeColor.a,
                      PixelText(picture.At(picture.width - 3, 2)).c_str(), int(state->done));
        Report(line);
    }
}

// Real windows and events; the clock advances at each poll: 0.25 s steps, with 4.35 s between
// 4.25 and 4.5 (all exact sums, so application time equals the clock).
class ScriptedHost final : public EngineMain::LoopHost {
public:
    double Now() override { return clock; }
    void PollEvents() override {
        EngineMain::WindowLoopHost().PollEvents();
        if (Orv::frameCount != seenFrames) {
            seenFrames = Orv::frameCount;
            ObserveSplashFrame();
        }
        clock = clock == 4.25 ? 4.35 : clock == 4.35 ? 4.5 : clock + 0.25;
    }
    bool MainWindowHasArea() override { return EngineMain::WindowLoopHost().MainWindowHasArea(); }
    bool MainWindowShouldClose() override { return EngineMain::WindowLoopHost().MainWindowShouldClose(); }

private:
    double clock = 0.0;
    uint64_t seenFrames = 0;
};
ScriptedHost host;

void BeforeFirstFrame() {
    bool splashScene = false;
    for (const orv::Scene* scene : Orv::scenes) splashScene |= scene->GetName() == "Splash Scene";
    char line[256];
    std::snprintf(line, sizeof line,
                  "after splash: frames %llu scene '%s' splash scene %d main camera %d running %d times %g %g %g",
                  (unsigned long long)Orv::frameCount, Orv::GetActiveScene()->GetName().c_str(), int(splashScene),
                  int(!Orv::mainCamera.IsNull() && Orv::mainCamera.Get() != nullptr), int(Orv::splashRunning),
                  Orv::deltaTime, Orv::applicationTime, double(Orv::shaderTime));
    Report(line);
}

void FrameUpdate() {
    if (++appFrames == 1) {
        char line[128];
        std::snprintf(line, sizeof line, "first frame: delta %g application time %g", Orv::deltaTime, Orv::applicationTime);
        Report(line);
    }
    if (appFrames == 2) Orv::Quit();
}

void Exit() { Report("exit callback"); }

int RunSplashChild(const std::string& argument) {
    scenario = argument;
    style = scenario == "close" || scenario == "quit" ? 3 : std::atoi(scenario.c_str());
    orv::test::ReportChildValidationErrors();
    vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;  // read back between frames
    EngineMain::SetLoopHostForTests(&host);
    Orv::SetCallback_BeforeFirstFrame(BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(FrameUpdate);
    Orv::SetCallback_Exit(Exit);
    OrvEngineStartInfo info;
    info.appName = "splash test host";
    info.splashStyle = uint8_t(style);
    const int result = EngineMain::RunProgram(info);
    Report("run returned " + std::to_string(result));
    return result;
}

const bool registered = orv::test::RegisterChildEntry("splash", RunSplashChild);

// ---- The tests ---------------------------------------------------------------------------------

class SplashRun : public ::testing::Test {
protected:
    /// The child in a fresh folder with a 960x540 window, validation on, and the built resource
    /// pack (or `pack` when given).
    orv::test::ChildResult Run(const std::string& what, const std::filesystem::path& pack = {}) {
        std::filesystem::copy_file(pack.empty() ? orv::test::BuiltPackPath() : pack,
                                   folder / "resources.grov", std::filesystem::copy_options::overwrite_existing);
        orv::test::WriteFile(folder / "config.ini", "vulkanValidationLayers = 1\nwindowRes_X = 960\nwindowRes_Y = 540\n");
        return orv::test::RunChild(folder.path, "splash", what);
    }

    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    static void ExpectCleanEnd(const orv::test::ChildResult& result) {
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_TRUE(Contains(result.out, "Bye! <3")) << result.out;
        EXPECT_TRUE(Contains(result.err, "validation errors: 0\n")) << result.err;
    }

    // The sRGB byte of `srgb` after a black overlay of `alpha` was blended over it in linear space.
    static std::string Darkened(const orv::Color& srgb, float alpha) {
        const auto byte = [alpha](float c) {
            return std::to_string(int(orv::Color::LinearToSrgb(orv::Color::SrgbToLinear(c) * (1.0f - alpha)) * 255.0f + 0.5f));
        };
        return byte(srgb.r) + " " + byte(srgb.g) + " " + byte(srgb.b);
    }

    orv::test::BuildTreeFolder folder;
};

// Within 2 per channel: the text "r g b" after `prefix` in `text` against `expected`.
void ExpectPixelAfter(const std::string& text, const std::string& prefix, const std::string& expected) {
    const size_t at = text.find(prefix);
    ASSERT_NE(at, std::string::npos) << prefix << "\n" << text;
    int got[3], want[3];
    ASSERT_EQ(std::sscanf(text.c_str() + at + prefix.size(), "%d %d %d", &got[0], &got[1], &got[2]), 3);
    ASSERT_EQ(std::sscanf(expected.c_str(), "%d %d %d", &want[0], &want[1], &want[2]), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2) << prefix << " channel " << i << "\n" << text;
}

TEST_F(SplashRun, EachStyleDrawsItsLogoOnItsBackgroundFadesAndEndsAfterFiveAndAHalfSeconds) {
    struct Case {
        int style;
        orv::Color background;  // sRGB
        bool outline;
    };
    const Case cases[] = {
        {1, {0.2f, 0.2f, 0.25f, 1}, false},
        {2, {92 / 255.0f, 30 / 255.0f, 31 / 255.0f, 1}, false},
        {3, {0, 0, 0, 1}, true},
        {4, {20 / 255.0f, 20 / 255.0f, 20 / 255.0f, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        const auto result = Run(std::to_string(c.style));
        ExpectCleanEnd(result);
        const std::string& err = result.err;
        ExpectPixelAfter(err, "picture: background ", Darkened(c.background, 0.0f));
        EXPECT_TRUE(Contains(err, std::string(" logo 1 outline ") + (c.outline ? "1" : "0") +
                                      " build line 1 corners clear 1\n"))
            << err;
        // The logo keeps its size relative to the window height (540 of 1080).
        EXPECT_TRUE(Contains(err, "logo ui scale 0.500000 scene Splash Scene main camera on splash 1\n")) << err;
        // Half faded at 4.35 s; black from 5.0 s; still running at 5.5 s.
        EXPECT_TRUE(Contains(err, "at 4.35 alpha 0.5000")) << err;
        ExpectPixelAfter(err, "at 4.35 alpha 0.5000 corner ", Darkened(c.background, 0.5f));
        EXPECT_TRUE(Contains(err, "at 5.00 alpha 1.0000 corner 0 0 0 done 0\n")) << err;
        EXPECT_TRUE(Contains(err, "at 5.50 alpha 1.0000 corner 0 0 0 done 0\n")) << err;
        // 0.25 s to 5.75 s in steps of 0.25 s, and 4.35 s: it ended on the first frame after 5.5 s.
        // Everything it made is gone, the default scene is active again, the clocks are 0.
        EXPECT_TRUE(Contains(err, "after splash: frames 24 scene 'default scene' splash scene 0 main camera 0 running 0 "
                                  "times 0 0 0\n"))
            << err;
        EXPECT_TRUE(Contains(err, "first frame: delta 0.25 application time 0.25\n")) << err;
        EXPECT_TRUE(Contains(err, "exit callback\n")) << err;
    }
}

TEST_F(SplashRun, StyleZeroAnUnknownStyleAndAMissingLogoShowNothing) {
    // The built resources without the splash logos.
    const std::filesystem::path tree = folder / "tree";
    std::filesystem::copy(std::filesystem::path(ORV_BINARY_DIR) / "restree", tree, std::filesystem::copy_options::recursive);
    ASSERT_TRUE(std::filesystem::remove_all(tree / ".engine" / "Splash Screen") > 0);
    const std::filesystem::path noLogos = folder / "no-logos.grov";
    ASSERT_TRUE(orv::GrovPack::PackFolder(tree.string(), noLogos.string()));

    struct Case {
        const char* what;
        std::filesystem::path pack;
        const char* message;  // on standard output; empty for none
    };
    const Case cases[] = {
        {"0", {}, ""},
        {"7", {}, "Splash style 7 does not exist; no splash is shown."},
        {"3", noLogos, "Splash Screen/orv.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = Run(c.what, c.pack);
        ExpectCleanEnd(result);
        EXPECT_TRUE(Contains(result.err, "after splash: frames 0 scene 'default scene' splash scene 0 main camera 0 "
                                         "running 0 times 0 0 0\n"))
            << result.err;
        EXPECT_FALSE(Contains(result.err, "logo ui scale")) << result.err;
        if (*c.message) {
            EXPECT_TRUE(Contains(result.out, c.message)) << result.out;
        }
        // The application's clock was not reset: its first frame starts a quarter second in.
        EXPECT_TRUE(Contains(result.err, "first frame: delta 0.25 application time 0.25\n")) << result.err;
    }
}

TEST_F(SplashRun, ClosingTheWindowDuringTheSplashExitsWithoutTheExitCallbackAndQuitSkipsTheApplication) {
    const auto closed = Run("close");
    ExpectCleanEnd(closed);
    EXPECT_FALSE(Contains(closed.err, "exit callback")) << closed.err;
    EXPECT_FALSE(Contains(closed.err, "after splash")) << closed.err;

    const auto quit = Run("quit");
    ExpectCleanEnd(quit);
    // The splash ended after its 1 s frame; its clean-up ran and the application's loop returned
    // at once.
    EXPECT_TRUE(Contains(quit.err, "after splash: frames 4 scene 'default scene' splash scene 0")) << quit.err;
    EXPECT_FALSE(Contains(quit.err, "first frame")) << quit.err;
    EXPECT_TRUE(Contains(quit.err, "exit callback\n")) << quit.err;
    EXPECT_TRUE(Contains(quit.err, "run returned 0\n")) << quit.err;
}

}  // namespace
