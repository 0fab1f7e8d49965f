// Whole engine runs through EngineMain::GuardedStart under Xvfb on lavapipe, each in a child
// process started from a folder of its own (the engine's working folder): a test application
// registers its callbacks and quits after a few frames; fatal errors forced at chosen start-up
// steps; closing the main or a secondary window; the console's quit path; the physics test
// scene; a work item's fatal error reaching the main thread; error prints silenced by the
// config. Validation errors in the child are counted and reported on its standard error.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/Checkpoints.h"
#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/FrameClock.h"
#include "core/Log.h"
#include "core/Task.h"
#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "devtools/Watch.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowList.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "physics/Body.h"
#include "physics/Physics.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include "render/VkRender.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/EngineSteps.h"
#include "runtime/WindowCallbacks.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "tests/support/BuiltPack.h"
#include "tests/core/TempFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpuTestHarness.h"
#include "ui/FontRasterizer.h"
#include "ui/FontRenderer.h"

namespace {

using EngineMain::Step;

// ---- The child: a small application on the engine --------------------------------------------

std::string scenario;     // what the child does, e.g. "frames", "fail:TaskInit"
int frames = 0;           // frames seen by the frame-update callback
orv::Window* second = nullptr;
orv::sptr<orv::Camera*> secondCamera;  // renders into `second` until that window is closed

// Lines of the test application go to standard error, so the engine's own output on standard
// output ends with its farewell.
void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

bool Is(const char* name) { return scenario == name; }

// Frames a scenario that waits for something may run before it gives up (and its test fails).
constexpr int kFrameLimit = 20000;

// A work item that fails at once, or only once the pool is asked to stop (it is then the item
// that shutdown lets finish).
struct FailingWork {
    bool atStop = false;
};
std::atomic<bool> failingWorkRunning{false};

void* RunTask(FailingWork& work) {
    failingWorkRunning = true;
    while (work.atStop && !orv::Task::IsStopRequested()) std::this_thread::yield();
    FatalError(work.atStop ? "work item failed while stopping" : "work item failed");
}

// The test body's velocity: gravity has pulled it down once the frame time reached the facade
// and a fixed step ran.
bool PhysicsHasStepped() {
    const orv::Physics* physics = orv::Physics::Instance();
    return physics != nullptr && physics->testBody->velocity.y < 0.0f;
}

void ObserveStep(Step step) {
    // Without callbacks the application cannot quit: the third frame's component step does.
    static int componentSteps = 0;
    if (Is("no-callbacks") && step == Step::ComponentUpdates && ++componentSteps == 3) Orv::Quit();
    // The window exists but start-up finds no handle for it: as if the system gave none.
    if (Is("no-window") && step == Step::ConstructPendingUniformBuffers) Graphics::mainWindow = nullptr;
    // The step after the built-in meshes' shutdown: their handles are empty by now.
    if (step == Step::TextureShutdown)
        Report("meshes after shutdown: quad " + std::to_string(!orv::Mesh::GetQuad().IsNull()) + " cube " +
               std::to_string(!orv::Mesh::GetCube().IsNull()));
    if (scenario == std::string("fail:") + EngineMain::StepName(step)) FatalError("forced failure");
    if (scenario == std::string("throw:") + EngineMain::StepName(step)) throw 42;  // not a std::exception
}

void BeforeFirstFrame() {
    std::string names;
    for (int32_t i = 0; i < Orv::checkpointCount; ++i) names += std::string(" ") + orv::CheckpointName(Orv::checkpoints[i]);
    Report("checkpoints:" + names);
    // What start-up built on the device from the resource pack's shader bundles.
    const auto built = std::count_if(Graphics::pipelineList.begin(), Graphics::pipelineList.end(),
                                     [](const orv::Pipeline* p) { return p->pipeline != VK_NULL_HANDLE; });
    Report("pipelines built " + std::to_string(built) + " globals " + std::to_string(Graphics::globalsBuffer.Size()) +
           " white texture " + std::to_string(orv::Texture::defaultTexture && orv::Texture::defaultTexture->view));
    const auto uploaded = [](const orv::sptr<orv::Mesh*>& mesh) {
        return mesh && !mesh->vertexBuffer.IsNull() && !mesh->indexBuffer.IsNull();
    };
    Report("built-in meshes: quad " + std::to_string(uploaded(orv::Mesh::GetQuad())) + " cube " +
           std::to_string(uploaded(orv::Mesh::GetCube())));
    Report("font rasterizer " + std::to_string(orv::FontRasterizer::IsInitialised()));
    if (Is("error-print")) LogError("an error the application printed");
    // The debug tools' overlay: its scene, its camera sorted after every other, the engine font.
    const auto debugScene = std::find_if(Orv::scenes.begin(), Orv::scenes.end(),
                                         [](const orv::Scene* s) { return s->GetName() == "Orv::Debug"; });
    const bool overlayLast = debugScene != Orv::scenes.end() && orv::Debug::debugCamera &&
                             orv::Debug::debugCamera->GetScene() == *debugScene &&
                             orv::Debug::debugCamera->renderOrder == FLT_MAX;
    Report("debug scene " + std::to_string(debugScene != Orv::scenes.end()) + " overlay camera last " +
           std::to_string(overlayLast) + " default font " + std::to_string(!orv::FontRenderer::defaultFont.IsNull()));
    if (Is("close-second") || Is("close-second-camera")) {
        const int index = Graphics::CreateWindow("second", 200, 150, false);
        second = Graphics::windows[index];
    }
    if (Is("close-second-camera")) {
        secondCamera = orv::Camera::Create(200, 150, 0);
        secondCamera->SetRenderTargetWindow(static_cast<int32_t>(second->id));
    }
}

void FrameUpdate() {
    ++frames;
    Report("frame " + std::to_string(frames) + " windows " + std::to_string(Graphics::windows.size()));
    // Debug drawing and a watched value through every frame step (validation counts them).
    orv::Debug::DrawLine(orv::Vector3(-1, 0, -5), orv::Vector3(1, 0, -5));
    orv::Debug::DrawCube(orv::Vector3(0, 0, -5), orv::Vector3(1, 1, 1), orv::Vector3(0, 45, 0));
    orv::Debug::Watch(frames, "frame");
    if (Is("close-main") && frames == 3) {
        Config::Set("closedAtFrame", "3");
        Orv::WindowCloseCallback(Orv::mainGlfwWindow);  // as GLFW would during the next poll
        Report("close callback returned");
    }
    if ((Is("close-second") || Is("close-second-camera")) && frames == 2) Orv::WindowCloseCallback(second->handle);
    if (Is("close-second-camera") && frames == 3)
        Report("second camera: kind " + std::to_string(secondCamera->targetKind) + " target " +
               std::to_string(secondCamera->target != nullptr));
    // The frame after the close drew with the camera still alive; only then is it deleted.
    if (Is("close-second-camera") && frames == 4) {
        Report("frame 3 presented " + std::to_string(VkRender::PresentationCount()));
        secondCamera.Destroy();
        Report("second camera deleted");
    }
    if (Is("console-quit") && frames == 2) {
        Config::Set("setInFrame", "1");
        EngineMain::ConsoleQuit();
    }
    if (Is("task-fatal") || Is("task-fatal-at-stop")) {
        if (frames == 1) orv::Task::Start(FailingWork{Is("task-fatal-at-stop")});
        // The first waits for the main thread to raise its error; the second quits once it runs.
        if (frames == kFrameLimit || (Is("task-fatal-at-stop") && failingWorkRunning)) Orv::Quit();
        return;
    }
    if (Is("physics")) {
        if (frames == 1) Report("physics present " + std::to_string(orv::Physics::PhysicsPresent()));
        if (frames == kFrameLimit || PhysicsHasStepped()) {
            Report("physics stepped " + std::to_string(PhysicsHasStepped()));
            Orv::Quit();
        }
        return;
    }
    if (frames == 5) Orv::Quit();
}

void Exit() {
    Report("exit callback: windows " + std::to_string(Graphics::windows.size()) + " device " +
           std::to_string(vk::device != VK_NULL_HANDLE));
    if (Is("console-quit")) Config::Set("setInShutdown", "1");
}

int RunEngine(const std::string& argument) {
    scenario = argument;
    orv::test::ReportChildValidationErrors();
    EngineMain::SetStepObserverForTests(ObserveStep);
    if (!Is("no-callbacks")) {
        Orv::SetCallback_BeforeFirstFrame(BeforeFirstFrame);
        Orv::SetCallback_FrameUpdate(FrameUpdate);
        Orv::SetCallback_Exit(Exit);
    }
    OrvEngineStartInfo info;
    info.appName = "engine test host";
    info.splashStyle = 0;  // no splash: the run starts with the application
    info.physics = Is("physics");
    const int result = EngineMain::RunProgram(info);
    Report("run returned " + std::to_string(result) + " terminated " +
           std::to_string(orv::EngineStatus::IsTerminated()) + " shutting down " +
           std::to_string(orv::EngineStatus::IsShuttingDown()) + " physics " +
           std::to_string(orv::Physics::PhysicsPresent()));
    return result;
}

const bool registered = orv::test::RegisterChildEntry("engine", RunEngine);

// ---- The tests ---------------------------------------------------------------------------------

class EngineRun : public ::testing::Test {
protected:
    /// Runs the child application in a fresh folder holding the built resource pack and a
    /// config.ini with validation on and a small window.
    orv::test::ChildResult Run(const std::string& what, bool withPack = true, const std::string& moreConfig = "") {
        std::filesystem::remove(folder / "resources.grov");
        if (withPack)
            std::filesystem::copy_file(orv::test::BuiltPackPath(),
                                       folder / "resources.grov");
        orv::test::WriteFile(folder / "config.ini", "vulkanValidationLayers = 1\nwindowRes_X = 320\nwindowRes_Y = 240\n" + moreConfig);
        return orv::test::RunChild(folder.path, "engine", what);
    }

