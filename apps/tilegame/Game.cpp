/*
 * Drives the tile game through four entry points and holds the game-wide cameras, player, effects
 * and menu. Init must run before Start, which builds the map and floors in tq::dimension. Update
 * runs each frame in a fixed order: the player before the entities, dead removal after their
 * update, mesh tasks started before the shader parameters and collected last. Cleanup deletes the
 * player, every dimension with its remaining entities and the global entity list, then releases
 * the shared chunk resources, menu, effects and cameras.
 */
#include "apps/tilegame/Game.h"

#include <algorithm>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/ChunkMesher.h"
#include "apps/tilegame/Commands.h"
#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Entity.h"
#include "apps/tilegame/MapEditor.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Tile.h"
#include "devtools/CommandConsole.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "render/Material.h"
#include "scene/Blit.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "scene/Transform3D.h"

namespace tq {

orv::Scene* scene = nullptr;
orv::sptr<orv::Camera*> camera;
orv::sptr<orv::Camera*> uiCamera;
Player* player = nullptr;
orv::sptr<orv::Transform*> cameraPivot;
ui::PauseMenu pauseMenu;
PostEffects postEffects;
// Points into the main camera's blit chain; SetupPostEffects sets it and Cleanup clears it.
orv::BlitPass* pauseBlurPass = nullptr;

namespace {

constexpr int kCameraWidth = 1920, kCameraHeight = 1080;
// The player's start tile and the test map's floor block.
constexpr int kStartX = 33, kStartY = 33;
// The range is inclusive: tiles 30 to 39, ten per side, with the start tile inside.
constexpr int kBlockFirst = 30, kBlockLast = 39;
constexpr uint16_t kVoidId = 0, kFloorId = 1, kWallId = 2;

orv::sptr<orv::Material*> MaterialOn(const char* pipeline) {
    return orv::sptr<orv::Material*>(new orv::Material(Graphics::GetPipeline(pipeline)));
}

// Chunk (0, 0): walls with a 10 x 10 floor block; chunk (0, 1): walls.
void BuildTestMap(Dimension& world) {
    // Chunk (0, 0) covers world tiles 0 to 63, so its local SetTile coordinates equal world ones.
    Chunk* first = world.CreateChunk(0, 0);
    first->Fill(kWallId);
    for (int x = kBlockFirst; x <= kBlockLast; ++x)
        for (int y = kBlockFirst; y <= kBlockLast; ++y) first->SetTile(x, y, kFloorId);
    // The chunk is told of its changes directly rather than through the dimension's change marks.
    first->OnTilesChanged();
    // Chunk (0, 1) holds world rows 64 to 127, south of the first.
    Chunk* second = world.CreateChunk(0, 1);
    second->Fill(kWallId);
    second->OnTilesChanged();
}

// 36 falling floors on x, y 30..35, falling after k + l + 1 steps; their tiles become void.
void PlaceFallingFloors(Dimension& world) {
    // A floor falls after k + l + 1 steps: (30, 30) after one step and (35, 35) after eleven. This
    // runs after BuildTestMap, so each floor finds chunk (0, 0) and binds its light buffer.
    for (int k = 0; k <= 5; ++k)
        for (int l = 0; l <= 5; ++l) {
            // The new floor registers itself in tq::dimension, whose list holds it from here on.
            new FallingFloor(kFloorId, kBlockFirst + k, kBlockFirst + l, k + l + 1);
            // The tile under each floor becomes void, so the floor entity is what stands there.
            world.SetTile(kBlockFirst + k, kBlockFirst + l, kVoidId);
        }
}

}  // namespace

void PostEffects::Release() {
    pauseBlur = nullptr;
    depthOfField = nullptr;
    ssaa = nullptr;
    camera = nullptr;
}

Dimension* Init() {
    Graphics::AddPipeline("prop", "prop");
    RegisterCommands();
    // Tiles are loaded only once across repeated Init calls, while chunk resources are initialised
    // on every call.
    if (Tile::tileList.empty()) Tile::Init();
    Chunk::Init();
    scene = new orv::Scene("tq");
    Orv::SetActiveScene(scene);
    dimensions.push_back(new Dimension());
    // The new dimension becomes current by being the last in the list.
    dimension = dimensions.back();
    return dimension;
}

void Start() {
    // Registered before any falling floor, whose material is made on this pipeline.
    Graphics::AddPipeline("tileEntity", "tileEntity");
    camera = orv::Camera::Create(kCameraWidth, kCameraHeight, 0);
    camera->clearMode = 2;
    cameraPivot = orv::sptr<orv::Transform*>(new orv::Transform3D());
    // The camera moves and turns with the pivot.
    camera->GetTransform().SetParent(cameraPivot.Get());
    camera->SetRenderTargetWindow(0);
    uiCamera = orv::Camera::Create(kCameraWidth, kCameraHeight, 0);
    uiCamera->clearMode = 3;
    // The UI camera draws after the main camera.
    uiCamera->renderOrder = 100.0f;
    uiCamera->SetRenderTargetWindow(0);
    // SetupPostEffects builds on effects.camera, so that is set first; render scale 1.25 turns
    // SSAA on.
    postEffects.camera = camera;
    SetupPostEffects(postEffects, 1.25f, true);
    const orv::Color clear(0 / 255.0f, 13 / 255.0f, 26 / 255.0f, 1.0f);
    camera->clearColor = clear;
    camera->SetClearColor(clear);
    Orv::mainCamera = camera;
    player = new Player(camera);
    player->SetTilePosition(kStartX, kStartY);
    BuildTestMap(*dimension);
    pauseMenu.Load();
    mapEditor = orv::sptr<MapEditor*>(new MapEditor());
    PlaceFallingFloors(*dimension);
}

void Update() {
    dimension->Update();
    player->Update(0);
    player->HandleInput();
    dimension->UpdateEntities();
    dimension->RemoveDeadEntities();
    if (mapEditor) mapEditor->Update();
    // Mesh tasks start after the entities and the editor have changed tiles, and they are
    // collected at the end of the frame.
    StartMeshTasks(dimension);
    dimension->SetShaderParams();
    pauseMenu.Update();
    UpdateDepthOfField(postEffects);
    CollectMeshTasks();
    // The UI scale follows window height against 1440: a 1080-pixel window gives 0.75.
    if (Graphics::mainWindow) orv::Canvas::SetUiScale(Graphics::mainWindow->pixelSize.y / 1440.0f);
}

void Cleanup() {
    delete player;
    player = nullptr;
    for (Dimension* world : dimensions) {
        if (!world) continue;
        // Entities that never died are still listed: each is deleted once, here.
        world->DeleteEntities();
        delete world;
    }
    dimensions.clear();
    dimension = nullptr;
    // Clears whatever is still left in the clean-up list once the dimensions are gone.
    Entity::DeleteAll();
    // Runs after every entity and chunk is gone, since floor materials were given the shared atlas
    // and light block.
    Chunk::ReleaseShared();
    orv::CommandConsole::RemoveFrameHook("tq::ShowPlayerVisibility");
    cameraPivot = nullptr;  // the main camera's transform leaves it as it goes
    mapEditor.Destroy();
    // What at-exit destructors would otherwise release after the device is gone.
    pauseMenu.Release();
    pauseBlurPass = nullptr;
    postEffects.Release();
    // The main camera is cleared only when it is still this game's camera.
    if (Orv::mainCamera == camera) Orv::mainCamera = nullptr;
    camera = nullptr;
    uiCamera = nullptr;
}

void SetupPostEffects(PostEffects& effects, float renderScale, bool depthOfField) {
    // The pause blur neither tests nor writes depth.
    orv::PipelineSettings blur;
    blur.depthTest = 0;
    blur.depthWrite = 0;
    orv::BlitChain& chain = effects.camera->blitChain;
    // SSAA is added only above 1: at 1.25 it is added and the camera renders at 1.25 scale.
    if (renderScale > 1.0f) {
        effects.ssaa = MaterialOn(".engine/blit_ssaa");
        chain.Add(effects.ssaa);
        effects.camera->SetRenderScale(renderScale);
    }
    if (depthOfField) {
        effects.depthOfField = MaterialOn(".engine/blit_depth_of_field");
        chain.Add(effects.depthOfField);
    }
    // Effects set up again (another camera) share the pipeline.
    Graphics::AddPipelineOnce("blit_pauseBlur", "blit_pauseBlur", &blur);
    effects.pauseBlur = MaterialOn("blit_pauseBlur");
    chain.Add(effects.pauseBlur);
    // The pause blur always comes last and starts disabled; pauseBlurPass keeps a pointer to it.
    chain.Back().enabled = false;
    pauseBlurPass = &chain.Back();
}

// d 2 gives 7 and d 4 gives 4; from about 6.67 units the strength is 0, and at 0 it is 10.
float DepthOfFieldStrength(float d) { return std::clamp(d * -1.5f + 10.0f, 0.0f, 10.0f); }

void UpdateDepthOfField(PostEffects& effects) {
    // Nothing happens without the material, the player, its object or the camera.
    if (!effects.depthOfField || !player || !player->object || !camera) return;
    const float d = player->object->GetTransform3D().GetPosition().Distance(camera->GetPosition());
    effects.depthOfField->SetPushConstantFloat("focalPoint", d + 0.25f);
    effects.depthOfField->SetPushConstantFloat("strength", DepthOfFieldStrength(d));
}

}  // namespace tq
