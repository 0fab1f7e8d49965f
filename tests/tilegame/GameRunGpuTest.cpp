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

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Game.h"
#include "apps/tilegame/MapEditor.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Program.h"
#include "apps/tilegame/Tile.h"
#include "core/FrameClock.h"
#include "core/Vector4.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "runtime/EngineMain.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "runtime/Input.h"
#include "scene/Blit.h"
#include "scene/Camera.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "ui/UI.h"
#include "tests/support/BuiltPack.h"
#include "tests/core/TempFolder.h"
#include "tests/support/GpuTestHarness.h"
#include "tests/runtime/InputFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpuTestContext.h"

namespace {

// ---- The child: the game with scripted input ---------------------------------------------------

orv::test::ScriptedInputSource input;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// The pixel (top row first) where the main camera shows world point `world`.
orv::Vector2Int ScreenPixel(const orv::Vector3& world) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const orv::Vector4 clip = tq::camera->projection * (tq::camera->view * orv::Vector4(world.x, world.y, world.z, 1.0f));
    return {int((clip.x / clip.w + 1.0f) * 0.5f * float(extent.width)),
            int((1.0f - clip.y / clip.w) * 0.5f * float(extent.height))};
}

// Reports "probe <name> r g b": the picture's mean over 7 x 7 pixels around pixel `at`.
void ProbePixel(const std::vector<uint8_t>& rgba, const char* name, orv::Vector2Int at) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    int sum[3] = {}, count = 0;
    for (int y = at.y - 3; y <= at.y + 3; ++y)
        for (int x = at.x - 3; x <= at.x + 3; ++x) {
            if (x < 0 || y < 0 || x >= int(extent.width) || y >= int(extent.height)) continue;
            const size_t i = (size_t(y) * extent.width + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c) sum[c] += rgba[i + size_t(c)];
            ++count;
        }
    if (count == 0) count = 1;
    Report(std::string("probe ") + name + " " + std::to_string(sum[0] / count) + " " + std::to_string(sum[1] / count) +
           " " + std::to_string(sum[2] / count) + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
}

// The probe around the world point's projection by the main camera.
void Probe(const std::vector<uint8_t>& rgba, const char* name, const orv::Vector3& world) {
    ProbePixel(rgba, name, ScreenPixel(world));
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
        // The pause picture (480 x 270) keeps its aspect ratio.
        const orv::Vector3& bgScale = tq::pauseMenu.markup->GetElement("bg")->GetTransform2D().GetUiLocalScale();
        char line[64];
        std::snprintf(line, sizeof(line), "bg scale %.7f %.7f", bgScale.x, bgScale.y);
        Report(line);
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

// The game as bin/tilegame runs it, with `options` and the scripted input.
int RunTileGame(tq::ProgramOptions options) {
    orv::test::ReportChildValidationErrors();
    vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    Input::SetSource(&input);
    tq::InstallCallbacks(options);
    OrvEngineStartInfo info;
    info.appName = "tile game test";
    info.physics = false;
    info.lightingEnabled = true;
    info.splashStyle = 0;  // no splash: the run starts with the game
    return EngineMain::RunProgram(info);
}

int RunGame(const std::string&) {
    tq::ProgramOptions options;
    options.afterFrame = AfterFrame;
    return RunTileGame(options);
}

const bool registered = orv::test::RegisterChildEntry("tilegame", RunGame);

// ---- The child: the game with the editor on --------------------------------------------------

// The cursor (window pixels) on a pixel of the picture; the swapchain has the window's size.
void PointAt(orv::Vector2Int pixel) { input.cursor = {float(pixel.x), float(pixel.y)}; }
void PointAtTile(int x, int y) { PointAt(ScreenPixel({float(x), 0.0f, float(y)})); }

// The pixel at the centre of a 2D object (its canvas covers the window).
orv::Vector2Int ObjectPixel(const orv::sptr<orv::Object2D*>& object) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const orv::Vector2 ndc = object->GetTransform2D().GetNormalizedPosition();
    return {int((ndc.x + 1.0f) * 0.5f * float(extent.width)), int((1.0f - ndc.y) * 0.5f * float(extent.height))};
}

