// Canvases: sizes in UI units, the UI scale ("auto" and fixed), canvas trees and their scene
// lists, objects on canvases, visibility, names and destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "scene/Object2D.h"
#include "tests/scene/CameraSupport.h"

namespace {

using orv::Camera;
using orv::Canvas;
using orv::sptr;
using orv::Vector2;

// Each test starts with a 1920x1080 main camera whose canvas is bound, so new canvases and objects
// land under it unless a test binds another.
class CanvasTest : public scenetest::CameraSceneTest {
protected:
    void SetUp() override {
        CameraSceneTest::SetUp();
        camera = Camera::Create(1920, 1080, 0);
        Orv::mainCamera = camera;
        Orv::BindCanvas(nullptr);  // the main camera's canvas
    }
    sptr<Camera*> camera;
};

void ExpectSize(const Canvas& canvas, const Vector2& size) {
    EXPECT_NEAR(canvas.size.x, size.x, 1e-5f);
    EXPECT_NEAR(canvas.size.y, size.y, 1e-5f);
}

TEST_F(CanvasTest, SizeFollowsTheCameraAndTheUiScale) {
    const Canvas& own = *camera->GetCanvas();
    // At UI scale 1 a 1080-pixel height maps to 2 units, so 1920 pixels map to 1920/540 = 3.5556
    // units.
    ExpectSize(own, Vector2(3.5555556f, 2.0f));
    EXPECT_NEAR(own.aspect, 1.7777778f, 1e-6f);
    auto child = Canvas::Create(1, -1, -1);
    // A child canvas takes its parent's size.
    ExpectSize(*child, own.size);

    auto label = orv::Object2D::Create("label");
    label->GetTransform2D().SetAnchor(orv::Transform2D::Anchor_TopLeft);
    // A top-left anchor puts the object at the left edge, half the canvas width left of the
    // centre.
    EXPECT_NEAR(label->GetPosition().x, -3.5555556f / 2, 1e-5f);

    Canvas::SetUiScale(0.5f);  // twice as many units
    EXPECT_FLOAT_EQ(Canvas::GetUiScale(), 0.5f);
    ExpectSize(own, Vector2(7.1111112f, 4.0f));
    // Child canvases follow the new size as well.
    ExpectSize(*child, Vector2(7.1111112f, 4.0f));
    EXPECT_NEAR(label->GetPosition().x, -7.1111112f / 2, 1e-4f) << "root objects are laid out again";

    // Out-of-range scales are clamped instead of dividing by zero.
    for (const float bad : {0.0f, -3.0f}) {
        Canvas::SetUiScale(bad);
        EXPECT_FLOAT_EQ(Canvas::GetUiScale(), Canvas::kMinUiScale);
        EXPECT_TRUE(std::isfinite(own.size.x));
    }
    Canvas::SetUiScale(5000.0f);
    EXPECT_FLOAT_EQ(Canvas::GetUiScale(), Canvas::kMaxUiScale);
    EXPECT_EQ(camera->GetCanvas()->GetUnitSize(), Vector2(0, 0)) << "target size is set by Resize";
    camera->Resize(1080, 540);
    // 1080 by 540 pixels give 2 by 1 units: each side is divided by 540, unaffected by the clamped
    // UI scale set above.
    EXPECT_EQ(camera->GetCanvas()->GetUnitSize(), Vector2(2, 1));
}

TEST_F(CanvasTest, UiScaleFromTheSettings) {
    struct Case {
        const char* setting;  // null: key missing
        float windowHeight;
        float scale;
    };
    // 'auto' or an empty setting scales with window height: 1440 gives 1, 720 gives 0.5, and a
    // zero height falls back to 1. A number is used as given but clamped, so '0' yields 0.01.
    // Unreadable text or a missing key gives 1.
    const Case cases[] = {
        {"auto", 1440, 1.0f}, {"auto", 720, 0.5f}, {"", 2160, 1.5f}, {"auto", 0, 1.0f},
        {"2", 720, 2.0f},      {"banana", 720, 1.0f}, {"0", 720, 0.01f}, {nullptr, 720, 1.0f},
    };
    for (const Case& c : cases) {
        // Init reads the setting and the window height each time it runs, so each case resets the
        // config first.
        Config::ResetForTests();
        if (c.setting != nullptr) Config::Set("uiScale", c.setting);
        window.pixelSize = Vector2(1280, c.windowHeight);
        Canvas::Init();
        EXPECT_FLOAT_EQ(Canvas::GetUiScale(), c.scale) << (c.setting ? c.setting : "(missing)") << " " << c.windowHeight;
    }
}

TEST_F(CanvasTest, TreesAndSceneLists) {
    Canvas& own = *camera->GetCanvas();
    // Bound to a camera's child canvas: the new canvas hangs below the camera's own canvas.
    auto first = Canvas::Create(1, -1, -1);
    Orv::BindCanvas(first);
    auto second = Canvas::Create(1, -1, -1);
    // second is created while first is bound, yet its parent is the camera's own canvas, not
    // first.
    EXPECT_EQ(second->parent, &own);
    EXPECT_EQ(second->camera, camera);
    // Every canvas stands once in its scene's list at its stored index.
    for (const auto& c : scene->canvases) EXPECT_EQ(scene->canvases[static_cast<size_t>(c->sceneListIndex)], c);
    // The camera's own canvas plus first and second make three.
    EXPECT_EQ(scene->canvases.size(), 3u);

    // Bound to a canvas without a camera: the new canvas is its child and is not drawn.
    first->SetScene(nullptr);
    // SetScene(nullptr) takes first out of the scene list and marks its index -1.
    EXPECT_EQ(first->sceneListIndex, -1);
    EXPECT_EQ(scene->canvases.size(), 2u);
    // Clearing first's camera is what makes the next canvas become its child.
    first->camera = nullptr;
    Orv::BindCanvas(first);
    auto undrawn = Canvas::Create(1, -1, -1);
    EXPECT_EQ(undrawn->parent, first.Get());
    EXPECT_TRUE(undrawn->camera.IsNull());

    // Names are written through the reference; new canvases have none.
    EXPECT_EQ(undrawn->GetName(), "");
    undrawn->GetName() = "Debug Canvas";
    EXPECT_EQ(undrawn->GetName(), "Debug Canvas");
}

TEST_F(CanvasTest, CanvasFollowsItsCamerasSceneWhenAnotherIsActive) {
    // Another scene becomes active, but the new canvas hangs under the main camera and joins that
    // camera's scene.
    auto* other = new orv::Scene("other");
    Orv::SetActiveScene(other);
    auto made = Canvas::Create(1, -1, -1);
    EXPECT_EQ(made->GetScene(), scene);
    EXPECT_EQ(scene->canvases[static_cast<size_t>(made->sceneListIndex)], made);
    EXPECT_TRUE(other->canvases.empty());
    Orv::SetActiveScene(scene);
    delete other;
}

TEST_F(CanvasTest, VisibilityReachesDirectChildrenOnly) {
    auto child = Canvas::Create(1, -1, -1);
    Orv::BindCanvas(child);
    child->camera = nullptr;  // so the next one hangs below it
    auto grandchild = Canvas::Create(1, -1, -1);
    child->camera = camera;
    ASSERT_EQ(grandchild->parent, child.Get());
    // The second argument false hides the grandchild without passing the flag on.
    grandchild->SetVisible(false, false);
    Canvas& own = *camera->GetCanvas();
    // With the second argument true the flag is copied to direct children.
    own.SetVisible(false, true);
    EXPECT_FALSE(own.IsVisible());
    EXPECT_FALSE(child->IsVisible());
    grandchild->visible = true;
    own.SetVisible(true, true);
    EXPECT_TRUE(child->IsVisible());
    // The grandchild's flag is set by hand before each call on the root. Since it ends up false
    // even after the tree is shown again, the call never reaches two levels down.
    grandchild->visible = false;
    own.SetVisible(true, true);
    EXPECT_FALSE(grandchild->IsVisible()) << "grandchildren keep their flags";
}

TEST_F(CanvasTest, ObjectsJoinLeaveAndGoWithTheirCanvas) {
    auto canvas = Canvas::Create(1, -1, -1);
    Orv::BindCanvas(canvas);
    auto a = orv::Object2D::Create("a");
    auto b = orv::Object2D::Create("b");
    auto c = orv::Object2D::Create("c");
    // Each object created while the canvas is bound joins its object list, and canvasIndex is its
    // position in that list.
    EXPECT_EQ(canvas->GetObjects().size(), 3u);
    EXPECT_EQ(c->canvasIndex, 2);
    a.Destroy();
    // Destroying a moves each later object down one index.
    EXPECT_EQ(b->canvasIndex, 0);
    EXPECT_EQ(c->canvasIndex, 1);
    canvas->RemoveObject(b);
    // RemoveObject detaches b's transform from the canvas and closes the gap, so c moves to index
    // 0.
    EXPECT_EQ(b->GetTransform2D().canvas, nullptr);
    EXPECT_EQ(c->canvasIndex, 0);
    canvas->AddObject(b);
    // AddObject appends, so b now comes after c.
    EXPECT_EQ(b->canvasIndex, 1);

    auto nested = Canvas::Create(1, -1, -1);
    canvas->AddChildCanvas(nested);
    const size_t before = scene->canvases.size();
    canvas.Destroy();
    EXPECT_TRUE(nested.IsNull()) << "child canvases go with their parent";
    EXPECT_TRUE(b.IsNull());
    EXPECT_TRUE(c.IsNull());
    // Both the canvas and the nested canvas leave the scene list.
    EXPECT_EQ(scene->canvases.size(), before - 2);
    EXPECT_EQ(Orv::GetBoundCanvas(), camera->GetCanvas()) << "unbinding falls back to the main camera's canvas";
}

TEST_F(CanvasTest, CreatingWithNothingBoundIsFatal) {
    // Clearing boundCanvas directly skips the fallback to the main camera's canvas, so Create
    // finds nothing bound.
    Orv::boundCanvas = nullptr;
    EXPECT_THROW(Canvas::Create(1, -1, -1), std::runtime_error);
}

}  // namespace
