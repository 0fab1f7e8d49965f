// The golf game in a whole viewer run on lavapipe: the viewer's own callbacks in a child process
// beside a copy of the built resource pack, on a freshly written demo game folder, the mouse
// scripted through an input source, validation counted. The child reports one line per check,
// "CHECK <0|1> <what>", which the parent asserts on.
//
// ds_a01's floor is row 60 and its screens are 0 (top left), 1 (top right) and 2 (below 0). Its
// bent shortcut runs from the entrance (30, 60) down and right to the entrance (36, 65) in a
// flooded pocket. Its water lies under the rock but for that pocket, so the shot raises the
// room's water level in memory to flood the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/roomviewer/Golf.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/RoomMaterial.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/Water.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/EngineState.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "devtools/DebugDraw.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/Swapchain.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "render/Material.h"
#include "render/Renderer3D.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "tests/core/TempFolder.h"
#include "tests/roomviewer/ViewerChild.h"
#include "tests/runtime/InputFixture.h"
#include "tests/support/BuiltPack.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpuTestHarness.h"
#include "tools/demogame/DemoGame.h"

namespace {

namespace fs = std::filesystem;

// ---- The child: the viewer with the golf scenario in its frames -------------------------------

void Check(bool ok, const std::string& what) {
    std::printf("CHECK %d %s\n", ok ? 1 : 0, what.c_str());
    std::fflush(stdout);
}

// A scenario step runs once per frame, from the third frame on, until it answers true.
using Step = std::function<bool()>;
std::vector<Step> steps;
size_t stepAt = 0;
int frames = 0;
constexpr int kFrameBudget = 1500;  // never hang

orv::test::ScriptedInputSource input;
size_t objectsWithoutGolf = 0;  // scene objects of ds_a01 shown without a game

void Do(std::function<void()> body) {
    steps.push_back([body] {
        body();
        return true;
    });
}

rain::Rain& Viewer() { return *rain::app; }
rain::Golf& Game() { return *rain::golf; }

std::string Text(orv::Vector2 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

// What a failed wait reports: the ball, the pointer and the screen.
std::string State() {
    if (!rain::golf) return "no game";
    const rain::Golf::Ball& ball = Game().ball;
    return "ball at " + Text(ball.position) + " moving " + Text(ball.velocity) + (ball.atRest ? " resting" : "") +
           ", pointer " + Text(Viewer().pointerTile) + ", screen " + std::to_string(Viewer().screenIndex);
}

// Waits for `done` (checked once per frame after the viewer's update), at most `limit`
// frames; a timeout fails the check `what`. `each` runs on every frame waited.
void WaitFor(const std::string& what, int limit, std::function<bool()> done, std::function<void()> each = {}) {
    auto waited = std::make_shared<int>(0);
    steps.push_back([=] {
        if (each) each();
        if (done()) return true;
        if (++*waited < limit) return false;
        Check(false, what + " (timed out after " + std::to_string(limit) + " frames: " + State() + ")");
        return true;
    });
}

size_t SceneObjectCount() { return Orv::GetActiveScene()->objects3D.size(); }

bool RendererShown(const orv::sptr<orv::Object3D*>& object) {
    const orv::sptr<orv::Renderer3D*> renderer = object->GetComponent<orv::Renderer3D>();
    return renderer && static_cast<orv::IRenderable*>(renderer.Get())->enabled != 0;
}

// A resting ball may keep a speed up to 0.01 tiles per update: its ghosts' alpha stays below
// this, which no pixel shows.
constexpr float kInvisible = 1e-3f;

float Alpha(const orv::sptr<orv::Object3D*>& object) {
    return rain::ObjectMaterial(object)->GetPushConstantColor("color").a;
}

// The window position (top-left origin) showing room tile `tile` through the room camera as it
// stands: the inverse of the viewer's pointer tile.
orv::Vector2 CursorAt(orv::Vector2 tile) {
    const orv::Camera& camera = *Viewer().roomCamera.Get();
    const orv::Vector3 at = camera.GetPosition(), ortho = camera.GetOrthographicSize();
    const orv::Vector2 ndc{(tile.x - at.x) / (ortho.x / 2), (-tile.y - at.y) / (ortho.y / 2)};
    const orv::Vector2 window = Graphics::mainWindow->size;
    return {(ndc.x + 1) / 2 * window.x, (1 - ndc.y) / 2 * window.y};
}

void PointAt(orv::Vector2 tile) { input.cursor = CursorAt(tile); }

bool Near(orv::Vector2 a, orv::Vector2 b, float tolerance) { return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance; }

// Whether the view's inner frame (the marker's clamp) holds the ball object.
bool BallInsideMarkerFrame() {
    const rain::Golf& game = Game();
    const orv::Vector3 b = game.ballObject->GetPosition(), home = Viewer().cameraHome;
    const orv::Vector3 scale = game.marker->GetScale();
    const float hx = rain::Golf::kHalfViewX - scale.x / 2 - 1, hy = rain::Golf::kHalfViewY - scale.y / 2 - 1;
    return std::abs(b.x - home.x) <= hx && std::abs(b.y - home.y) <= hy;
}

// The debug drawing of this frame holds a vertex of `color` within `reach` of `at`.
bool DrewVertex(const orv::Color& color, orv::Vector3 at, float reach) {
    if (!orv::Debug::drawing) return false;
    for (const orv::Debug::LineVertex& v : orv::Debug::drawing->lineVertices) {
        const bool same = std::abs(v.color.r - color.r) < 0.01f && std::abs(v.color.g - color.g) < 0.01f &&
                          std::abs(v.color.b - color.b) < 0.01f;
        if (same && std::abs(v.position.x - at.x) <= reach && std::abs(v.position.y - at.y) <= reach &&
            std::abs(v.position.z - at.z) <= reach)
            return true;
    }
    return false;
}

// The trail of a moving ball: the ghost placed last sits under the ball, invisible (it was
// faded while it was the next to reuse); behind it each older ghost is fainter, down to the
// oldest, which is next to be reused.
bool GhostsFadeWithAge() {
    const rain::Golf& game = Game();
    std::vector<float> alphas;  // newest first
    for (int i = 1; i <= rain::Golf::kGhostCount; ++i)
        alphas.push_back(Alpha(game.ghosts[size_t((game.ghostCursor - i + rain::Golf::kGhostCount) % rain::Golf::kGhostCount)].object));
    bool fading = alphas[0] == 0.0f && alphas[1] > 0.1f && alphas.back() > 0.0f;
    for (size_t i = 2; i < alphas.size(); ++i) fading = fading && alphas[i] < alphas[i - 1];
    return fading;
}

float WaterActivity() {
    float sum = 0.0f;
    for (const rain::Water::Point& p : Viewer().water->Points()) sum += std::abs(p.height) + std::abs(p.velocity);
    return sum;
}

using viewertest::LastFrame;

using viewertest::SavePicture;

// The presented pixel showing room tile `tile` (the swapchain is the window's size).
std::array<int, 3> PixelAtTile(const std::vector<uint8_t>& rgba, orv::Vector2 tile) {
    const orv::Vector2 cursor = CursorAt(tile);
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const size_t at = (size_t(cursor.y) * extent.width + size_t(cursor.x)) * 4;
    if (at + 3 >= rgba.size()) return {-1, -1, -1};
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

void StartScenario() {
    Do([] {
        Input::SetSource(&input);
        rain::Rain& viewer = Viewer();
        viewer.uiCanvas->SetVisible(false, true);  // the room alone: no panel under the pointer
        Check(viewer.room && viewer.room->name == "ds_a01", "the viewer started on ds_a01");
        Check(!viewer.golfEnabled && !rain::golf, "a normal start makes no golf game");
        objectsWithoutGolf = SceneObjectCount();
        viewer.golfEnabled = true;
        viewer.LoadRoom("ds", "a01", 0, {});
        viewer.LoadRoom("ds", "a01", 0, {});  // "pearl" is registered by the first game only
        Check(bool(rain::golf), "with the flag set a room load makes a golf game");
        rain::Golf& game = Game();
        Check(game.viewer == &viewer && game.ghosts.size() == 20 && game.ballObject && game.marker,
              "the game has its ball, marker and 20 ghosts");
        Check(SceneObjectCount() == objectsWithoutGolf + 22, "and no more objects than those: " +
                                                                 std::to_string(SceneObjectCount() - objectsWithoutGolf));
        Check(Graphics::pipelineRegistry.count("pearl") == 1, "the pearl pipeline is registered");
        // One pair at each end of the five shortcuts that join two entrances: below, the straight
        // (10, 60)-(20, 60) and the bent (30, 60)-(36, 65); above, the three through the ledges
        // and the column.
        Check(game.pairs.size() == 10, "ten shortcut pairs: " + std::to_string(game.pairs.size()));
        for (const rain::Golf::ShortcutPair& pair : game.pairs)
            Check(pair.partner && pair.partner->partner == &pair, "the pair at " + Text(pair.position) + " has its partner");
        Check(rain::RoomMaterial(viewer)->GetPushConstantVector2("golf_ballQuadPos") == orv::Vector2(-999, -999),
              "the room shader has no ball before the first update");
    });
    // A new game's ball starts moving at the room's corner (0, 0), in the wall, and drags the
    // view along until it rests there again.
    WaitFor("the new game's ball comes to rest", 400, [] { return Game().ball.atRest; });
    Do([] {
        Viewer().SetScreen(2);  // the floor's screen
        Check(Game().preferredScreen == 2, "a screen the viewer chose is the game's preferred one");
    });
}

// A ball dropped on the bent shortcut's upper entrance leaves the lower one, its fall turned
// into a roll to the right: exits "down" (2) in, "left" (4) out, one quarter turn.
void ShortcutScenario() {
    static orv::Vector2 lastVelocity;
    Do([] {
        PointAt({30.0f, 57.5f});
        input.heldButtons.insert(1);  // right: hold the ball at the pointer
    });
    WaitFor("the right button holds the ball at the pointer", 30, [] {
        return !Game().ball.atRest && Near(Game().ball.position, Viewer().pointerTile, 0.05f) &&
               Near(Viewer().pointerTile, {30.0f, 57.5f}, 0.1f);
    });
    Do([] { input.heldButtons.erase(1); });
    WaitFor(
        "the ball comes out of the lower entrance", 200, [] { return Game().ball.position.x > 35.0f; },
        [] {
            if (Game().ball.position.x < 35.0f) lastVelocity = Game().ball.velocity;
        });
    Do([] {
        const rain::Golf& game = Game();
        const orv::Vector2 p = game.ball.position, v = game.ball.velocity;
        Check(p.x >= 36.0f && p.x < 37.5f && std::abs(p.y - 65.0f) < 0.3f, "it leaves at the entrance (36, 65): " + Text(p));
        const orv::Vector2 want = rain::Golf::TurnThroughShortcut(lastVelocity, 2, 4);
        Check(want.x > 0.2f && Near(v, want, 0.12f), "falling " + Text(lastVelocity) + " turned into rolling right " +
                                                         Text(v) + " as the table turns it " + Text(want));
        Check(Viewer().screenIndex == 2, "the view stays on the pocket's screen");
    });
}

// A ball dropped on the flooded floor comes to rest; the ghosts fade out; a shot straight up
// splashes the surface, takes the view up to screen 0 and back; the marker shows exactly while
// the ball is outside the view.
void ShotScenario() {
    static bool markerShown = false, markerHidden = false, markerRight = true, reachedScreen0 = false;
    static bool ghostsFaded = false, ghostsOrdered = false, flewFast = false;
    static float calmWater = 0.0f;
    Do([] {
        rain::Rain& viewer = Viewer();
        viewer.room->geometry.waterLevel = 24;  // the surface at row 55.5, over the floor
        viewer.SetScreen(2);
        PointAt({57.0f, 50.0f});  // open up to the ceiling: the planks above lie left of it
        input.heldButtons.insert(1);
    });
    WaitFor("the ball is held at (57, 50)", 30, [] { return Near(Game().ball.position, {57.0f, 50.0f}, 0.1f); });
    Do([] { input.heldButtons.erase(1); });
    WaitFor("the dropped ball comes to rest on the floor", 300, [] { return Game().ball.atRest; });
    Do([] {
        const rain::Golf& game = Game();
        Check(std::abs(game.ball.position.y - 59.25f) < 0.1f && std::abs(game.ball.position.x - 57.0f) < 0.5f,
              "at rest on the floor: " + Text(game.ball.position));
        Check(game.ball.inWater, "under the raised water");
        bool allClear = true;
        for (const rain::Golf::Ghost& ghost : game.ghosts) allClear = allClear && Alpha(ghost.object) < kInvisible;
        Check(allClear, "a resting ball leaves no visible ghost");
        const std::vector<uint8_t> frame = LastFrame();
        SavePicture(frame, "golf-ball-at-rest");
        const std::array<int, 3> ball = PixelAtTile(frame, game.ball.position);
        Check(ball[2] > 120 && ball[0] < 90 && ball[1] < 90, "the pearl is drawn in the ball's blue: " + std::to_string(ball[0]) +
                                                                  ", " + std::to_string(ball[1]) + ", " + std::to_string(ball[2]));
        Check(RendererShown(game.ballObject) && !RendererShown(game.marker), "the ball is on screen, the marker hidden");
        const orv::Vector2 quad = rain::RoomMaterial(Viewer())->GetPushConstantVector2("golf_ballQuadPos");
        const orv::Vector2 uv = Viewer().TileToScreenUV(game.ball.position.x - 0.5f, game.ball.position.y - 0.5f, false);
        Check(Near(quad, {uv.x, 1.0f - uv.y}, 0.02f), "the room shader gets the ball's place " + Text(quad));
        // Still water, so the shot's splash is all that moves it.
        Viewer().water->SetPointCount(Viewer().water->pointCount);
        PointAt({57.0f, 66.75f});  // 7.5 tiles below: the longest shot, straight up
        input.heldButtons.insert(0);
    });
    WaitFor("the aim line shows while the left button is held", 30, [] {
        const orv::Vector2 p = Game().ball.position;
        return DrewVertex({1, 0, 0, 1}, {p.x, -p.y, 0.0f}, 0.01f) && DrewVertex({1, 0, 0, 1}, {p.x, -p.y - 7.5f, 0.0f}, 0.2f);
    });
    WaitFor("the pairs' boxes are drawn in cyan", 30, [] { return DrewVertex({0, 1, 1, 1}, {30.0f, -60.0f, 6.0f}, 0.51f); });
    Do([] {
        calmWater = WaterActivity();
        input.heldButtons.erase(0);
    });
    WaitFor("the shot leaves the water", 30, [] { return !Game().ball.atRest && !Game().ball.inWater; });
    Do([] {
        const rain::Golf& game = Game();
        Check(game.ball.velocity.y < -1.2f && std::abs(game.ball.velocity.x) < 0.05f, "shot straight up: " + Text(game.ball.velocity));
        Check(calmWater == 0.0f && WaterActivity() > 1.0f, "crossing the surface splashes the water: " + std::to_string(WaterActivity()));
    });
    const auto watchFlight = [] {
        const rain::Golf& game = Game();
        const bool shown = RendererShown(game.marker);
        if (shown != !BallInsideMarkerFrame()) markerRight = false;
        markerShown = markerShown || shown;
        markerHidden = markerHidden || !shown;
        if (game.ball.velocity.Length() > 0.5) {
            flewFast = true;
            ghostsOrdered = ghostsOrdered || GhostsFadeWithAge();
        }
    };
    WaitFor("the view follows the ball up to screen 0", 150, [] { return Viewer().screenIndex == 0; }, watchFlight);
    Do([] {
        reachedScreen0 = true;
        const orv::Vector2 p = Game().ball.position;
        Check(p.y < 38.5f, "screen 0 holds the ball: " + Text(p));
        Check(Viewer().cameraHome.y > -20.0f, "the camera moved up to screen 0");
    });
    WaitFor("and back down to screen 2", 200, [] { return Viewer().screenIndex == 2; }, watchFlight);
    WaitFor("the ball settles again", 400, [] { return Game().ball.atRest; }, [] {
        bool clear = true;
        for (const rain::Golf::Ghost& ghost : Game().ghosts) clear = clear && Alpha(ghost.object) < kInvisible;
        ghostsFaded = clear;
    });
    Do([] {
        Check(reachedScreen0, "the shot went up to screen 0");
        Check(markerShown && markerHidden && markerRight, "the marker showed exactly while the ball was outside the view");
        Check(flewFast && ghostsOrdered, "a fast ball's ghosts fade from the newest to the oldest");
        Check(ghostsFaded, "and they fade out once it rests");
    });
}

void EndScenario() {
    Do([] {
        rain::Rain& viewer = Viewer();
        viewer.golfEnabled = false;
        viewer.LoadRoom("ds", "a01", 0, {});
        Check(!rain::golf, "without the flag a room load makes no game");
        Check(SceneObjectCount() == objectsWithoutGolf, "the game's objects, ghosts too, left the scene with it: " +
                                                          std::to_string(SceneObjectCount()) + " objects, " +
                                                          std::to_string(objectsWithoutGolf) + " before the game");
        Check(rain::RoomMaterial(viewer)->GetPushConstantVector2("golf_ballQuadPos") == orv::Vector2(-999, -999),
              "and the room shader's ball is put away");
        Input::SetSource(nullptr);
        Orv::Quit();
    });
}

void ChildFrame() {
    rain::FrameUpdate();
    ++frames;
    if (frames >= 3 && stepAt < steps.size() && steps[stepAt]()) ++stepAt;
    if (frames > kFrameBudget) {
        Check(false, "the scenario ends within " + std::to_string(kFrameBudget) + " frames");
        Orv::Quit();
    }
}

int RunGolf(const std::string& argument) {
    // The viewer's arguments, one per line.
    std::istringstream in(argument);
    StartScenario();
    ShortcutScenario();
    ShotScenario();
    EndScenario();
    return viewertest::RunViewerInChild(in, ChildFrame);
}

const bool registered = orv::test::RegisterChildEntry("golf-run", RunGolf);

// ---- The parent --------------------------------------------------------------------------------

TEST(GolfGpuTest, BallTakesShortcutsSplashesFollowsScreensAndLeavesFadingGhosts) {
    orv::test::BuildTreeFolder folder;
    fs::copy_file(orv::test::BuiltPackPath(), folder / "resources.grov");
    orv::test::WriteFile(folder / "config.ini", "vulkanValidationLayers = 1\nwindowRes_X = 960\nwindowRes_Y = 540\n");
    const fs::path demo = folder / "demo-game";
    ASSERT_TRUE(demo::WriteDemoGame(demo));
    const fs::path image = demo / "RainWorld_Data/StreamingAssets/world/ds-rooms/ds_a01_1.png";
    const orv::test::ChildResult result =
        orv::test::RunChild(folder.path, "golf-run", image.string() + "\n-rwpath=" + demo.string() + "/");

    size_t checks = 0;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("CHECK ", 0) != 0) continue;
        ++checks;
        EXPECT_EQ(line.substr(6, 1), "1") << line.substr(8);
    }
    EXPECT_GE(checks, 30u) << result.out << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("validation errors: 0"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("already a pipeline named 'pearl'"), std::string::npos) << result.err;
}

}  // namespace