// Walls (tile 2) in x 36..37, y 36..39; the boxes of chunk (0, 0); the vision at (39, 39).
void ReportWorld(const char* when) {
    int walls = 0;
    for (int x = 36; x <= 37; ++x)
        for (int y = 36; y <= 39; ++y) walls += tq::dimension->GetTile(x, y)->id == 2;
    size_t boxes = 0;
    for (const auto& column : tq::dimension->FindChunk(0, 0)->colliders)
        for (const auto& cell : column) boxes += cell.size();
    const int r = tq::player->visionRadius;
    const float seen = tq::player->vision[size_t((39 - tq::player->tilePos.x + r) * (2 * r + 1) + (39 - tq::player->tilePos.y + r))];
    Report(std::string(when) + " walls " + std::to_string(walls) + " boxes " + std::to_string(boxes) + " vision " +
           std::to_string(seen));
}

// The script: a left drag from tile (36, 36) to (37, 39) fills the rectangle with walls; the
// picture shows them, the grid around the hovered tile (38, 33) and the five menu icons; a left
// click on icon 1 makes it the primary tile; "button_tile" is held for a few frames.
void EditorAfterFrame(int frame) {
    tq::MapEditor& editor = *tq::mapEditor;
    const auto& icons = editor.ui.icons;
    if (frame == 1) {
        tq::camera->GetTransform().SetLocalPositionZ(15.0f);
        Report(std::string("editor enabled ") + (editor.enabled ? "1" : "0"));
    }
    if (frame == 6) {
        const auto before = Picture("tilegame-editor-before");
        Probe(before, "new-wall", {36.0f, 0.0f, 37.0f});
        ReportWorld("before");
        PointAtTile(36, 36);
        input.heldButtons = {GLFW_MOUSE_BUTTON_LEFT};
    }
    if (frame == 7) PointAtTile(37, 39);
    if (frame == 8) input.heldButtons.clear();
    if (frame == 9) {
        ReportWorld("after");
        PointAtTile(38, 33);
    }
    if (frame == 16) {
        const auto after = Picture("tilegame-editor-after");
        Probe(after, "new-wall", {36.0f, 1.0f, 37.0f});
        Probe(after, "wall-ref", {40.0f, 1.0f, 33.0f});
        Probe(after, "grid-line", {35.5f, 0.0f, 33.0f});
        Probe(after, "grid-cell", {36.0f, 0.0f, 33.0f});
        for (size_t i = 0; i < icons.size(); ++i) ProbePixel(after, ("icon-" + std::to_string(i)).c_str(), ObjectPixel(icons[i].frame));
        const orv::Vector2Int first = ObjectPixel(icons[0].frame), second = ObjectPixel(icons[1].frame);
        const orv::Vector2Int last = ObjectPixel(icons.back().frame);
        ProbePixel(after, "icon-none", {last.x + (second.x - first.x), last.y});
        Report("icons " + std::to_string(icons.size()));
        PointAt(second);
        input.heldButtons = {GLFW_MOUSE_BUTTON_LEFT};
    }
    if (frame == 17) input.heldButtons.clear();
    if (frame == 19) {
        const orv::Color frameColor =
            orv::Renderer2D::FirstOf(*icons[1].frame)->GetMaterial()->GetPushConstantColor("color");
        Report("primary tile " + std::to_string(editor.primaryTile) + " index " + std::to_string(editor.ui.primaryIndex) +
               " frame " + std::to_string(frameColor.r) + " " + std::to_string(frameColor.g) + " " +
               std::to_string(frameColor.b));
        if (orv::sptr<orv::Object2D*> button = editor.ui.markup->GetElement("button_tile")) PointAt(ObjectPixel(button));
        input.heldButtons = {GLFW_MOUSE_BUTTON_LEFT};
    }
    if (frame == 24) input.heldButtons.clear();
    if (frame == 26) Orv::Quit();
}

int RunEditor(const std::string&) {
    tq::ProgramOptions options;
    options.editor = true;
    options.afterFrame = EditorAfterFrame;
    return RunTileGame(options);
}

