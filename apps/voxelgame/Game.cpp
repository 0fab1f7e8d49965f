// The voxel game's callbacks: set-up, the per-frame order, and the exit.
#include "apps/voxelgame/Game.h"

#include <algorithm>
#include <cmath>

#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/Chunk.h"
#include "apps/voxelgame/ChunkSlot.h"
#include "apps/voxelgame/GameCommands.h"
#include "apps/voxelgame/WindowTitle.h"
#include "apps/voxelgame/World.h"
#include "core/EngineState.h"
#include "core/FrameClock.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "core/Tags.h"
#include "core/Task.h"
#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "devtools/Watch.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/memory/GpuMemory.h"
#include "physics/Physics.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"
#include "runtime/FramePacing.h"
#include "runtime/Input.h"
#include "runtime/KeyTable.h"

namespace dravmoor {

// Built by RegisterBlockPipeline from the first two texture loads; OnExit destroys it before
// emptying the handle.
orv::sptr<orv::Material*> blockMaterial;
orv::sptr<Player*> player;
orv::sptr<WorldGen*> worldGen;
// Filled by Preload in start order and read by index in BeforeFirstFrame (0 and 1 for the blocks,
// 2 for the demo texture), then cleared by CreateDemoScene, so nothing may read it by index after
// that call.
std::vector<orv::AsyncLoadHandle> textureLoads;
std::vector<orv::AsyncLoadHandle> modelLoads;
orv::sptr<orv::Material*> demoMaterial;
orv::sptr<orv::Mesh*> demoMesh;
orv::sptr<orv::InstanceRenderer*> demoInstances;
orv::sptr<orv::Object3D*> spinningObject;
orv::sptr<orv::Object3D*> viewUvObject;
// Index kOrbitingLight is moved on a circle each frame and FrameUpdate rotates back(), so the list
// must be filled before the first FrameUpdate.
std::vector<DemoLight> lights;
bool orthographic = false;
// ToOriginRelative scales it by 32, so one unit here is 32 units of position.
orv::Vector3d worldOrigin;

namespace {

// Bit value of the chunk objects' layer, seen by the player camera and reached by the lights.
constexpr uint64_t kChunkLayer = 8;
// The chunk pool: 200,000,000 bytes in 64 KiB block arrays.
constexpr int32_t kChunkPoolSlots = 200000000 / 65536;
// Filter argument passed with every texture load in Preload.
constexpr uint8_t kLinearFilter = 1;
// Type values passed to Light::Create; CreateDemoLights branches on kDirectionalLight to choose
// between a rotation and a range.
constexpr uint8_t kPointLight = 1, kDirectionalLight = 2;
// Index of the light that orbits the origin.
constexpr size_t kOrbitingLight = 2;

// One row of DemoLightSpecs: where the light is placed, its type, its range (unused for the
// directional one) and its colour.
struct LightSpec {
    orv::Vector3d position;
    uint8_t type;
    float range;
    float r, g, b;
};

// The eleven demo lights: two blue and red at (120, 5, 20), pink ones along +x, and a warm sun.
std::vector<LightSpec> DemoLightSpecs() {
    // The four hand-placed lights come first, so index 2 (kOrbitingLight) is the red light of
    // range 70, whose listed position UpdateDemoLights replaces with its orbit.
    std::vector<LightSpec> specs = {
        {{0, 5, 0}, kPointLight, 30, 1, 0.4f, 1},
        {{120, 5, 20}, kPointLight, 40, 0, 0.5f, 1},
        {{120, 5, 20}, kPointLight, 70, 1, 0.2f, 0.2f},
        {{0, 5, 0}, kPointLight, 30, 1, 0.4f, 1},
    };
    // k = 1..6 places lights at x = 5, 10, ..., 30, bringing the list to ten before the sun.
    for (int k = 1; k <= 6; ++k) specs.push_back({{5.0 * k, 5, 0}, kPointLight, 30, 1, 0.4f, 1});
    // Pushed last because FrameUpdate rotates lights.back(): this entry must stay at the end.
    specs.push_back({{0, 0, 0}, kDirectionalLight, 5, 1, 1, 0.8f});
    return specs;
}

// Appends one DemoLight per spec in order, so indices in lights match those of DemoLightSpecs.
void CreateDemoLights() {
    for (const LightSpec& spec : DemoLightSpecs()) {
        orv::sptr<orv::Light*> light = orv::Light::Create(spec.type, 5.0f, 1.0f);
        lights.push_back({light, spec.position});
        // Adds the chunk layer bit to the layers the light reaches, so the chunk objects are lit
        // by it.
        light->layerMask |= kChunkLayer;
        if (spec.type == kDirectionalLight) {
            // A directional light gets a direction instead of a range; this 45/45 tilt is replaced
            // every frame by FrameUpdate's rotation.
            light->SetRotation(orv::Quaternion::Euler(45.0f, 45.0f, 0.0f));
        } else {
            light->SetRange(spec.range);
        }
        light->SetIntensity(1.0f);
        light->SetColor(spec.r, spec.g, spec.b, 1.0f);
    }
}

// Reads textureLoads[0] and [1], so it must run after Preload and before CreateDemoScene clears
// the list.
void RegisterBlockPipeline() {
    orv::PipelineSettings settings;
    // The pipeline takes Chunk's vertex layout so chunk meshes match what the shader expects.
    settings.vertexLayout = &Chunk::vertexLayout;
    Graphics::AddPipeline("blocks", "blocks", &settings);
    blockMaterial = orv::sptr<orv::Material*>(new orv::Material(Graphics::GetPipeline("blocks")));
    blockMaterial->SetTexture("mainTex", orv::Resources::FetchAsync_Texture(textureLoads[0]), true);
    blockMaterial->SetTexture("roughnessMap", orv::Resources::FetchAsync_Texture(textureLoads[1]), true);
    blockMaterial->SetPushConstantFloat("roughness", 0.5f).SetPushConstantFloat("metallic", 0.2f);
}

// The demo model's first mesh; empty (with the error) when the load gave none.
orv::sptr<orv::Mesh*> TakeDemoMesh() {
    // The meshes are taken from the finished load; only the first one is used.
    std::vector<orv::sptr<orv::Mesh*>> meshes = orv::Resources::FetchAsync_Model(modelLoads[0]);
    if (meshes.empty() || meshes[0].IsNull()) {
        LogError("The demo model 'blep.fbx' holds no mesh: the demo objects are left without one.");
        return {};
    }
    return meshes[0];
}

// Both demo objects share demoMesh, which is empty when the model gave no mesh.
orv::sptr<orv::Object3D*> CreateDemoObject(const orv::sptr<orv::Material*>& material) {
    orv::sptr<orv::Object3D*> object = orv::Object3D::Create(0.0f, 0.0f, -5.0f, "unnamed object");
    orv::Tags::Add(object->tags, "uwu");
    orv::sptr<orv::Renderer3D*> renderer = object->AddComponent<orv::Renderer3D>();
    renderer->SetMaterial(material);
    renderer->SetMesh(demoMesh);
    return object;
}

// Must follow the fetch of textureLoads[2] and precede CreateViewUvObject, which reuses demoMesh;
// it also needs the player, whose camera gets a blit entry.
void CreateDemoScene(const orv::sptr<orv::Texture*>& blepTexture) {
    demoMaterial = orv::sptr<orv::Material*>(new orv::Material(Graphics::GetPipeline("lit")));
    demoMaterial->SetTexture("mainTex", blepTexture, true);
    demoMesh = TakeDemoMesh();
    // The handles are done with once fetched; from here on, no code may index the load lists.
    textureLoads.clear();
    modelLoads.clear();
    // An instanced draw needs a mesh: without the model there are no instances to show.
    if (demoMesh) demoInstances = orv::InstanceRenderer::Create(demoMesh, demoMaterial, true);

    spinningObject = CreateDemoObject(demoMaterial);
    spinningObject->GetTransform3D().SetScale(1.0f, 8.0f, 1.0f);
    // The child: only the scene holds it.
    orv::sptr<orv::Object3D*> child = CreateDemoObject(demoMaterial);
    child->GetTransform3D().SetScale(1.0f, 1.0f, 1.0f);
    child->GetTransform3D().SetParent(spinningObject);

    // Appends one default-constructed entry to the player camera's blit chain.
    player->camera->blitChain.Add({});
    CreateDemoLights();
}

// Uses demoMesh and the texture fetched for CreateDemoScene, so it runs after it.
void CreateViewUvObject(const orv::sptr<orv::Texture*>& blepTexture) {
    orv::PipelineSettings settings;
    settings.cullMode = 0;
    settings.depthWrite = 0;
    settings.colorWrite = 0;
    Graphics::AddPipeline("view_uv", "view_uv", &settings);
    orv::sptr<orv::Material*> material(new orv::Material(Graphics::GetPipeline("view_uv")));
    material->SetTexture("mainTex", blepTexture, true);
    viewUvObject = orv::Object3D::Create(15.0f, 5.0f, 15.0f, "unnamed object");
    viewUvObject->GetTransform3D().SetScale(20.0f, 20.0f, 20.0f);
    orv::sptr<orv::Renderer3D*> renderer = viewUvObject->AddComponent<orv::Renderer3D>();
    renderer->SetMesh(demoMesh);
    renderer->SetMaterial(material);
}

// Left and right arrows move the "view_uv" material's "factor" by 0.3 per second within 0..1.
void UpdateViewUvFactor(float dt) {
    const bool left = Input::GetKey(Input::LeftArrow, 0), right = Input::GetKey(Input::RightArrow, 0);
    if (!left && !right) return;
    // The material is looked up only while an arrow is held; FirstOf gives the object's first
    // Renderer3D, the one CreateViewUvObject added.
    orv::sptr<orv::Material*> material = orv::Renderer3D::FirstOf(*viewUvObject)->GetMaterial();
    const auto change = [&](float amount) {
        // Example: factor 0.95, right arrow held with dt 0.5: 0.95 + 0.15 = 1.1, clamped to 1.
        const float factor = std::clamp(material->GetPushConstantFloat("factor") + amount, 0.0f, 1.0f);
        material->SetPushConstantFloat("factor", factor);
        orv::Debug::Watch(factor, "factor");
    };
    // With both arrows held the two steps cancel unless clamping cuts one: from 0, the left step
    // stays clamped at 0 and the right step then raises it by 0.3 x dt.
    if (left) change(-0.3f * dt);
    if (right) change(0.3f * dt);
}

void WatchMemory() {
    const auto bytes = [](uint64_t n) { return orv::StringUtil::FormatBytes(n, 10000, 10000000, 10000000000ull); };
    orv::Debug::Watch(bytes(vk::GetVramAllocated()), "vram allocated");
    orv::Debug::Watch(bytes(vk::GetVramInUse()), "vram in use");
    orv::Debug::Watch(bytes(vk::GetVramSize()), "vram size");
}

void WatchRenderStats() {
    const orv::RenderStats& stats = Graphics::GetRenderStats();
    // The counters are narrowed to uint32_t for the watch.
    orv::Debug::Watch(uint32_t(stats.drawCalls), "draw calls");
    orv::Debug::Watch(uint32_t(stats.vertices), "vertices");
    orv::Debug::Watch(stats.renderTimeMs, "Render Time (ms)");
    orv::Debug::Watch(int32_t(orv::Debug::GetFPS()), "FPS");
}

// Every frame each light's position is recomputed from its stored world position through
// ToOriginRelative, so a change of worldOrigin moves them all together.
void UpdateDemoLights(float t, float dt) {
    for (size_t i = 0; i < lights.size(); ++i) {
        orv::Light& light = *lights[i].light;
        // Radius 70 at height 15 around the origin: t = 0 gives (0, 15, 70), t = pi/2 gives (70,
        // 15, 0).
        const orv::Vector3d position = i == kOrbitingLight
                                           ? orv::Vector3d(70.0 * std::sin(t), 15.0, 70.0 * std::cos(t))
                                           : lights[i].position;
        light.SetPosition(ToOriginRelative(position));
        // The keys act on every light, each changing its intensity by 10 per second while held.
        if (Input::GetKey(Input::UpArrow, 0)) light.SetIntensity(light.GetIntensity() + 10.0f * dt);
        if (Input::GetKey(Input::DownArrow, 0)) light.SetIntensity(light.GetIntensity() - 10.0f * dt);
    }
}

}  // namespace

// Example: worldOrigin (1, 0, 0) and position (40, 5, 0) give (8, 5, 0); subtracting in double
// before the cast keeps the precision of far positions.
orv::Vector3 ToOriginRelative(const orv::Vector3d& position) {
    return orv::Vector3(float(position.x - 32.0 * worldOrigin.x), float(position.y - 32.0 * worldOrigin.y),
                        float(position.z - 32.0 * worldOrigin.z));
}

// Called each frame after player->Update, so the object, and the camera parented to it, follow the
// new position.
void SyncPlayerObject() {
    const orv::Vector3d& p = player->position;
    player->object->GetTransform3D().SetPosition(float(p.x), float(p.y), float(p.z));
}

// Runs before the splash; the loads proceed in the background and BeforeFirstFrame fetches them by
// index.
void Preload() {
    InitMeshTaskBudget();
    for (const char* name : {"blocks.png", "roughnessMap.png", "blep.png"})
        textureLoads.push_back(orv::Resources::AsyncLoad_Texture(name, kLinearFilter, nullptr));
    modelLoads.push_back(orv::Resources::AsyncLoad_Model("blep.fbx"));
}

// The block table and the chunk mesh parts come before any chunk work, blockMaterial is set before
// InitSlotGrid, and the player exists before CreateDemoScene, which adds to its camera.
void BeforeFirstFrame() {
    WindowTitle::SetTitle();
    BuildBlockTable();
    Chunk::BuildMeshParts(kChunkPoolSlots);
    worldGen = orv::sptr<WorldGen*>(new WorldGen());
    // Capacity only, reserved up front so filling them during generation does not reallocate.
    regions.reserve(50);
    meshQueue.reserve(5184);
    RegisterBlockPipeline();
    InitSlotGrid();
    RegisterCommands();
    Input::LockCursor(0);

    player = orv::sptr<Player*>(new Player());
    player->position = orv::Vector3d(1.0, 1.5, 1.0);
    // The player's camera becomes the engine's main camera.
    Orv::mainCamera = player->camera;
    orv::Debug::Track(&player->position, "player position");

    // Fetched here because CreateDemoScene clears textureLoads.
    const orv::sptr<orv::Texture*> blepTexture = orv::Resources::FetchAsync_Texture(textureLoads[2]);
    CreateDemoScene(blepTexture);
    // Physics is turned off when present; ProgramStartInfo also asks for none.
    if (orv::Physics::PhysicsPresent()) orv::Physics::SetEnabled(false);
    player->camera->SetOrthographicSize(20.0f, 35.555557f, 9000.0f);
    CreateViewUvObject(blepTexture);
}

void UpdateDemoInstances() {
    if (Input::GetKey(Input::B, 0) && demoInstances) {
        const uint32_t n = demoInstances->GetInstanceCount();
        demoInstances->AddInstance(float(n), 0.0f, 0.0f);
        // (n + 1) % 2 == 1 means the new count is odd: the first instance (n = 0) is mirrored, the
        // second (n = 1) is not.
        if ((n + 1) % 2 == 1) (*demoInstances)[n].SetScaleX(-1.0f);
    }
    if (Input::GetKey(Input::C, 0) && demoInstances) {
        const uint32_t count = demoInstances->GetInstanceCount();
        // Examples: count 2 gives RemoveInstance(1); count 5 gives RemoveInstances(1, 4); count 0
        // does nothing.
        if (count >= 1 && count <= 3)
            demoInstances->RemoveInstance(count - 1);
        else if (count > 3)
            demoInstances->RemoveInstances(count - 4, count - 1);
    }
}

// The pack is opened anew on each press and released when the function returns.
void PrintModelPackEntry() {
    std::unique_ptr<orv::GrovPack> pack = orv::GrovPack::Open(Orv::resourcePackName);
    if (!pack) {
        LogError("Could not open the resource pack '" + Orv::resourcePackName + "' to list it.");
        return;
    }
    // Lists from the root with the second argument true; only the "blep.fbx" entry is printed, its
    // path, offset and size at three log levels.
    for (const orv::GrovPack::Entry& entry : pack->List("/", true)) {
        if (entry.path != "blep.fbx") continue;
        LogSuccess(entry.path);
        Log(std::to_string(entry.offset));
        LogWarning(std::to_string(entry.size));
    }
}

// Debug draws are cleared first so the line drawn below is this frame's only one; the player moves
// before SyncPlayerObject and the lights are placed, and generation results are collected before
// meshing is scheduled.
void FrameUpdate() {
    const auto dt = float(Orv::GetDeltaTime());
    const auto t = float(Orv::GetApplicationTime());
    orv::Camera& camera = *player->camera;
    orv::Debug::ClearDraw();
    if (Input::GetKeyDown(Input::E, 0)) PrintModelPackEntry();
    if (Input::GetKeyDown(Input::O, 0)) {
        orthographic = !orthographic;
        camera.SetOrthographic(orthographic);
    }
    UpdateViewUvFactor(dt);
    orv::Debug::Watch(camera.GetRotation().ToEuler(), "cam rot");
    WatchMemory();
    if (Input::GetKeyDown(Input::I, 0)) player->speed += 5.0f;
    if (Input::GetKeyDown(Input::J, 0)) player->speed -= 5.0f;
    UpdateDemoInstances();
    // The sun's yaw grows 30 degrees per second of application time: t = 3 gives 90 degrees.
    lights.back().light->SetRotation(orv::Quaternion::Euler(45.0f, 30.0f * t, 0.0f));
    const orv::Vector3 from(25.0f, 20.0f, 0.0f);
    orv::Debug::DrawLine(from, from + spinningObject->GetTransform3D().GetForward() * 5.0f);
    // XOR flips only the chunk bit, so each press hides or shows the chunks for this camera.
    if (Input::GetKeyDown(Input::H, 0)) camera.SetLayerMask(camera.GetLayerMask() ^ kChunkLayer);
    player->Update();
    SyncPlayerObject();
    UpdateDemoLights(t, dt);
    spinningObject->GetTransform3D().SetPosition(ToOriginRelative(orv::Vector3d(25.0, 20.0, 0.0)));
    spinningObject->GetTransform3D().SetRotation(orv::Quaternion::Euler(0.0f, 30.0f * t, 30.0f * t));
    CollectWorldGen();
    ScheduleMeshing();
    WatchRenderStats();
}

// Slots are reset and regions freed only after the tasks have finished; the block material and the
// lights are destroyed explicitly, the other handles only emptied.
void OnExit() {
    // Generation runs across frames and is only polled: wait for every task still running, so
    // no worker writes into a chunk freed below.
    for (const WorldGenTask& task : worldGenTasks) orv::Task::GetResult(task.id);
    worldGenTasks.clear();
    meshQueue.clear();
    for (ChunkSlot* slot : slotList) slot->Reset();
    slotList.clear();
    FreeRegions();
    // Destroy runs only on a non-empty handle; the handle is emptied either way.
    if (blockMaterial) blockMaterial.Destroy();
    blockMaterial = nullptr;
    player = nullptr;
    worldGen = nullptr;
    demoMaterial = nullptr;
    demoMesh = nullptr;
    demoInstances = nullptr;
    spinningObject = nullptr;
    viewUvObject = nullptr;
    // Each light is destroyed before the list drops its entry.
    for (DemoLight& light : lights)
        if (light.light) light.light.Destroy();
    lights.clear();
}

}  // namespace dravmoor