    static std::string LastLine(const std::string& text) {
        const size_t end = text.find_last_not_of('\n');
        if (end == std::string::npos) return "";
        const size_t start = text.rfind('\n', end);
        return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
    }

    static void ExpectCleanEnd(const orv::test::ChildResult& result) {
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_NE(LastLine(result.out).find("Bye! <3"), std::string::npos) << result.out;
        EXPECT_NE(result.err.find("validation errors: 0"), std::string::npos) << result.err;
        // Performance hints are allowed: the position-only built-in shaders leave the mesh
        // vertex's normal and uv unread.
        for (size_t at = result.out.find("Validation Layer:\n"); at != std::string::npos;
             at = result.out.find("Validation Layer:\n", at + 1)) {
            const std::string message = result.out.substr(at + 18, result.out.find('\n', at + 18) - at - 18);
            EXPECT_EQ(message.rfind("Validation Performance Warning:", 0), 0u) << message;
        }
    }

    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    orv::test::BuildTreeFolder folder;
};

TEST_F(EngineRun, StartsInOrderRunsFramesAndShutsDown) {
    const auto result = Run("frames");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err,
                         "checkpoints: engineStart Resources_Init System_Init Graphics_Init Canvas_Init Task_Init "
                         "FactoryHub_Init FontRasterizer_Init Texture_Init Orv_Init Mesh_Init Material_Init "
                         "Blitting_Init VkRender_Init Debug_Init CommandConsole_Init cbBeforeFirstFrame\n"))
        << result.err;
    EXPECT_TRUE(Contains(result.err, "pipelines built 15 globals 16 white texture 1\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "built-in meshes: quad 1 cube 1\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "font rasterizer 1\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "debug scene 1 overlay camera last 1 default font 1\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "meshes after shutdown: quad 0 cube 0\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "frame 5 windows 1\n"));
    EXPECT_FALSE(Contains(result.err, "frame 6"));
    // The application cleans up while its window and the device still exist.
    EXPECT_TRUE(Contains(result.err, "exit callback: windows 1 device 1\n"));
    EXPECT_TRUE(Contains(result.err, "run returned 0 terminated 1 shutting down 1 physics 0\n"));
    // No callbacks are missing, so no warning about them.
    EXPECT_FALSE(Contains(result.out, "No Frame Update callback set"));
    EXPECT_TRUE(Contains(result.out, "Compiled in Game mode! Graphics API: Vulkan 1.1"));
    // The start information asked for no physics: no facade was made or destroyed.
    EXPECT_FALSE(Contains(result.out, "Physics::~Physics()"));
}

TEST_F(EngineRun, SilenceErrorsInTheConfigSilencesErrorPrints) {
    for (const bool silenced : {false, true}) {
        const auto result = Run("error-print", true, silenced ? "silenceErrors = 1\n" : "");
        ExpectCleanEnd(result);
        EXPECT_EQ(Contains(result.out, "an error the application printed"), !silenced) << result.out;
    }
}

TEST_F(EngineRun, FailureAtAStartUpStepLeavesACrashLogEndingAtItsCheckpoint) {
    struct Case {
        const char* what;
        bool withPack;
        const char* message;
        const char* checkpoints;  // the crash log's checkpoint lines after "engineStart"
    };
    const Case cases[] = {
        {"frames", false, "resources.grov not found!", "Resources_Init"},
        {"fail:SystemInit", true, "forced failure", "Resources_Init System_Init"},
        {"fail:CreateMainWindow", true, "forced failure", "Resources_Init System_Init Graphics_Init"},
        {"fail:TaskInit", true, "forced failure", "Resources_Init System_Init Graphics_Init Canvas_Init Task_Init"},
        {"throw:CommandConsoleInit", true, "unknown exception",
         "Resources_Init System_Init Graphics_Init Canvas_Init Task_Init FactoryHub_Init FontRasterizer_Init "
         "Texture_Init Orv_Init Mesh_Init Material_Init Blitting_Init VkRender_Init Debug_Init CommandConsole_Init"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(folder / "Crash Log.txt");
        const auto result = Run(c.what, c.withPack);
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        const std::string log = orv::test::ReadFile(folder / "Crash Log.txt");
        EXPECT_EQ(log.rfind(std::string("Fatal Error: ") + c.message + "\n", 0), 0u) << log;
        std::string expected = "----- checkpoints -----\n\n[checkpoint] engineStart\n";
        std::string names = c.checkpoints;
        for (size_t start = 0; start < names.size();) {
            const size_t end = std::min(names.find(' ', start), names.size());
            expected += "[checkpoint] " + names.substr(start, end - start) + "\n";
            start = end + 1;
        }
        expected += "[checkpoint] FAILURE\n";
        EXPECT_TRUE(Contains(log, expected)) << log;
    }
}

TEST_F(EngineRun, PhysicsTestSceneStepsWithTheFrameTimeAndGoesAtShutdown) {
    const auto result = Run("physics");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err, "physics present 1\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "physics stepped 1\n")) << result.err;
    EXPECT_TRUE(Contains(result.out, "Physics::~Physics()")) << result.out;
    EXPECT_TRUE(Contains(result.err, "run returned 0 terminated 1 shutting down 1 physics 0\n")) << result.err;
}

TEST_F(EngineRun, AWorkItemsFatalErrorEndsTheRunWithACrashLog) {
    struct Case {
        const char* what;
        const char* message;
    };
    // Raised at the end of the frame it was posted in, or after the pool stopped at shutdown.
    const Case cases[] = {
        {"task-fatal", "work item failed"},
        {"task-fatal-at-stop", "work item failed while stopping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "Crash Log.txt");
        const auto result = Run(c.what);
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        EXPECT_FALSE(Contains(result.out, "Bye! <3")) << result.out;
        EXPECT_TRUE(Contains(result.err, "validation errors: 0")) << result.err;
        const std::string log = orv::test::ReadFile(folder / "Crash Log.txt");
        EXPECT_EQ(log.rfind(std::string("Fatal Error: ") + c.message + "\n", 0), 0u) << log;
        // The last frame ran to its end before the error was raised.
        EXPECT_TRUE(Contains(log, "[checkpoint] vkRenderPresent_Begin\n[checkpoint] FAILURE\n")) << log;
    }
}

TEST_F(EngineRun, ClosingTheMainWindowShutsDownAfterThePollSavesConfigAndExitsZero) {
    const auto result = Run("close-main");
    ExpectCleanEnd(result);
    // The callback only recorded the request; the engine acted on it after the next poll.
    EXPECT_TRUE(Contains(result.err, "close callback returned\n"));
    EXPECT_TRUE(Contains(result.err, "exit callback: windows 1 device 1\n"));
    EXPECT_FALSE(Contains(result.err, "frame 4"));
    EXPECT_FALSE(Contains(result.err, "run returned"));  // the process ended from the loop
    EXPECT_TRUE(Contains(orv::test::ReadFile(folder / "config.ini"), "closedAtFrame = 3\n"));
}

TEST_F(EngineRun, ClosingASecondWindowDestroysItAfterThePollAndKeepsRunning) {
    const auto result = Run("close-second");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err, "frame 2 windows 2\nframe 3 windows 1\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "frame 5 windows 1\n"));
}

TEST_F(EngineRun, ClosingASecondWindowLeavesItsCameraWithoutATargetAndTheMainWindowDrawing) {
    const auto result = Run("close-second-camera");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.err, "frame 3 windows 1\nsecond camera: kind 2 target 0\n")) << result.err;
    // The frame after the close presented the main window alone (its engine cameras drew it).
    EXPECT_TRUE(Contains(result.err, "frame 3 presented 1\nsecond camera deleted\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "frame 5 windows 1\n")) << result.err;
}

TEST_F(EngineRun, ConsoleQuitEndsThroughTheNormalEndAndSavesEverySetting) {
    const auto result = Run("console-quit");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.out, "quiting..."));
    EXPECT_FALSE(Contains(result.err, "frame 3"));
    EXPECT_TRUE(Contains(result.err, "run returned 0"));
    const std::string config = orv::test::ReadFile(folder / "config.ini");
    EXPECT_TRUE(Contains(config, "setInFrame = 1\n")) << config;
    EXPECT_TRUE(Contains(config, "setInShutdown = 1\n")) << config;
}

TEST_F(EngineRun, NoMainWindowEndsStartUpWithoutShutdownAndAFailingExitCode) {
    const auto result = Run("no-window");
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.err, "run returned 1 terminated 1 shutting down 0 physics 0\n")) << result.err;
    EXPECT_FALSE(Contains(result.out, "Bye! <3"));
    EXPECT_FALSE(Contains(result.err, "frame 1"));
}

TEST_F(EngineRun, WithoutCallbacksItWarnsAndRunsAnEmptyLoop) {
    const auto result = Run("no-callbacks");
    ExpectCleanEnd(result);
    EXPECT_TRUE(Contains(result.out, "No Before First Frame callback set, use SetCallback_BeforeFirstFrame(void()*)"));
    EXPECT_TRUE(Contains(result.out, "The Before First Frame callback is a perfect place to initialize things"));
    EXPECT_TRUE(Contains(result.out, "No Frame Update callback set, use SetCallback_FrameUpdate(void()*)"));
}

}  // namespace