const bool editorRegistered = orv::test::RegisterChildEntry("tilegame-editor", RunEditor);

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
        std::filesystem::copy_file(orv::test::BuiltPackPath(),
                                   folder / "resources.grov");
        // Software SSAA and depth of field are slow: a small window.
        orv::test::WriteFile(folder / "config.ini", "vulkanValidationLayers = 1\nwindowRes_X = 640\nwindowRes_Y = 360\n");
    }
    /// Runs the child entry and checks that it ended cleanly: exit 0 after "Bye! <3", no
    /// validation error, no error printed.
    auto RunCleanly(const char* entry) {
        const auto result = orv::test::RunChild(folder.path, entry, "");
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_TRUE(Contains(result.out, "Bye! <3")) << result.out;
        EXPECT_TRUE(Contains(result.err, "validation errors: 0")) << result.err;
        EXPECT_FALSE(Contains(result.out, "[31m")) << "no error printed: " << result.out;
        return result;
    }

    orv::test::BuildTreeFolder folder;
};

TEST_F(GameRun, ThePlayerWalksAFloorFallsAndEscapePausesWithATint) {
    const auto result = RunCleanly("tilegame");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Contains(result.err, "passes 3 pause blur enabled 0")) << result.err;
    EXPECT_TRUE(Contains(result.err, "bg scale 1.7777778 1.0000000")) << result.err;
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
    for (const char* arguments : {"", " --editor"}) {
        SCOPED_TRACE(std::string("arguments:") + arguments);
        const std::string command = "cd '" + folder.path.string() + "' && ORV_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 '" +
                                    program.string() + "'" + arguments + " > out.txt 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream out(folder / "out.txt");
        const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(Contains(text, "Bye! <3")) << text;
    }
}

int Distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST_F(GameRun, TheEditorFillsADraggedRectangleWithWallsAndItsMenuPicksTiles) {
    const auto result = RunCleanly("tilegame-editor");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Contains(result.err, "editor enabled 1")) << result.err;
    EXPECT_TRUE(Contains(result.err, "before walls 0 boxes")) << result.err;
    EXPECT_TRUE(Contains(result.err, "after walls 8 boxes")) << result.err;
    // The colliders and the vision follow the new walls.
    const auto boxesOf = [&](const char* when) {
        const size_t at = result.err.find(std::string(when) + " walls ");
        std::istringstream line(result.err.substr(at));
        std::string word;
        int walls = 0, boxes = 0;
        float vision = -1.0f;
        line >> word >> word >> walls >> word >> boxes >> word >> vision;
        return std::pair{boxes, vision};
    };
    EXPECT_EQ(boxesOf("after").first, boxesOf("before").first + 8);
    EXPECT_GT(boxesOf("before").second, 0.0f) << "(39, 39) in sight before";
    EXPECT_LT(boxesOf("after").second, boxesOf("before").second) << "the new walls shade (39, 39)";

    const Rgb floor = ProbeOf(result.err, "new-wall", 0), wall = ProbeOf(result.err, "new-wall", 1);
    const Rgb reference = ProbeOf(result.err, "wall-ref");
    EXPECT_LT(Distance(wall, reference), Distance(wall, floor)) << "a wall top where the floor was: " << result.err;
    const Rgb line = ProbeOf(result.err, "grid-line"), cell = ProbeOf(result.err, "grid-cell");
    EXPECT_GT(line.b, cell.b + 8) << "the grid's blue line between two cells: " << result.err;
    EXPECT_TRUE(Contains(result.err, "icons 5")) << result.err;
    const Rgb none = ProbeOf(result.err, "icon-none");
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(Distance(ProbeOf(result.err, "icon-" + std::to_string(i)), none), 30) << "icon " << i << ": " << result.err;
    EXPECT_TRUE(Contains(result.err, "primary tile 1 index 1 frame 0.6")) << result.err;
    size_t presses = 0;
    for (size_t at = result.out.find("skibidi"); at != std::string::npos; at = result.out.find("skibidi", at + 1)) ++presses;
    EXPECT_EQ(presses, 1u) << "one line per press of the held button: " << result.out;
}

}  // namespace
