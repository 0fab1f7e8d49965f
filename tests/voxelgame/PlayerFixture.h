#pragma once
// The voxel game's player without a device: a scene with the object pool and a CPU transform
// pool, the main window as a record, input from a scripted source, and a fixed delta time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/voxelgame/Game.h"
#include "apps/voxelgame/Player.h"
#include "core/Config.h"
#include "devtools/CommandConsole.h"
#include "runtime/FramePacing.h"
#include "runtime/KeyTable.h"
#include "scene/FactoryHub.h"
#include "scene/Scene.h"
#include "tests/runtime/InputFixture.h"
#include "tests/scene/SceneTestSupport.h"

namespace dravmoor::test {

class PlayerTest : public orv::test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        orv::ResetLogForTests();
        orv::CommandConsole::ResetForTests();
        AddWindow(0, 1280, 720);
        scenetest::CpuTransformPool::Install();
        orv::FactoryHub::Init();
        Config::ResetForTests();
        scene = new orv::Scene("player test");
        Orv::SetActiveScene(scene);
        player = orv::sptr<Player*>(new Player());
        Orv::SetDeltaTime(1.0);
        Frame();  // the cursor's first reading: no movement from here on
    }
    void TearDown() override {
        player = nullptr;
        Orv::mainCamera = nullptr;
        delete scene;
        orv::FactoryHub::Shutdown();
        orv::CommandConsole::ResetForTests();
        InputTest::TearDown();
    }

    /// Holds the GLFW keys of the engine keys given, polls and runs one player update.
    void HoldAndUpdate(std::initializer_list<int> keys) {
        source.heldKeys.clear();
        for (int key : keys) source.heldKeys.insert(Input::GlfwKeyOf(key));
        Frame();
        player->Update();
    }

    /// The player's position as float components.
    orv::Vector3 Position() const {
        return {float(player->position.x), float(player->position.y), float(player->position.z)};
    }

    orv::Scene* scene = nullptr;
};

}  // namespace dravmoor::test
