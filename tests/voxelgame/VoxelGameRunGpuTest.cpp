// The voxel game run as bin/voxelgame runs it (its start information and headless callbacks),
// in a child process under Xvfb on lavapipe with a 320 x 240 window and validation on. Input
// comes from a script: once the world is meshed the child presses the developer keys (engine
// key indices: keys 1, 2, 4, 8 and 9 are the letters B, C, E, I and J, not the digits), flies,
// teleports, and checks each effect, reporting one line per check on standard error. The last
// frame is read back and probed. Another run quits on its first frame with every generation
// still queued behind work items that hold the pool's workers until the exit.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apps/voxelgame/ChunkSlot.h"
#include "apps/voxelgame/Game.h"
#include "apps/voxelgame/Program.h"
#include "core/EngineState.h"
#include "core/FrameClock.h"
#include "core/Task.h"
#include "devtools/CommandConsole.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "runtime/EngineMain.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineSteps.h"
#include "runtime/Input.h"
#include "runtime/InputSource.h"
#include "runtime/KeyTable.h"
#include "resources/GrovPack.h"
#include "tests/support/BuiltPack.h"
#include "tests/core/TempFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpuTestHarness.h"
#include "tests/support/GpuTestContext.h"

namespace {

// ---- The child ---------------------------------------------------------------------------------

// Lines for the parent go to standard error, so the engine's own output on standard output ends
// with its farewell.
void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Keys held this frame (engine indices); nothing else is ever touched.
class ScriptedKeys final : public orv::InputSource {
public:
    std::set<int> held;
    bool KeyDown(GLFWwindow*, int glfwKey) override {
        for (int key : held)
            if (Input::GlfwKeyOf(key) == glfwKey) return true;
        return false;
    }
    bool MouseButtonDown(GLFWwindow*, int) override { return false; }
    orv::Vector2 CursorPosition(GLFWwindow*) override { return {}; }
    void SetCursorLocked(GLFWwindow*, bool) override {}
    bool JoystickPresent(int) override { return false; }
    std::string JoystickName(int) override { return ""; }
    std::span<const float> JoystickAxes(int) override { return {}; }
    std::span<const uint8_t> JoystickButtons(int) override { return {}; }
};

ScriptedKeys keys;
std::string scenario;
int64_t meshedAt = -1;      // frame on which the world was first seen meshed
orv::Vector3d beforeFlight;  // the position when W went down
uint32_t instancesBefore = 0;  // the demo instances before key 1 went down
std::vector<int64_t> tasksAtExit;  // generation tasks still listed when the game exits

// The script, run at the start of every frame: `r` frames after the world was meshed.
void RunScript(int64_t r) {
    using dravmoor::player;
    auto& instances = dravmoor::demoInstances;
    keys.held.clear();
    switch (r) {
        case 1: {
            const std::string title = Graphics::mainWindow->GetTitle();
            Report("title prefix " + std::to_string(title.rfind("Dravmoor : ", 0) == 0) + " bytes " +
                   std::to_string(title.size()));
            keys.held = {Input::E};  // key 4
            break;
        }
        case 2:
            beforeFlight = player->position;
            keys.held = {Input::W};
            break;
        case 3: case 4: case 5: keys.held = {Input::W}; break;
        case 6:
            Report("W moved forward " + std::to_string(player->position.z < beforeFlight.z - 0.01 &&
                                                        player->position.x == beforeFlight.x));
            orv::CommandConsole::Execute("tp 3 2.5 4");
            break;
        case 7: {
            const orv::Vector3 eye = player->camera->GetTransform().GetPosition();
            Report("tp moved the view " + std::to_string(eye.x == 3.0f && eye.y == 4.3f && eye.z == 4.0f));
            orv::CommandConsole::Execute("tp 1 1.5 1");
            while (instances->GetInstanceCount() < 2) instances->AddInstance(0, 0, 0);
            keys.held = {Input::C};  // key 2
            break;
        }
        case 8:
            Report("2 instances became " + std::to_string(instances->GetInstanceCount()));
            while (instances->GetInstanceCount() < 5) instances->AddInstance(0, 0, 0);
            keys.held = {Input::C};
            break;
        case 9:
            Report("5 instances became " + std::to_string(instances->GetInstanceCount()));
            player->speed = 10;
            keys.held = {Input::J};  // key 9
            break;
        case 11: case 13: keys.held = {Input::J}; break;
        case 14:
            Report("speed after three 9s " + std::to_string(int(player->speed)));
            player->speed = 10;
            keys.held = {Input::O};
            break;
        case 15:
            Report("orthographic " + std::to_string(dravmoor::orthographic));
            break;
        case 16: keys.held = {Input::O}; break;
        case 17:
            Report("orthographic " + std::to_string(dravmoor::orthographic));
            keys.held = {Input::H};
            break;
        case 18:
            Report("layer mask " + std::to_string(player->camera->GetLayerMask()));
            break;
        case 19: keys.held = {Input::H}; break;
        case 20:
            Report("layer mask " + std::to_string(player->camera->GetLayerMask()));
            player->speed = 10;
            keys.held = {Input::I};  // key 8
            break;
        case 21:
            Report("speed after an 8 " + std::to_string(int(player->speed)));
            player->speed = 10;
            instancesBefore = instances->GetInstanceCount();
            keys.held = {Input::B};  // key 1
            break;
        case 22:
            Report("key 1 added " + std::to_string(instances->GetInstanceCount() - instancesBefore));
            while (instances->GetInstanceCount() > instancesBefore)
                instances->RemoveInstance(instances->GetInstanceCount() - 1);
            keys.held = {Input::Alpha2};  // the digit, which is no developer key
            break;
        case 23:
            Report("the digit 2 removed " + std::to_string(instancesBefore - instances->GetInstanceCount()));
            break;
        default: break;
    }
}

// After the exit callback: a generation the game left running would finish now and wait,
// uncollected, while its chunk is already freed. The game collects every one before freeing.
void ReportUncollectedGeneration() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    size_t uncollected = 0;
    for (int64_t id : tasksAtExit) uncollected += orv::Task::IsDone(id);
    Report("generation left uncollected " + std::to_string(uncollected));
}

