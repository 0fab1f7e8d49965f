#include "core/EngineState.h"
#include "core/Log.h"
#include "core/platform/Platform.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/EngineSteps.h"

namespace EngineMain {

namespace {

// From the renderer down to the device: windows first (their swapchains need the device),
// then every service's GPU objects, the deferred GPU work, and the device itself.
constexpr Step kDeviceTeardown[] = {
    Step::WaitDeviceIdle,       Step::VkRenderShutdown,      Step::DestroyScenes,       Step::DestroyCameras,
    Step::DestroyWindows,       Step::CommandConsoleShutdown, Step::DebugShutdown,      Step::MeshShutdown,
    Step::TextureShutdown,      Step::ClearBufferPools,      Step::ClearPipelines,      Step::DestroyShaderModules,
    Step::FreeGlobalsBuffer,    Step::BlittingShutdown,      Step::MaterialShutdown,    Step::PhysicsShutdown,
    Step::FlushDeferredGpuWork, Step::DestroyDescriptorPools, Step::ShutdownDevice,
};

// What outlives the device: worker threads, pools, the resource pack and the window system.
constexpr Step kHostTeardown[] = {
    Step::TaskShutdown,
    Step::FactoryHubShutdown,
    Step::ResourcesShutdown,
    Step::EndWindowSystem,
};

}  // namespace

void Shutdown() {
    orv::EngineStatus::SetShuttingDown(true);
    // The splash runs before the application started: there is nothing of it to clean up.
    if (orv::appCallbacks.exit && !Orv::splashRunning) orv::appCallbacks.exit();
    // The native dialogs lose their owner window.
    Platform::SetFloatingHooks({});
    Orv::mainGlfwWindow = nullptr;
    for (Step step : kDeviceTeardown) RunStep(step);
    // From here a GPU buffer released by a destructor is reported as released too late.
    orv::EngineStatus::SetTerminated(true);
    for (Step step : kHostTeardown) RunStep(step);
    Log("Bye! <3");
}

}  // namespace EngineMain
