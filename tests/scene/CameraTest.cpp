// Cameras: the view and projection rules against GLM, the orthographic depth range, screen
// points, sizes and render scale, target following, a destroyed window's cameras, clear colours
// and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "core/Vector4.h"
#include "scene/Object3D.h"
#include "tests/scene/CameraSupport.h"

namespace {

using orv::Camera;
using orv::Quaternion;
using orv::Vector2Int;
using orv::Vector3;
using scenetest::ExpectMatrixNear;

class CameraTest : public scenetest::CameraSceneTest {};

// Builds the expected right-handed view matrix from the camera's world position, forward and up
// vectors, looking one unit along forward.
glm::mat4 GlmView(const Camera& camera) {
    const Vector3 p = camera.GetPosition();
    const Vector3 f = camera.GetRotation().GetForward(), u = camera.GetRotation().GetUp();
    return glm::lookAtRH(glm::vec3(p.x, p.y, p.z), glm::vec3(p.x + f.x, p.y + f.y, p.z + f.z), glm::vec3(u.x, u.y, u.z));
}

TEST_F(CameraTest, PerspectiveViewProjectionMatchesGlm) {
    auto camera = Camera::Create(1280, 720, 0);
    // The stored fov is horizontal: 80 degrees across 16:9 is about 50.5 degrees vertically.
    const float vertical = 2.0f * std::atan(std::tan(40.0f * orv::kDegreesToRadians) / (16.0f / 9.0f));
    EXPECT_NEAR(vertical * orv::kRadiansToDegrees, 50.5f, 0.05f);
    struct Placement {
        Vector3 position;
        Vector3 euler;
    };
    for (const Placement& p : {Placement{{0, 0, 0}, {0, 0, 0}}, Placement{{3, -2, 7}, {20, 45, 0}},
                               Placement{{-10, 4, 1}, {-30, 170, 15}}}) {
        camera->SetPosition(p.position);
        camera->SetRotation(Quaternion::Euler(p.euler));
        // Update rebuilds the scene block from the new placement before the matrices are read.
        camera->Update();
        // GLM's right-handed perspective with a -1..1 depth range, near 0.1 and far 1000, times
        // the look-at view; 2e-4 allows for float rounding.
        const glm::mat4 expected = glm::perspectiveRH_NO(vertical, 1280.0f / 720.0f, 0.1f, 1000.0f) * GlmView(*camera);
        ExpectMatrixNear(camera->sceneBlock.viewProjection, expected, 2e-4f);
        // The world matrix goes into the scene block unchanged, so it must match exactly.
        ExpectMatrixNear(camera->sceneBlock.world, scenetest::ToGlm(camera->GetTransform().GetWorldMatrix()), 0.0f);
    }
}

TEST_F(CameraTest, OrthographicKeepsTheWholeDepthRangeInsideTheDeviceClipVolume) {
    auto camera = Camera::Create(800, 600, 0);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(10, 5, 100);
    // The stored depth is 100 less the 0.1 near distance, while the projection below still spans
    // depth 0 to 100.
    EXPECT_EQ(camera->GetOrthographicSize(), Vector3(10, 5, 100 - 0.1f));
    camera->SetPosition(Vector3(1, 2, 3));
    camera->SetRotation(Quaternion::Euler(0, 30, 0));
    camera->Update();
    // Half-extents: a width of 10 gives -5..5 and a height of 5 gives -2.5..2.5, with clip depth
    // 0..1.
    ExpectMatrixNear(camera->sceneBlock.viewProjection,
                     glm::orthoRH_ZO(-5.0f, 5.0f, -2.5f, 2.5f, 0.0f, 100.0f) * GlmView(*camera), 1e-5f);
    // Clip depth of points from the camera out to the far plane: inside 0..1 all the way (with
    // 2 / far the half beyond far / 2 was clipped away).
    const Vector3 forward = camera->GetRotation().GetForward();
    for (const float distance : {1.0f, 50.0f, 75.0f, 99.0f, 100.0f}) {
        const orv::Vector4 ndc = camera->WorldToScreenPoint(camera->GetPosition() + forward * distance);
        // Depth grows linearly with distance, so a point 50 units out lands at 0.5.
        EXPECT_NEAR(ndc.z, distance / 100.0f, 1e-5f) << distance;
        EXPECT_GE(ndc.z, 0.0f);
        EXPECT_LE(ndc.z, 1.0f);
    }
}

TEST_F(CameraTest, WorldToScreenPointDividesByClipWAndGuardsZero) {
    auto camera = Camera::Create(1280, 720, 0);
    camera->SetPosition(Vector3(0, 0, 5));
    const orv::Vector4 centre = camera->WorldToScreenPoint(Vector3(0, 0, 0));
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
    // The camera at z=5 faces -z, so the origin lies 5 units straight ahead: it is centred with w
    // of 5.
    EXPECT_NEAR(centre.w, 5.0f, 1e-5f);
    // The expected clip position comes from the camera's own projection and view matrices.
    const glm::vec4 clip = scenetest::ToGlm(camera->projection * camera->view) * glm::vec4(2, 1, -3, 1);
    const orv::Vector4 p = camera->WorldToScreenPoint(Vector3(2, 1, -3));
    EXPECT_NEAR(p.x, clip.x / clip.w, 1e-5f);
    EXPECT_NEAR(p.y, clip.y / clip.w, 1e-5f);
    // A point in the camera's plane has clip w exactly 0: divided by 0.00001 instead.
    const orv::Vector4 inPlane = camera->WorldToScreenPoint(Vector3(1, 0, 5));
    EXPECT_FLOAT_EQ(inPlane.w, 0.00001f);
    EXPECT_TRUE(std::isfinite(inPlane.x));
}

TEST_F(CameraTest, RenderScaleTruncatesThePixelSize) {
    auto camera = Camera::Create(100, 100, 0);
    camera->Resize(1920, 1080);
    camera->SetRenderScale(0.5f);
    // The pixel size is the target size times the render scale, truncated: 1920 x 0.5 = 960.
    EXPECT_EQ(camera->GetPixelSize(), Vector2Int(960, 540));
    // The target size stays at the resized value; only the pixel size is scaled.
    EXPECT_EQ(camera->GetTargetSize(), Vector2Int(1920, 1080));
    camera->Resize(1001, 1001);
    camera->SetRenderScale(0.3f);
    // 1001 x 0.3 = 300.3, which truncates to 300.
    EXPECT_EQ(camera->GetPixelSize(), Vector2Int(300, 300));
}

TEST_F(CameraTest, FollowsItsWindowButNotToAZeroSide) {
    auto camera = Camera::Create(100, 100, 0);
    // Window id 0 is the fixture's main window. The camera joins its camera list and takes its
    // framebuffer size on the next Update.
    camera->SetRenderTargetWindow(0);
    EXPECT_EQ(window.cameras, std::vector<Camera*>{camera.Get()});
    camera->Update();
    EXPECT_EQ(camera->GetPixelSize(), Vector2Int(1280, 720));
    // Minimised: the framebuffer has a zero side; the camera keeps its size and finite matrices.
    window.framebufferSize = Vector2Int(0, 720);
    window.pixelSize = orv::Vector2(0, 720);
    window.rebuildDelay = 0.1f;
    camera->Update();
    EXPECT_EQ(camera->GetPixelSize(), Vector2Int(1280, 720));
    for (const float e : camera->sceneBlock.viewProjection.m) EXPECT_TRUE(std::isfinite(e));
    for (const float e : camera->canvasBlock.viewProjection.m) EXPECT_TRUE(std::isfinite(e));
    EXPECT_TRUE(std::isfinite(camera->GetCanvas()->aspect));
    window.framebufferSize = Vector2Int(640, 480);
    // With both sides non-zero again, the next Update adopts 640x480.
    camera->Update();
    EXPECT_EQ(camera->GetPixelSize(), Vector2Int(640, 480));
    // At UI scale 1 the canvas size is pixels divided by 540, the value that makes a 1080-pixel
    // side 2 units.
    EXPECT_NEAR(camera->GetCanvas()->size.x, 640.0f / 540.0f, 1e-5f) << "the canvas follows the window";
    EXPECT_NEAR(camera->GetCanvas()->size.y, 480.0f / 540.0f, 1e-5f);
    // ClearRenderTarget takes the camera out of the window's list and leaves it with no target.
    camera->ClearRenderTarget();
    EXPECT_TRUE(window.cameras.empty());
    EXPECT_EQ(camera->targetKind, Camera::Target_None);
}

TEST_F(CameraTest, UnknownWindowLeavesNoTargetAndTargetGettersAreFatal) {
    auto camera = Camera::Create(100, 100, 0);
    camera->SetRenderTargetWindow(0);
    // An unknown id logs one error and also drops the earlier window target instead of keeping it.
    camera->SetRenderTargetWindow(42);
    EXPECT_EQ(scenetest::CountErrors("Camera::SetRenderTargetWindow: no window with id 42; the camera has no target."), 1u);
    EXPECT_EQ(camera->targetKind, Camera::Target_None);
    EXPECT_EQ(camera->target, nullptr);
    EXPECT_TRUE(window.cameras.empty());
    EXPECT_THROW(camera->GetRenderWindow(), std::runtime_error);
    camera->SetRenderTargetWindow(0);
    EXPECT_EQ(camera->GetRenderWindow(), &window);
    // Asking for a texture while the target is a window throws, and Render throws in this fixture
    // too.
    EXPECT_THROW(camera->GetRenderTexture(), std::runtime_error);
    EXPECT_THROW(camera->Render(), std::runtime_error);
}

TEST_F(CameraTest, DestroyingAWindowLeavesEachOfItsCamerasWithoutATarget) {
    // A second window record without a system window or a device: its destruction frees only the record.
    auto* other = new orv::Window();
    // Id 3 is what SetRenderTargetWindow looks up below. The record is pushed into the list by
    // hand, so the window count is raised to match.
    other->id = 3;
    Graphics::windows.push_back(other);
    ++Graphics::windowCount;
    auto onMain = Camera::Create(100, 100, 0);
    onMain->SetRenderTargetWindow(0);
    std::vector<orv::sptr<Camera*>> onOther;
    for (int i = 0; i < 3; ++i) {
        onOther.push_back(Camera::Create(100, 100, 0));
        onOther.back()->SetRenderTargetWindow(3);
    }
    ASSERT_EQ(other->cameras.size(), 3u);
    Graphics::DestroyWindow(other);
    // The fixture's main window is not in Graphics::windows, so removing the one pushed record
    // leaves the list empty.
    EXPECT_TRUE(Graphics::windows.empty());
    for (size_t i = 0; i < onOther.size(); ++i) {
        EXPECT_EQ(onOther[i]->targetKind, Camera::Target_None) << "camera " << i;
        EXPECT_EQ(onOther[i]->target, nullptr) << "camera " << i;
    }
    EXPECT_EQ(onMain->target, &window) << "a camera of another window keeps its target";
    EXPECT_EQ(window.cameras, std::vector<Camera*>{onMain.Get()});
    // Deleting them afterwards touches no window list (the freed one least of all).
    for (orv::sptr<Camera*>& camera : onOther) camera.Destroy();
    EXPECT_EQ(window.cameras, std::vector<Camera*>{onMain.Get()});
}

TEST_F(CameraTest, ClearColourGoesLinearIntoBothBlocks) {
    auto camera = Camera::Create(100, 100, 0);
    camera->Update();
    // SetClearColor converts the colour to linear, writes it into both blocks and marks both
    // blocks dirty.
    camera->SetClearColor(0.5f, 0.25f, 1.0f, 0.5f);
    const orv::Color linear = orv::Color(0.5f, 0.25f, 1.0f, 0.5f).ToLinear();
    EXPECT_EQ(camera->sceneBlock.clearColor, linear);
    EXPECT_EQ(camera->canvasBlock.clearColor, linear);
    EXPECT_TRUE(camera->sceneBlockDirty && camera->canvasBlockDirty);
    // The render-pass clear value keeps its default of opaque black.
    EXPECT_EQ(camera->clearColor, orv::Color(0, 0, 0, 1)) << "the pass clear value is a separate field";
    EXPECT_NEAR(camera->GetClearColor().g, 0.25f, 1e-5f);
    camera->clearColor = orv::Color(1, 0, 0, 1);
    // GetClearColor returns the colour given to SetClearColor, not the clearColor field, so
    // writing the field does not change it.
    EXPECT_NEAR(camera->GetClearColor().r, 0.5f, 1e-5f);
}

TEST_F(CameraTest, ViewIsRebuiltOnlyWhenThePlacementChanges) {
    auto camera = Camera::Create(100, 100, 0);
    camera->Update();
    // The first Update already cleared the flag, and an Update with an unchanged placement leaves
    // it clear.
    EXPECT_FALSE(camera->sceneBlockDirty);
    camera->Update();
    EXPECT_FALSE(camera->sceneBlockDirty);
    auto parent = orv::Object3D::Create("rig");
    camera->SetParent(parent);
    camera->SetLocalPosition(0, 1.8f, 0);
    parent->SetPosition(Vector3(10, 0, 0));  // moves the camera through its parent
    camera->UpdateView(false);
    // viewPosition holds the world position, which includes the parent's move.
    EXPECT_EQ(camera->viewPosition, Vector3(10, 1.8f, 0));
    // The local position stays relative to the parent, so z is still 0 after the parent moved in
    // x.
    EXPECT_FLOAT_EQ(camera->GetLocalPositionZ(), 0.0f);
    camera->SetLocalPositionZ(-4);
    // The parent has no rotation, so setting local z moves the world z by the same amount.
    EXPECT_EQ(camera->GetPosition(), Vector3(10, 1.8f, -4));
}

TEST_F(CameraTest, DestructionLeavesEveryListAndEmptiesTheMainCamera) {
    auto first = Camera::Create(100, 100, 0);
    auto second = Camera::Create(100, 100, 0);
    Orv::mainCamera = first;
    EXPECT_EQ(first->GetScene(), scene);
    EXPECT_EQ(first->GetCanvas()->camera, first);
    auto canvas = first->GetCanvas();
    first.Destroy();
    // Destroying the main camera empties Orv::mainCamera. The remaining camera moves to index 0 of
    // the scene list and stays exactly once in the global list.
    EXPECT_TRUE(Orv::mainCamera.IsNull());
    EXPECT_TRUE(canvas.IsNull()) << "the camera destroys its canvas";
    ASSERT_EQ(scene->cameras.size(), 1u);
    EXPECT_EQ(second->sceneListIndex, 0);
    EXPECT_EQ(std::count(Orv::cameras.begin(), Orv::cameras.end(), second.Get()), 1);
    // Only the destroyed camera's canvas left the scene list; the second camera's canvas remains.
    EXPECT_EQ(scene->canvases.size(), 1u);
}

}  // namespace
