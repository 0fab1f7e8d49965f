#include "runtime/EngineSteps.h"

#include <GLFW/glfw3.h>
#include <vulkan/vulkan.h>

#include "core/Checkpoints.h"
#include "core/Component.h"
#include "core/CrashLog.h"
#include "core/System.h"
#include "core/Task.h"
#include "devtools/CommandConsole.h"
#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "devtools/Watch.h"
#include "gpu/DescriptorPool.h"
#include "gpu/FrameCommands.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/ShaderModules.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowLookup.h"
#include "gpu/memory/EngineBufferPools.h"
#include "gpu/memory/FrameTransfers.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "gpu/memory/UniformBuffer.h"
#include "physics/Physics.h"
#include "render/Blitting.h"
#include "render/EngineDescriptorDefaults.h"
#include "render/Mesh.h"
#include "render/VkRender.h"
#include "render/Material.h"
#include "render/RenderHooks.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "runtime/EngineMain.h"
#include "runtime/FramePacing.h"
#include "runtime/Splash.h"
#include "runtime/Input.h"
#include "runtime/InputSource.h"
#include "runtime/StartupSettings.h"
#include "runtime/WindowCallbacks.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Scene.h"
#include "ui/Button.h"
#include "ui/FontRasterizer.h"

namespace EngineMain {

namespace {

StepObserver stepObserver = nullptr;

// Room made at start-up in the descriptor-write queues: a frame's writes stay below it.
constexpr size_t kReservedDescriptorWrites = 5000;

constexpr const char* kStepNames[] = {
#define ORV_STEP_NAME(name) #name,
    ORV_ENGINE_STEPS(ORV_STEP_NAME)
#undef ORV_STEP_NAME
};
static_assert(std::size(kStepNames) == static_cast<size_t>(Step::Count));

void OpenMainWindow() {
    const MainWindowSettings settings = ReadMainWindowSettings();
    Graphics::CreateWindow(StartInfo().appName, settings.width, settings.height, settings.fullscreen);
}

// Uploads made during the rest of start-up are recorded into the staging command buffer.
void CreateFrameCommands() {
    vk::CreateCommandPools(Graphics::mainWindow);
    vk::AllocateFrameCommandBuffers();
    vk::BeginCommandBuffer(vk::stagingCommandBuffer);
}

// New pipelines' shared sets start out on the zero buffer (and, once it exists, the white
// texture). The list is reserved so registering pipelines does not move it. The rendering
// module takes over its seams here: the slot pools exist (made with the window) and no object
// that needs a transform slot or a renderable hook is made before this step.
void AddEnginePipelines() {
    orv::InstallRenderHooks();
    constexpr size_t kReservedPipelines = 1000;
    orv::Pipeline::descriptorDefaults = orv::EngineDescriptorDefaults;
    Graphics::pipelineList.reserve(kReservedPipelines);
    Graphics::AddEnginePipelines();
}

// The last queued descriptor writes land while every buffer they name still exists; then the
// deferred destruction and buffer commands run one last time and the memory system goes.
void FlushDeferredGpuWork() {
    if (!vk::device) return;
    vk::FlushDescriptorWrites();
    vk::ShutdownGpuMemory();
}

// Checkpoint 8 ("fl_sceneUpdate") once per scene, so a crash names the scene stage each time.
void UpdateScenes() {
    constexpr uint16_t kSceneUpdate = 8;
    for (orv::Scene* scene : Orv::scenes) {
        Orv::PushCheckpoint(kSceneUpdate);
        scene->Update();
    }
}

// Instance renderers, 3D transforms and canvases of every scene reach their GPU buffers.
void PostFrameUpload() {
    for (orv::Scene* scene : Orv::scenes) scene->PostFrameUpload();
}

// Last to first; each scene leaves the list in its destructor.
// One blitting instance, sized by the main window's framebuffer (the cameras report theirs).
void InitBlitting() {
    const orv::Window* main = Graphics::mainWindow;
    Blitting::Init(1, main ? int(main->swapchainExtent.width) : 0, main ? int(main->swapchainExtent.height) : 0);
}

void DestroyScenes() {
    while (!Orv::scenes.empty()) {
        orv::Scene* scene = Orv::scenes.back();
        if (Orv::activeScene == scene) Orv::activeScene = nullptr;
        delete scene;
    }
}

// Cameras that no scene owned (scene cameras went with their scenes). Last to first; each
// camera leaves the list in its destructor.
void DestroyCameras() {
    while (!Orv::cameras.empty()) {
        orv::Camera* camera = Orv::cameras.back();
        if (camera == nullptr) {
            Orv::cameras.pop_back();
            continue;
        }
        delete camera;
    }
}

// The debug tools: log gates, the overlay's scene, camera, canvas and the engine font, the
// drawing's upload and the physics' and octrees' debug drawer.
void StartDebugTools() {
    orv::Debug::hooks.deltaTime = &Orv::GetDeltaTime;
    orv::Debug::Init();
}

// The developer console: its panel on the overlay camera and the built-in commands, reading
// input, time and window switches through the runtime.
void StartCommandConsole() {
    orv::CommandConsole::RuntimeServices& services = orv::CommandConsole::runtime;
    services.keyDownRaw = &Input::GetKeyDownRaw;
    services.key = &Input::GetKey;
    services.mouseButton = &Input::GetMouseButton;
    services.mouseDelta = &Input::GetMouseDelta;
    services.scroll = &Input::GetScroll;
    services.applyTypedTextRaw = &Input::ApplyTypedTextRaw;
    services.setCursorLocked = [](bool locked) {
        if (orv::Window* window = Orv::FindWindow(0)) Input::Source().SetCursorLocked(window->handle, locked);
    };
    services.deltaTime = &Orv::GetDeltaTime;
    services.timeScale = &Orv::timeScale;
    services.frameInterval = &Orv::frameInterval;
    services.setVSync = &Orv::SetVSync;
    services.setFullscreen = &Orv::SetFullscreen;
    services.setFaceCullOverride = &Orv::SetFaceCullOverride;
    services.quit = &EngineMain::ConsoleQuit;
    orv::CommandConsole::Init();
}

// The facade reads the arrow keys and the frame time through the runtime and publishes the test
// body's velocity as a debug watch.
void StartPhysics() {
    orv::Physics::hooks = {&Input::GetKey, &Orv::GetDeltaTime, &orv::Debug::WatchVector};
    orv::Physics::Init();
}

// A work item that failed while the pool stopped is raised here, once no worker runs: the run
// still ends on the crash path instead of reporting a clean end.
void StopTasks() {
    orv::Task::Shutdown();
    orv::CrashLog::RaisePendingFatal();
}

void DestroyWindows() {
    while (!Graphics::windows.empty()) Graphics::DestroyWindow(Graphics::windows.front());
}

void EndWindowSystem() {
    if (Orv::engineCursor) glfwDestroyCursor(Orv::engineCursor);
    Orv::engineCursor = nullptr;
    glfwMakeContextCurrent(nullptr);
    glfwPollEvents();
    glfwTerminate();
}

}  // namespace

const char* StepName(Step step) {
    const auto index = static_cast<size_t>(step);
    return index < std::size(kStepNames) ? kStepNames[index] : "unknown";
}

void SetStepObserverForTests(StepObserver observer) { stepObserver = observer; }

void RunStep(Step step, int argument) {
    if (stepObserver) stepObserver(step);
    switch (step) {
        case Step::ResourcesInit: orv::Resources::Init(StartInfo().resourceOverride); return;
        case Step::SystemInit: orv::System::Init(); return;
        case Step::GraphicsDefaults: Graphics::SetDefaults(); return;
        case Step::CreateMainWindow: OpenMainWindow(); return;
        case Step::ConstructPendingUniformBuffers: Graphics::ConstructPendingUniformBuffers(); return;
        case Step::LoadShaders: Graphics::LoadShaders(); return;
        case Step::CreateFrameCommands: CreateFrameCommands(); return;
        case Step::AddEnginePipelines: AddEnginePipelines(); return;
        case Step::ReserveDescriptorWrites: vk::ReserveDescriptorWrites(kReservedDescriptorWrites); return;
        case Step::CreateGlobalsBuffer: Graphics::CreateGlobalsBuffer(); return;
        case Step::CanvasInit: orv::Canvas::Init(); return;
        case Step::TaskInit: orv::Task::Init(); return;
        case Step::FactoryHubInit: orv::FactoryHub::Init(); return;
        case Step::FontRasterizerInit:
            orv::FontRasterizer::Init();
            orv::ui::Button::deltaTime = &Orv::GetDeltaTime;  // the buttons' hover easing
            return;
        case Step::TextureInit: orv::Texture::Init(); return;
        case Step::MeshInit: orv::Mesh::Init(); return;
        case Step::MaterialInit: orv::Material::Init(); return;
        case Step::DebugInit: StartDebugTools(); return;
        case Step::CommandConsoleInit: StartCommandConsole(); return;
        case Step::CommandConsoleUpdate: orv::CommandConsole::Update(); return;
        case Step::PhysicsInit: StartPhysics(); return;
        case Step::InputUpdate: Input::Update(argument, Orv::deltaTime); return;
        case Step::ComponentUpdates: orv::Component::UpdateAll(); return;
        // Does nothing without the facade (start information without physics).
        case Step::PhysicsUpdate: orv::Physics::Update(); return;
        case Step::DebugClearDraw: orv::Debug::ClearDraw(); return;
        case Step::DebugDraw:
            orv::Debug::SubmitDraw();
            orv::Debug::Update();
            return;
        case Step::SceneUpdates: UpdateScenes(); return;
        case Step::PostFrameUpload: PostFrameUpload(); return;
        case Step::VkRenderInit: VkRender::Init(); return;
        case Step::PrepareFrame: VkRender::PrepareFrame(Orv::cameras, Orv::shaderTime); return;
        case Step::RenderFrame: VkRender::RenderFrame(); return;
        case Step::Present: VkRender::Present(); return;
        case Step::VkRenderShutdown: VkRender::Shutdown(); return;
        case Step::ClearTypedText: Input::ClearTypedText(); return;
        case Step::ResetScroll: Input::ResetScroll(); return;
        case Step::WaitDeviceIdle:
            if (vk::device) vkDeviceWaitIdle(vk::device);
            return;
        case Step::RunSplash: RunSplash(static_cast<uint8_t>(argument)); return;
        case Step::BlittingInit: InitBlitting(); return;
        case Step::BlittingFrameUpdate: Blitting::FrameUpdate(); return;
        case Step::BlittingShutdown: Blitting::Shutdown(); return;
        case Step::DestroyScenes: DestroyScenes(); return;
        case Step::DestroyCameras: DestroyCameras(); return;
        case Step::DestroyWindows: DestroyWindows(); return;
        // Queues the release of the built-in meshes' buffers; the deferred flush below runs it.
        case Step::MeshShutdown: orv::Mesh::Shutdown(); return;
        case Step::TextureShutdown: orv::Texture::Shutdown(); return;
        case Step::MaterialShutdown: orv::Material::Shutdown(); return;
        case Step::ClearBufferPools: Graphics::ClearBufferPools(); return;
        case Step::ClearPipelines: Graphics::ClearPipelines(); return;
        case Step::DestroyShaderModules: Graphics::DestroyShaderModules(); return;
        case Step::FreeGlobalsBuffer:
            Graphics::FreeGlobalsBuffer();
            // Static uniform blocks outlive the device: their buffers go with the engine's own.
            Graphics::FreeLiveUniformBuffers();
            return;
        case Step::PhysicsShutdown: orv::Physics::Shutdown(); return;
        case Step::CommandConsoleShutdown: orv::CommandConsole::Shutdown(); return;
        case Step::DebugShutdown: orv::Debug::Shutdown(); return;
        case Step::FlushDeferredGpuWork: FlushDeferredGpuWork(); return;
        case Step::DestroyDescriptorPools: vk::DestroyDescriptorPools(); return;
        // Also destroys the main render pass and the frame command objects.
        case Step::ShutdownDevice: vk::ShutdownDevice(); return;
        case Step::TaskShutdown: StopTasks(); return;
        case Step::FactoryHubShutdown: orv::FactoryHub::Shutdown(); return;
        case Step::ResourcesShutdown: orv::Resources::Shutdown(); return;
        case Step::EndWindowSystem: EndWindowSystem(); return;

        case Step::Count: return;  // the number of steps, not a step
    }
}

}  // namespace EngineMain
