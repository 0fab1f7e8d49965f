// The tile game run whole as bin/tilegame runs it, in a child process under Xvfb on lavapipe,
// with scripted input: pictures read back at chosen moments (saved under test-pictures/),
// probed at points the camera projects, averaged over a small square (depth of field blurs).
// Also the program itself, headless for its frame count.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "apps/tilegame/Game.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Program.h"
#include "core/FrameClock.h"
#include "core/Vector4.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "runtime/EngineMain.h"
#include "runtime/Input.h"
#include "scene/Blit.h"
#include "scene/Camera.h"
#include "tests/core/TempFolder.h"
#include "tests/support/GpuTestHarness.h"
#include "tests/runtime/InputFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpuTestContext.h"

namespace {

// ---- The child: the game with scripted input ---------------------------------------------------

orv::test::ScriptedInputSource input;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Reports "probe <name> r g b": the picture's mean over 7 x 7 pixels around the world point's
// projection by the main camera.
void Probe(const std::vector<uint8_t>& rgba, const char* name, const orv::Vector3& world) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const orv::Vector4 clip = tq::camera->projection * (tq::camera->view * orv::Vector4(world.x, world.y, world.z, 1.0f));
    const int px = int((clip.x / clip.w + 1.0f) * 0.5f * float(extent.width));
    const int py = int((1.0f - clip.y / clip.w) * 0.5f * float(extent.height));  // top row first
    int sum[3] = {}, count = 0;
    for (int y = py - 3; y <= py + 3; ++y)
        for (int x = px - 3; x <= px + 3; ++x) {
            if (x < 0 || y < 0 || x >= int(extent.width) || y >= int(extent.height)) continue;
            const size_t at = (size_t(y) * extent.width + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c) sum[c] += rgba[at + size_t(c)];
            ++count;
        }
    if (count == 0) count = 1;
    Report(std::string("probe ") + name + " " + std::to_string(sum[0] / count) + " " + std::to_string(sum[1] / count) +
           " " + std::to_string(sum[2] / count) + " at " + std::to_string(px) + "," + std::to_string(py));
}

std::vector<uint8_t> Picture(const char* name) {
    std::vector<uint8_t> rgba;
    vk::ReadPresentedImage(*Graphics::mainWindow, rgba);
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    orv::test::GpuTestContext::SavePicture(name, rgba, extent.width, extent.height);
    return rgba;
}

// The script: zoom out; picture; one D step; once the first floor has fallen, picture; Escape;
// once the blur has faded in, picture; quit.
void AfterFrame(int frame) {
    // A read-back shows the last presented image, which trails the frame by up to the swapchain's
    // length: pictures are taken a few frames after what they check.
    static double stepAt = -1.0, pauseAt = -1.0;
    static int stepFrame = 0, pauseFrame = 0;
    const double now = Orv::GetApplicationTime();
    input.heldKeys.clear();
    if (frame == 1) {
        tq::camera->GetTransform().SetLocalPositionZ(15.0f);
        Report("passes " + std::to_string(tq::camera->blitChain.Count()) + " pause blur enabled " +
               std::to_string(tq::pauseBlurPass && tq::pauseBlurPass->enabled));
    }
    if (frame == 8) {
        const auto start = Picture("tilegame-start");
        Probe(start, "player", {33.0f, 0.5f, 33.0f});
        Probe(start, "seen-floor", {37.0f, 0.0f, 33.0f});
        Probe(start, "unseen-wall", {22.0f, 1.0f, 33.0f});
        Probe(start, "floor-30-30", {30.0f, 0.0f, 30.0f});
        input.heldKeys = {GLFW_KEY_D};
        stepAt = now;
        stepFrame = frame;
    }
    if (stepAt >= 0 && pauseAt < 0 && now > stepAt + 1.5 && frame >= stepFrame + 8) {
        const auto fallen = Picture("tilegame-fallen");
        Report("player at " + std::to_string(tq::player->tilePos.x) + "," + std::to_string(tq::player->tilePos.y));
        Probe(fallen, "floor-30-30", {30.0f, 0.0f, 30.0f});
        Probe(fallen, "seen-floor", {37.0f, 0.0f, 33.0f});
        input.heldKeys = {GLFW_KEY_ESCAPE};
        pauseAt = now;
        pauseFrame = frame;
    }
    if (pauseAt >= 0 && now > pauseAt + 0.3 && frame >= pauseFrame + 6) {
        const auto paused = Picture("tilegame-paused");
        Probe(paused, "seen-floor", {37.0f, 0.0f, 33.0f});
        Report("pause strength " + std::to_string(tq::pauseMenu.strength));
        // At render scale 1 without depth of field only the pause blur is chained, and the
        // camera's render scale stays 1.
        tq::PostEffects plain;
        plain.camera = orv::Camera::Create(640, 360, 0);
        tq::SetupPostEffects(plain, 1.0f, false);
        Report("plain chain " + std::to_string(plain.camera->blitChain.Count()) + " ssaa " +
               std::to_string(!plain.ssaa.IsNull()) + " scale " + std::to_string(plain.camera->GetRenderScale()));
        tq::pauseBlurPass = nullptr;
        plain.camera.Destroy();
        plain.Release();
        Orv::Quit();
    }
    if (frame > 2000) Orv::Quit();
}