void ObserveStep(EngineMain::Step step) {
    if (step == EngineMain::Step::WaitDeviceIdle) ReportUncollectedGeneration();
    if (step != EngineMain::Step::DebugClearDraw) return;
    if (scenario == "quit-early") {
        if (Orv::frameCount == 0) Orv::Quit();
        return;
    }
    // The test meshes the whole queue in one frame: at the game's budget the grid takes about
    // 190 frames, minutes under the sanitizers on lavapipe. Everything else runs as it would.
    if (Orv::frameCount == 0) dravmoor::meshTaskBudget = 0;
    if (meshedAt < 0 && Orv::frameCount > 0 && dravmoor::IsWorldMeshed()) {
        meshedAt = int64_t(Orv::frameCount);
        Report("meshed after frames " + std::to_string(meshedAt));
    }
    if (meshedAt >= 0) RunScript(int64_t(Orv::frameCount) - meshedAt);
}

// Work items that hold both workers of the pool until the game exits, so its generation tasks
// (queued behind them) are still pending or running when OnExit frees the world.
std::atomic<bool> releaseWorkers{false};
struct HoldWorker {};
void* RunTask(HoldWorker&) {
    while (!releaseWorkers) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return nullptr;
}

// The early quit's set-up: the resource loads Preload queued go first, then the holders, then
// the game's generation.
void BeforeFirstFrameHoldingWorkers() {
    for (int i = 0; i < 2; ++i) orv::Task::Start(HoldWorker{});
    dravmoor::BeforeFirstFrame();
}

// Probes of the last frame: the clear colour above the horizon, stone faces below it.
void ProbePicture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
    orv::test::GpuTestContext::SavePicture("voxelgame-" + scenario, rgba, width, height);
    Report("generation running at exit " + std::to_string(dravmoor::worldGenTasks.size()));
    for (const dravmoor::WorldGenTask& task : dravmoor::worldGenTasks) tasksAtExit.push_back(task.id);
    releaseWorkers = true;
    if (scenario != "play") return;
    const auto pixel = [&](uint32_t x, uint32_t y) { return &rgba[(size_t(y) * width + x) * 4]; };
    const auto isClear = [](const uint8_t* p) {
        return std::abs(p[0] - 51) <= 3 && std::abs(p[1] - 51) <= 3 && std::abs(p[2] - 102) <= 3;
    };
    size_t skyClear = 0, groundLit = 0;
    std::set<int> groundShades;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = pixel(x, y);
            if (y < height / 3) skyClear += isClear(p);
            if (y > height * 2 / 3 && !isClear(p)) {
                ++groundLit;
                groundShades.insert(p[0] + p[1] + p[2]);
            }
        }
    Report("sky clear " + std::to_string(skyClear * 100 / (width * (height / 3))) + "%");
    Report("ground faces " + std::to_string(groundLit * 100 / (width * (height - height * 2 / 3 - 1))) + "% shades " +
           std::to_string(groundShades.size()));
}

