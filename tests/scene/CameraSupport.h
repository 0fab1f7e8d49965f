// Shared fixture of the camera, frustum, canvas and ray tests: a fresh active scene, the CPU
// transform pool, and a fake main window the cameras and canvases can follow.
#pragma once
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "core/Config.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/FactoryHub.h"
#include "scene/Scene.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {

class CameraSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        CpuTransformPool::Install();
        orv::FactoryHub::Init();
        Config::ResetForTests();
        scene = new orv::Scene("camera test");
        Orv::SetActiveScene(scene);
        orv::Canvas::SetUiScale(1.0f);
        window.framebufferSize = orv::Vector2Int(1280, 720);
        window.pixelSize = orv::Vector2(1280, 720);
        Graphics::mainWindow = &window;
    }
    void TearDown() override {
        Orv::boundCanvas = nullptr;
        Orv::mainCamera = nullptr;
        delete scene;
        orv::FactoryHub::Shutdown();
        Graphics::mainWindow = nullptr;
    }

    orv::Scene* scene = nullptr;
    orv::Window window;
};

inline glm::mat4 ToGlm(const orv::Matrix4x4& m) {
    glm::mat4 g;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) g[c][r] = m[c * 4 + r];
    return g;
}

inline void ExpectMatrixNear(const orv::Matrix4x4& actual, const glm::mat4& expected, float tolerance) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c * 4 + r], expected[c][r], tolerance) << "element " << c * 4 + r;
}

}  // namespace scenetest