int RunGame(const std::string&) {
    orv::test::ReportChildValidationErrors();
    vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    Input::SetSource(&input);
    tq::ProgramOptions options;
    options.afterFrame = AfterFrame;
    tq::InstallCallbacks(options);
    OrvEngineStartInfo info;
    info.appName = "tile game test";
    info.physics = false;
    info.lightingEnabled = true;
    info.splashStyle = 0;  // no splash: the run starts with the game
    return EngineMain::RunProgram(info);
}

const bool registered = orv::test::RegisterChildEntry("tilegame", RunGame);

// ---- The tests ---------------------------------------------------------------------------------

struct Rgb {
    int r = -1, g = -1, b = -1;
    int Sum() const { return r + g + b; }
};

// The n-th (0-based) "probe <name>" line of the child's report.
Rgb ProbeOf(const std::string& err, const std::string& name, int n = 0) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = err.find("probe " + name + " ", i == 0 ? 0 : at + 1);
        if (at == std::string::npos) return {};
    }
    std::istringstream line(err.substr(at + 7 + name.size()));
    Rgb rgb;
    line >> rgb.r >> rgb.g >> rgb.b;
    return rgb;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::filesystem::path(ORV_BINARY_DIR) / "bin" / "resources.grov",
                                   folder / "resources.grov");
        // Software SSAA and depth of field are slow: a small window.
        orv::test::WriteFile(folder / "config.ini", "vulkanValidationLayers = 1\nwindowRes_X = 640\nwindowRes_Y = 360\n");
    }
    orv::test::BuildTreeFolder folder;
};

TEST_F(GameRun, ThePlayerWalksAFloorFallsAndEscapePausesWithATint) {
    const auto result = orv::test::RunChild(folder.path, "tilegame", "");
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(Contains(result.out, "Bye! <3")) << result.out;
    EXPECT_TRUE(Contains(result.err, "validation errors: 0")) << result.err;
    EXPECT_FALSE(Contains(result.out, "[31m")) << "no error printed: " << result.out;
    EXPECT_TRUE(Contains(result.err, "passes 3 pause blur enabled 0")) << result.err;
    EXPECT_TRUE(Contains(result.err, "player at 34,33")) << result.err;
    EXPECT_TRUE(Contains(result.err, "pause strength 1.0")) << result.err;
    EXPECT_TRUE(Contains(result.err, "plain chain 1 ssaa 0 scale 1.0")) << result.err;

    const Rgb player = ProbeOf(result.err, "player");
    const Rgb seen = ProbeOf(result.err, "seen-floor");
    const Rgb unseen = ProbeOf(result.err, "unseen-wall");
    EXPECT_GT(player.b, player.g) << "the player's blue cloak at the centre";
    EXPECT_GT(seen.g, seen.r) << "a green floor";
    EXPECT_GT(2 * seen.Sum(), 3 * unseen.Sum()) << "a seen floor is brighter than a wall top out of sight";
    EXPECT_GT(seen.g, 2 * unseen.g);
    const Rgb before = ProbeOf(result.err, "floor-30-30", 0);
    const Rgb after = ProbeOf(result.err, "floor-30-30", 1);
    EXPECT_GT(before.g, 2 * after.g) << "the floor at (30, 30) has dropped out of sight";
    const Rgb running = ProbeOf(result.err, "seen-floor", 1);
    const Rgb paused = ProbeOf(result.err, "seen-floor", 2);
    EXPECT_LT(paused.g * 10, running.g * 7) << "the pause tint takes green away: " << result.err;
}

TEST_F(GameRun, TheProgramRunsHeadlessForItsFrameCountAndExitsCleanly) {
    const std::filesystem::path program = std::filesystem::path(ORV_BINARY_DIR) / "bin" / "tilegame";
    ASSERT_TRUE(std::filesystem::exists(program));
    // Leak checking stays with the child-process run above: the program unloads the driver with
    // the instance, which leaves the driver's own allocations without a module to suppress by.
    const std::string command = "cd '" + folder.path.string() + "' && ORV_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 '" +
                                program.string() + "' > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream out(folder / "out.txt");
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Contains(text, "Bye! <3")) << text;
}

}  // namespace
