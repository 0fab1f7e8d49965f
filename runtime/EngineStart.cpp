#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>

#include "core/Checkpoints.h"
#include "core/Config.h"
#include "core/CrashLog.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "core/platform/Platform.h"
#include "gpu/WindowList.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/EngineSteps.h"
#include "runtime/MainLoop.h"
#include "runtime/StartupSettings.h"

namespace Orv {
int argc = 0;
char** argv = nullptr;
GLFWwindow* mainGlfwWindow = nullptr;
bool splashRunning = false;
}  // namespace Orv

namespace EngineMain {

namespace {

OrvEngineStartInfo startInfo;

// Start-up checkpoint ids (names in the crash log's table).
enum StartCheckpoint : uint16_t {
    kEngineStart = 1,
    kSystemInit = 9,
    kGraphicsInit = 10,
    kBeforeFirstFrame = 23,
    kResourcesInit = 27,
};

// The engine services, brought up in this order once the device exists. "Orv_Init" marks a
// place in the order and has no work of its own.
struct ServiceStart {
    uint16_t checkpoint;
    std::optional<Step> step;
};
constexpr ServiceStart kServiceStarts[] = {
    {11, Step::CanvasInit},   {12, Step::TaskInit},     {13, Step::FactoryHubInit}, {14, Step::FontRasterizerInit},
    {15, Step::TextureInit},  {16, std::nullopt},       {17, Step::MeshInit},       {18, Step::MaterialInit},
    {19, Step::BlittingInit}, {20, Step::VkRenderInit}, {21, Step::DebugInit},      {22, Step::CommandConsoleInit},
};

constexpr uint64_t kOpenFileLimit = 1024;

// The native dialogs lift the main window's always-on-top attribute while they are open.
void InstallFloatingHooks(GLFWwindow* handle) {
    Platform::SetFloatingHooks({[handle] { return glfwGetWindowAttrib(handle, GLFW_FLOATING) == GLFW_TRUE; },
                                [handle](bool on) { glfwSetWindowAttrib(handle, GLFW_FLOATING, on ? GLFW_TRUE : GLFW_FALSE); }});
}

// Up to the engine's own graphics objects. False when the main window has no GLFW handle.
bool StartGraphics() {
    Orv::PushCheckpoint(kGraphicsInit);
    RunStep(Step::GraphicsDefaults);
    RunStep(Step::CreateMainWindow);
    orv::EngineStatus::SetGraphicsReady(true);
    RunStep(Step::ConstructPendingUniformBuffers);
    GLFWwindow* handle = Graphics::mainWindow ? Graphics::mainWindow->handle : nullptr;
    if (!handle) {
        glfwTerminate();
        return false;
    }
    glfwFocusWindow(handle);
    Orv::mainGlfwWindow = handle;
    InstallFloatingHooks(handle);
    LogSuccess("Compiled in Game mode! Graphics API: Vulkan 1.1");
    RunStep(Step::LoadShaders);
    RunStep(Step::CreateFrameCommands);
    RunStep(Step::AddEnginePipelines);
    RunStep(Step::ReserveDescriptorWrites);
    RunStep(Step::CreateGlobalsBuffer);
    return true;
}

void StartServices() {
    for (const ServiceStart& service : kServiceStarts) {
        Orv::PushCheckpoint(service.checkpoint);
        if (service.step) RunStep(*service.step);
    }
    if (startInfo.physics) RunStep(Step::PhysicsInit);
}

void WarnAboutMissingCallbacks() {
    if (!orv::appCallbacks.beforeFirstFrame) {
        LogWarning(
            "No Before First Frame callback set, use SetCallback_BeforeFirstFrame(void()*) before calling Start() to "
            "have an initializing method!");
        Log("The Before First Frame callback is a perfect place to initialize things before your first frame, as most "
            "functions won't behave properly before engine start.");
    }
    if (!orv::appCallbacks.frameUpdate)
        LogWarning(
            "No Frame Update callback set, use SetCallback_FrameUpdate(void()*) before calling Start() to have a method "
            "that is called every frame!");
}

// Splash, the application's start and its run.
void RunApplication() {
    const uint8_t splashStyle = ChooseSplashStyle(startInfo.splashStyle);
    if (orv::appCallbacks.beforeSplash) orv::appCallbacks.beforeSplash();
    RunStep(Step::RunSplash, splashStyle);
    WarnAboutMissingCallbacks();
    Orv::PushCheckpoint(kBeforeFirstFrame);
    if (orv::appCallbacks.beforeFirstFrame) orv::appCallbacks.beforeFirstFrame();
    Log("type 'help' for a list of commands");
    bool stop = false;
    MainLoop(stop);
}

[[noreturn]] void ExitWithCrashLog(const char* text) {
    orv::CrashLog::SetFatalMessage(text);
    orv::CrashLog::Write();
    orv::EngineStatus::SetTerminated(true);
    // A fatal error leaves the engine mid-frame: work items may still run and the device may
    // still read buffers. Destroying static objects now (std::exit) would free memory under
    // both, so the process ends without them, once the device is idle and output is flushed.
    RunStep(Step::WaitDeviceIdle);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::quick_exit(1);
}

}  // namespace

const OrvEngineStartInfo& StartInfo() { return startInfo; }

void SetWorkingDirectory() {
    const std::string folder = Platform::ExecutableFolder();
    if (folder.empty()) return;
    Platform::KeepLaunchFolder();
    std::filesystem::current_path(folder);
}

int Start(const OrvEngineStartInfo* info) {
    Orv::PushCheckpoint(kEngineStart);
    startInfo = info ? *info : OrvEngineStartInfo{};
    SetWorkingDirectory();
    Config::Load();
    // `showWindowsConsole` has no effect here: there is no console window to detach.
    Orv::PushCheckpoint(kResourcesInit);
    RunStep(Step::ResourcesInit);
    Orv::lightingAvailable = startInfo.lightingEnabled;
    Orv::SetLightingEnabled(startInfo.lightingEnabled);
    Orv::RegisterMainThread();
    Orv::PushCheckpoint(kSystemInit);
    RunStep(Step::SystemInit);
    if (Config::GetInt("forceOpengl", 0, 1, 0) != 0)
        LogError("AppConfig: ForceOpengl failed.  application compiled without OpenGL code.");
    RaiseOpenFileLimit(kOpenFileLimit);
    if (!StartGraphics()) return -1;
    StartServices();
    RunApplication();
    Shutdown();
    Config::SaveIfDirty();
    return 0;
}

int GuardedStart(OrvEngineStartInfo& info) {
    orv::CrashLog::Init();
    try {
        const int result = Start(&info);
        orv::EngineStatus::SetTerminated(true);
        return result;
    } catch (const std::exception& error) {
        ExitWithCrashLog(error.what());
    } catch (...) {
        // Anything thrown that is not a standard exception still ends in a crash log.
        ExitWithCrashLog("unknown exception");
    }
}

int RunProgram(OrvEngineStartInfo& info) {
    // A start-up that got no main window is a failure of the program, not a normal end.
    return GuardedStart(info) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

void ExitAfterMainWindowClosed() {
    Shutdown();
    Config::SaveIfDirty();
    orv::EngineStatus::SetTerminated(true);
    std::exit(0);
}

void ConsoleQuit() {
    Log("quiting...");
    Orv::Quit();
}

}  // namespace EngineMain