int RunGame(const std::string& argument) {
    scenario = argument;
    orv::test::ReportChildValidationErrors();
    EngineMain::SetStepObserverForTests(ObserveStep);
    Input::SetSource(&keys);
    dravmoor::headlessPictureSink = ProbePicture;
    dravmoor::RegisterProgramCallbacks(true);
    if (scenario == "quit-early") Orv::SetCallback_BeforeFirstFrame(BeforeFirstFrameHoldingWorkers);
    OrvEngineStartInfo info = dravmoor::ProgramStartInfo();
    info.splashStyle = 0;  // no splash: the run starts with the game
    return EngineMain::RunProgram(info);
}

const bool registered = orv::test::RegisterChildEntry("voxelgame", RunGame);

// ---- The tests ---------------------------------------------------------------------------------

class VoxelGameRun : public ::testing::Test {
protected:
    /// Runs the child with the built pack, or one packed from the resource tree without the
    /// demo model.
    orv::test::ChildResult Run(const std::string& what, bool withModel = true) {
        namespace fs = std::filesystem;
        if (withModel) {
            fs::copy_file(orv::test::BuiltPackPath(), folder / "resources.grov",
                          fs::copy_options::overwrite_existing);
        } else {
            fs::copy(fs::path(ORV_BINARY_DIR) / "restree", folder / "tree", fs::copy_options::recursive);
            fs::remove(folder / "tree" / "blep.fbx");
            EXPECT_TRUE(orv::GrovPack::PackFolder((folder / "tree").string(), (folder / "resources.grov").string()));
        }
        orv::test::WriteFile(folder / "config.ini", "vulkanValidationLayers = 1\nwindowRes_X = 320\nwindowRes_Y = 240\n");
        return orv::test::RunChild(folder.path, "voxelgame", what);
    }

    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    static void ExpectCleanEnd(const orv::test::ChildResult& result) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const size_t end = result.out.find_last_not_of('\n');
        const size_t start = result.out.rfind('\n', end);
        EXPECT_TRUE(Contains(result.out.substr(start == std::string::npos ? 0 : start), "Bye! <3")) << result.out;
        EXPECT_TRUE(Contains(result.err, "validation errors: 0\n")) << result.err;
    }

    orv::test::BuildTreeFolder folder;
};

TEST_F(VoxelGameRun, TheWorldIsMeshedDrawnAndAnswersTheKeysAndCommands) {
    const auto result = Run("play");
    ExpectCleanEnd(result);
    const struct {
        const char* line;
    } expected[] = {
        {"title prefix 1 bytes "},
        {"W moved forward 1\n"},
        {"tp moved the view 1\n"},
        {"2 instances became 1\n"},
        {"5 instances became 1\n"},
        {"speed after three 9s -5\n"},
        {"orthographic 1\northographic 0\n"},
        {"layer mask 1\n"},  // bit 8 off: the chunks are hidden
        {"layer mask 9\n"},
        {"speed after an 8 15\n"},
        {"key 1 added 1\n"},
        {"the digit 2 removed 0\n"},
        {"generation running at exit 0\n"},
    };
    for (const auto& e : expected) EXPECT_TRUE(Contains(result.err, e.line)) << e.line << "\n" << result.err;
    EXPECT_TRUE(Contains(result.out, "blep.fbx")) << "key 4 prints the pack entry";
    // The upper third is the clear colour but for the overlay's letters; the lower third shows
    // lit stone faces in several shades.
    const size_t sky = result.err.find("sky clear "), ground = result.err.find("ground faces ");
    ASSERT_TRUE(sky != std::string::npos && ground != std::string::npos) << result.err;
    int skyPercent = 0, groundPercent = 0, shades = 0;
    std::sscanf(result.err.c_str() + sky, "sky clear %d%%", &skyPercent);
    std::sscanf(result.err.c_str() + ground, "ground faces %d%% shades %d", &groundPercent, &shades);
    EXPECT_GT(skyPercent, 60) << result.err;
    EXPECT_GT(groundPercent, 10) << result.err;
    EXPECT_GT(shades, 8) << result.err;
}

TEST_F(VoxelGameRun, QuittingWhileGenerationRunsEndsClean) {
    const auto result = Run("quit-early");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err, "generation running at exit 2023\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "generation left uncollected 0\n")) << result.err;
}

TEST_F(VoxelGameRun, WithoutItsModelTheDemoObjectsHaveNoMesh) {
    const auto result = Run("quit-early", false);
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.out, "The demo model 'blep.fbx' holds no mesh")) << result.out;
}

}  // namespace
