#pragma once
// The tile game's players and entities without a device: entity and player GPU calls that make
// nothing, a dimension of floor chunks, a fake main window polled through a scripted input
// source, and a camera in a scene of its own.
#include <GLFW/glfw3.h>

#include "apps/tilegame/Entity.h"
#include "apps/tilegame/Game.h"
#include "apps/tilegame/Player.h"
#include "core/Config.h"
#include "core/FrameClock.h"
#include "runtime/FramePacing.h"
#include "runtime/Input.h"
#include "scene/Camera.h"
#include "scene/FactoryHub.h"
#include "tests/runtime/InputFixture.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/tilegame/TileTestSupport.h"

namespace tq::test {

inline void NoObject(RenderableEntity&) {}
inline void NoFloorLook(FallingFloor&, uint16_t) {}
inline void NoFloorLight(FallingFloor&, Chunk*) {}
inline void NoFloorPos(FallingFloor&, orv::Vector2) {}
inline void NoPlayerGpu(Player&) {}
inline void NoHighlights(Player&, bool, bool) {}

/// A current dimension (tq::dimension) whose chunks are filled with floor; entities and
/// players make no GPU objects.
class GameTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        savedEntity = RenderableEntity::calls;
        savedPlayer = Player::calls;
        RenderableEntity::calls = {&NoObject, &NoFloorLook, &NoFloorLight, &NoFloorPos};
        Player::calls = {&NoPlayerGpu, &NoHighlights, &NoPlayerGpu};
        world = new Dimension();
        dimensions.push_back(world);
        dimension = world;
        Orv::SetDeltaTime(1.0 / 60.0);
    }
    void TearDown() override {
        delete player;
        player = nullptr;
        world->DeleteEntities();
        delete world;
        dimensions.clear();
        dimension = nullptr;
        RenderableEntity::calls = savedEntity;
        Player::calls = savedPlayer;
        Orv::ResetFrameClocksForTests();
        TileTest::TearDown();
    }

    /// A floor chunk at chunk coordinates (cx, cy), colliders built.
    Chunk* FloorChunk(int cx, int cy) {
        Chunk* chunk = world->CreateChunk(cx, cy);
        chunk->Fill(kFloor);
        chunk->BuildColliders();
        return chunk;
    }
    /// A wall at world tile (x, y), colliders rebuilt (no vision: call it before the player).
    void Wall(int x, int y) {
        Chunk* chunk = world->ChunkAtTile(x, y);
        const orv::Vector2Int local = chunk->ToLocal(x, y);
        chunk->SetTile(local.x, local.y, kWall);
        chunk->BuildColliders();
    }
    /// A player (tq::player) on (x, y), vision computed.
    Player& MakePlayer(int x, int y, orv::sptr<orv::Camera*> camera = {}) {
        player = new Player(camera);
        player->SetTilePosition(x, y);
        return *player;
    }
    /// The vision value of world tile (x, y) around the player.
    float VisionAt(int x, int y) const {
        const int r = player->visionRadius;
        return player->vision[size_t((x - player->tilePos.x + r) * (2 * r + 1) + (y - player->tilePos.y + r))];
    }

    Dimension* world = nullptr;

private:
    RenderableEntity::Calls savedEntity{};
    Player::Calls savedPlayer{};
};

/// GameTest with a main window polled through a scripted source and a camera (for zoom and
/// picking) in a scene of its own.
class PlayerInputTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Graphics::SetDefaults();
        window = new orv::Window();
        window->id = 0;
        window->handle = reinterpret_cast<GLFWwindow*>(uintptr_t(0x1000));
        window->pixelSize = window->size = window->windowedSize = {640, 480};
        window->framebufferSize = {640, 480};
        Graphics::windows.push_back(window);
        Graphics::mainWindow = window;
        Input::SetSource(&source);
        Orv::frameCount = 0;
        scenetest::CpuTransformPool::Install();
        orv::FactoryHub::Init();
        Config::ResetForTests();
        scene = new orv::Scene("player test");
        Orv::SetActiveScene(scene);
        camera = orv::Camera::Create(640, 480, 0);
    }
    void TearDown() override {
        delete player;
        player = nullptr;
        camera = nullptr;
        Orv::mainCamera = nullptr;
        Orv::boundCanvas = nullptr;
        delete scene;
        orv::FactoryHub::Shutdown();
        Input::SetSource(nullptr);
        for (orv::Window* w : Graphics::windows) delete w;
        Graphics::windows.clear();
        Graphics::mainWindow = nullptr;
        GameTest::TearDown();
    }

    /// One frame: poll, the player's update and input handling; `keys` (GLFW codes) are held
    /// during it.
    void Frame(std::initializer_list<int> keys = {}, double seconds = 1.0 / 60.0) {
        source.heldKeys = keys;
        Input::Update(0, seconds);
        Orv::SetDeltaTime(seconds);
        player->Update(0);
        player->HandleInput();
        Input::ResetScroll();
        ++Orv::frameCount;
    }

    orv::test::ScriptedInputSource source;
    orv::Window* window = nullptr;
    orv::Scene* scene = nullptr;
    orv::sptr<orv::Camera*> camera;
};

}  // namespace tq::test
