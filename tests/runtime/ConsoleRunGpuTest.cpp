// The developer console in whole engine runs under Xvfb on lavapipe, each in a child process:
// keys held through a scripted input source and typed through the key callback open the
// console, type and run a line, recall it, turn the free camera on and fly it with W and the
// right button; a run ending with the free camera on and a texture preview shown ends cleanly;
// "crash" typed into the console ends the run with a crash log listing the echoed line;
// "overrideFaceCull" decides whether the inside of a cube around the camera (back faces only)
// is drawn, as the presented pictures show.
//
// Validation errors in the child are counted and reported on its standard error.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "devtools/CommandConsole.h"
#include "gpu/Swapchain.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/FramePacing.h"
#include "scene/Camera.h"
#include "scene/Object3D.h"
#include "tests/support/BuiltPack.h"
#include "tests/core/TempFolder.h"
#include "tests/render/FrameGpuFixture.h"
#include "tests/support/GpuTestHarness.h"
#include "tests/runtime/InputFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GpuTestContext.h"

namespace {

namespace Console = orv::CommandConsole;

// ---- The child ----------------------------------------------------------------------------------

std::string scenario;
int frame = 0;
orv::test::ScriptedInputSource source;
orv::sptr<orv::Camera*> appCamera;
orv::Vector3 flightStart;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// A key press as GLFW delivers it: the character into the typed text now.
void Type(const std::string& text) {
    for (const char c : text) {
        const int key = c == ' ' ? GLFW_KEY_SPACE
                        : c == '\b' ? GLFW_KEY_BACKSPACE
                        : (c >= '0' && c <= '9') ? GLFW_KEY_0 + (c - '0')
                        : c == '_' ? GLFW_KEY_MINUS
                                   : GLFW_KEY_A + (c - 'a');
        Orv::KeyCallback(Orv::mainGlfwWindow, key, 0, GLFW_PRESS, 0);
    }
}

// Holding a key from this frame's update is seen by the next frame's poll.
void Hold(int glfwKey) { source.heldKeys.insert(glfwKey); }
void Release(int glfwKey) { source.heldKeys.erase(glfwKey); }

std::string LastPrinted(uint32_t back) {
    const auto& printed = Console::PrintHistory();
    return printed.Count() > back ? printed.At(printed.Count() - 1 - back) : std::string();
}

orv::sptr<orv::Object3D*> room;

// A cube ten units across around the camera, unlit green: the camera sees only its back faces.
void MakeRoomAroundTheCamera() {
    appCamera->clearMode = 2;  // 3D only
    room = rendertest::MakeUnlitCube(10.0f, orv::Color(0, 1, 0, 1));
}

void BeforeFirstFrame() {
    appCamera = orv::Camera::Create(320, 240, 0);
    appCamera->SetRenderTargetWindow(0);
    appCamera->SetClearColor(orv::Color(0.2f, 0.3f, 0.4f, 1));
    Orv::mainCamera = appCamera;
    if (scenario == "cull") MakeRoomAroundTheCamera();
}

// The typing session, one step per frame: a key held in one frame's update is pressed in the
// next frame's poll, where the console (after this update) reads it.
void TypingSession() {
    switch (frame) {
        case 1: Hold(GLFW_KEY_GRAVE_ACCENT); break;
        case 2: Release(GLFW_KEY_GRAVE_ACCENT); break;
        case 3:
            Report("open " + std::to_string(Console::IsOpen()) + " input '" + Console::InputLine() + "'");
            Type("timescale 2");
            Hold(GLFW_KEY_ENTER);
            break;
        case 4: Release(GLFW_KEY_ENTER); break;
        case 5:
            Report("timescale " + std::to_string(Orv::timeScale));
            Report("printed '" + LastPrinted(1) + "' then '" + LastPrinted(0) + "'");
            Orv::timeScale = 1.0f;
            Hold(GLFW_KEY_UP);
            break;
        case 6: Release(GLFW_KEY_UP); break;
        case 7:
            Report("recalled '" + Console::InputLine() + "'");
            Type(std::string(11, '\b') + "freecam on");
            Hold(GLFW_KEY_ENTER);
            break;
        case 8: Release(GLFW_KEY_ENTER); break;
        case 9: Hold(GLFW_KEY_GRAVE_ACCENT); break;
        case 10: Release(GLFW_KEY_GRAVE_ACCENT); break;
        case 11:
            Report("closed " + std::to_string(!Console::IsOpen()) + " free camera main " +
                   std::to_string(Orv::mainCamera && Orv::mainCamera.Get() != appCamera.Get()));
            flightStart = Orv::mainCamera->GetPosition();
            Hold(GLFW_KEY_W);
            source.heldButtons.insert(GLFW_MOUSE_BUTTON_RIGHT);
            break;
        case 16: {
            Release(GLFW_KEY_W);
            source.heldButtons.clear();
            const orv::Vector3 moved = Orv::mainCamera->GetPosition() - flightStart;
            // Forward is -z for the unturned camera.
            Report(std::string("flew forward ") + std::to_string(moved.z < 0 && moved.x == 0 && moved.y == 0));
            Console::Execute("load_Texture .engine/cursors/orv_cursor.png");
            break;
        }
        case 18: Orv::Quit(); break;
        default: break;
    }
}

void CrashSession() {
    switch (frame) {
        case 1: Hold(GLFW_KEY_GRAVE_ACCENT); break;
        case 2: Release(GLFW_KEY_GRAVE_ACCENT); break;
        case 3:
            Type("crash");
            Hold(GLFW_KEY_ENTER);
            break;
        case 30: Orv::Quit(); break;  // not reached when the crash works
        default: break;
    }
}

// Whether the picture the last frame presented shows the room's green at its centre; saved as
// "console-<name>.png".
bool RoomShown(const std::string& name) {
    const orv::Window& window = *Graphics::mainWindow;
    std::vector<uint8_t> rgba;
    if (!vk::ReadPresentedImage(window, rgba)) return false;
    const uint32_t width = window.swapchainExtent.width, height = window.swapchainExtent.height;
    orv::test::GpuTestContext::SavePicture("console-" + name, rgba, width, height);
    const uint8_t* centre = &rgba[(size_t(height / 2) * width + width / 2) * 4];
    return centre[0] <= 2 && centre[1] >= 253 && centre[2] <= 2;
}

// One command per frame; each frame reports what the previous one presented.
void CullSession() {
    static const char* const kLines[] = {"overrideFaceCull none", "overrideFaceCull back", "overrideFaceCull front",
                                         "overrideFaceCull Front", "overrideFaceCull normal"};
    static const char* const kNames[] = {"cull-pipeline", "cull-none", "cull-back", "cull-front",
                                         "cull-unrecognized", "cull-normal"};
    if (frame < 2) return;
    const size_t step = size_t(frame - 2);
    Report(std::string(kNames[step]) + " drawn " + std::to_string(RoomShown(kNames[step])));
    if (step < std::size(kLines))
        Console::Execute(kLines[step]);
    else
        Orv::Quit();
}

void FrameUpdate() {
    ++frame;
    if (scenario == "typing") TypingSession();
    if (scenario == "crash") CrashSession();
    if (scenario == "cull") CullSession();
}

int RunConsoleEngine(const std::string& argument) {
    scenario = argument;
    orv::test::ReportChildValidationErrors();
    Input::SetSource(&source);
    Orv::SetCallback_BeforeFirstFrame(BeforeFirstFrame);
    Orv::SetCallback_FrameUpdate(FrameUpdate);
    Orv::SetCallback_Exit([] {
        room = {};
        appCamera = {};
    });
    if (scenario == "cull") vk::swapchainImageUsage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;  // read back between frames
    OrvEngineStartInfo info;
    info.appName = "console test host";
    info.splashStyle = 0;  // no splash: the run starts with the application
    return EngineMain::RunProgram(info);
}

const bool registered = orv::test::RegisterChildEntry("console", RunConsoleEngine);

// ---- The tests ------------------------------------------------------------------------------------

class ConsoleRun : public ::testing::Test {
protected:
    orv::test::ChildResult Run(const std::string& what) {
        std::filesystem::copy_file(orv::test::BuiltPackPath(),
                                   folder / "resources.grov", std::filesystem::copy_options::overwrite_existing);
        orv::test::WriteFile(folder / "config.ini", "vulkanValidationLayers = 1\nwindowRes_X = 320\nwindowRes_Y = 240\n");
        return orv::test::RunChild(folder.path, "console", what);
    }
    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    orv::test::BuildTreeFolder folder;
};

TEST_F(ConsoleRun, TypesRunsRecallsAndFliesTheFreeCameraThenEndsCleanly) {
    const auto result = Run("typing");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const struct {
        const char* what;
    } expected[] = {
        {"open 1 input ''\n"},
        {"timescale 2.000000\n"},
        {"printed '> timescale 2' then 'Set Timescale to 2.000000'\n"},
        {"recalled 'timescale 2'\n"},
        {"closed 1 free camera main 1\n"},
        {"flew forward 1\n"},
        {"validation errors: 0\n"},
    };
    for (const auto& e : expected) EXPECT_TRUE(Contains(result.err, e.what)) << e.what << "\n" << result.err;
    EXPECT_TRUE(Contains(result.out, "Freecam enabled")) << result.out;
    EXPECT_FALSE(Contains(result.err, "Sanitizer")) << result.err;
}

TEST_F(ConsoleRun, OverrideFaceCullDecidesWhetherBackFacesAreDrawnAndNormalGivesThePipelinesCullingBack) {
    const auto result = Run("cull");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const char* expected : {"cull-pipeline drawn 0\n", "cull-none drawn 1\n", "cull-back drawn 0\n",
                                 "cull-front drawn 1\n", "cull-unrecognized drawn 1\n", "cull-normal drawn 0\n",
                                 "validation errors: 0\n"})
        EXPECT_TRUE(Contains(result.err, expected)) << expected << "\n" << result.err;
    EXPECT_TRUE(Contains(result.out, "Set face cull override to normal (no override).")) << result.out;
    EXPECT_FALSE(Contains(result.err, "Sanitizer")) << result.err;
}

TEST_F(ConsoleRun, CrashTypedIntoTheConsoleLeavesACrashLogEndingWithTheEcho) {
    std::filesystem::remove(folder / "Crash Log.txt");
    const auto result = Run("crash");
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const std::string log = orv::test::ReadFile(folder / "Crash Log.txt");
    EXPECT_EQ(log.rfind("Fatal Error: What did you think would happen?\n", 0), 0u) << log;
    const size_t echo = log.find("> crash\n");
    ASSERT_NE(echo, std::string::npos) << log;
    EXPECT_LT(echo, log.find("What did you think would happen?", echo)) << log;
}

}  // namespace
