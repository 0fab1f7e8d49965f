#pragma once
// Every call that start-up, the main loop and shutdown make into another subsystem, named, so
// the whole order can be walked and observed (tests record it, or fail at a chosen step).
#include <cstdint>

/// The calls into other subsystems, grouped by the phase that makes them, each group in the
/// order that phase makes them. One list gives both the enum and the names.
#define ORV_ENGINE_STEPS(X) \
    /* Start-up. */ \
    X(ResourcesInit) \
    X(SystemInit) \
    X(GraphicsDefaults) \
    X(CreateMainWindow) \
    X(ConstructPendingUniformBuffers) \
    X(LoadShaders) \
    X(CreateFrameCommands) \
    X(AddEnginePipelines) \
    X(ReserveDescriptorWrites) \
    X(CreateGlobalsBuffer) \
    X(CanvasInit) \
    X(TaskInit) \
    X(FactoryHubInit) \
    X(FontRasterizerInit) \
    X(TextureInit) \
    X(MeshInit) \
    X(MaterialInit) \
    X(BlittingInit) \
    X(VkRenderInit) \
    X(DebugInit) \
    X(CommandConsoleInit) \
    X(PhysicsInit) \
    X(RunSplash) \
    /* One frame of the main loop. */ \
    X(DebugClearDraw) \
    X(InputUpdate) \
    X(CommandConsoleUpdate) \
    X(ComponentUpdates) \
    X(PhysicsUpdate) \
    X(SceneUpdates) \
    X(DebugDraw) \
    X(PostFrameUpload) \
    X(BlittingFrameUpdate) \
    X(PrepareFrame) \
    X(RenderFrame) \
    X(Present) \
    X(ClearTypedText) \
    X(ResetScroll) \
    /* Shutdown. */ \
    X(WaitDeviceIdle) \
    X(VkRenderShutdown) \
    X(DestroyScenes) \
    X(DestroyCameras) \
    X(DestroyWindows) \
    X(CommandConsoleShutdown) \
    X(DebugShutdown) \
    X(MeshShutdown) \
    X(TextureShutdown) \
    X(ClearBufferPools) \
    X(ClearPipelines) \
    X(DestroyShaderModules) \
    X(FreeGlobalsBuffer) \
    X(BlittingShutdown) \
    X(MaterialShutdown) \
    X(PhysicsShutdown) \
    X(FlushDeferredGpuWork) \
    X(DestroyDescriptorPools) \
    X(ShutdownDevice) \
    X(TaskShutdown) \
    X(FactoryHubShutdown) \
    X(ResourcesShutdown) \
    X(EndWindowSystem)

namespace EngineMain {

/// A call into another subsystem (the list above).
enum class Step : uint8_t {
#define ORV_STEP_ENUM(name) name,
    ORV_ENGINE_STEPS(ORV_STEP_ENUM)
#undef ORV_STEP_ENUM
    Count
};

/// The step's name as written in the enum ("TaskInit").
const char* StepName(Step step);

/// Makes the step's call. `argument` is the window id of InputUpdate and the splash style of
/// RunSplash; the other steps ignore it.
void RunStep(Step step, int argument = 0);

/// Tests only: called with every step just before RunStep makes its call, so a test can record
/// the order or fail at a chosen step. Null removes it.
using StepObserver = void (*)(Step step);
void SetStepObserverForTests(StepObserver observer);

}  // namespace EngineMain
