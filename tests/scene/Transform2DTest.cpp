// 2D transforms: anchors, pivots and scale modes laid out against a canvas and read back, the
// keep-z markers, 2D parenting and the canvas root's refresh.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "scene/CanvasLink.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::Object2D;
using orv::sptr;
using orv::Transform2D;
using orv::Vector2;
using orv::Vector3;
using scenetest::ExpectNear;

/// Stands in for a canvas: the hooks see it through an opaque Canvas pointer.
struct FakeCanvas {
    // A 4 by 2 canvas: its half-extents 2 and 1 are the anchor offsets and stretch factors the
    // tests below expect.
    Vector2 size{4, 2};
    // Counts the refreshLayout calls routed to this canvas.
    int refreshes = 0;
    // The hooks receive only an opaque Canvas pointer; Of casts it back and is valid only for
    // pointers made by AsCanvas.
    orv::Canvas* AsCanvas() { return reinterpret_cast<orv::Canvas*>(this); }
    static FakeCanvas& Of(const orv::Canvas& c) { return *reinterpret_cast<FakeCanvas*>(const_cast<orv::Canvas*>(&c)); }
};

class Transform2DTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        scenetest::SceneTest::SetUp();
        scenetest::CpuTransformPool::Install();
        // The CanvasLink hooks read the size and count refreshes on FakeCanvas.
        orv::CanvasLink::size = [](const orv::Canvas& c) { return FakeCanvas::Of(c).size; };
        orv::CanvasLink::refreshLayout = [](orv::Canvas& c) { ++FakeCanvas::Of(c).refreshes; };
    }
    /// A 2D object on the fake canvas (the owner reads every change back into the UI values).
    sptr<Object2D*> MakeObject() {
        sptr<Object2D*> object(new Object2D("ui"));
        // The canvas is set after construction, so objects made here see the fixture's single
        // FakeCanvas.
        object->GetTransform2D().canvas = canvas.AsCanvas();
        return object;
    }
    FakeCanvas canvas;
};

TEST_F(Transform2DTest, KeepZMarkers) {
    struct Case {
        const char* name;
        std::function<void(Transform2D&)> set;
        std::function<float(Transform2D&)> z;
    };
    // A z of float lowest (float max for scale) marks keep the current z.
    const float lowest = std::numeric_limits<float>::lowest(), highest = std::numeric_limits<float>::max();
    const Case cases[] = {
        {"ui position", [&](Transform2D& t) { t.SetUiPosition(1, 2, lowest); }, [](Transform2D& t) { return t.uiPosition.z; }},
        {"ui local position", [&](Transform2D& t) { t.SetUiLocalPosition(1, 2, lowest); }, [](Transform2D& t) { return t.uiLocalPosition.z; }},
        {"ui scale", [&](Transform2D& t) { t.SetUiScale(2, 2, highest); }, [](Transform2D& t) { return t.uiScale.z; }},
        {"ui origin", [&](Transform2D& t) { t.SetUiOrigin(0.5f, 0.5f, lowest); }, [](Transform2D& t) { return t.uiOrigin.z; }},
    };
    for (const Case& c : cases) {
        Transform2D t;
        // All four z values start at 3, so each setter must leave its z at 3.
        t.uiPosition.z = t.uiLocalPosition.z = t.uiScale.z = t.uiOrigin.z = 3;
        c.set(t);
        EXPECT_EQ(c.z(t), 3.0f) << c.name;
    }
}

TEST_F(Transform2DTest, AnchorAndPivotRoundTrip) {
    auto object = MakeObject();
    Transform2D& t = object->GetTransform2D();
    // With the TopLeft anchor at (-2, 1) on the 4 by 2 canvas, this origin and UI position give
    // the world position (-1, 0, 0).
    t.SetAnchor(&Transform2D::Anchor_TopLeft);
    t.SetUiOrigin(-0.5f, 0.5f, 0);
    t.SetUiPosition(0.5f, -0.5f, 0);
    ExpectNear(t.GetPosition(), Vector3(-1, 0, 0));
    // Recomputing the layout must read the same UI position back.
    t.RecalculateLayout();
    ExpectNear(t.GetUiPosition(), Vector3(0.5f, -0.5f, 0));
}

TEST_F(Transform2DTest, AnchorPresets) {
    struct Case {
        Transform2D::AnchorFunction anchor;
        Vector3 offset;
    };
    // On the 4 by 2 canvas each anchor offsets by the half-extents: x by ±2 and y by ±1. A UI
    // position of zero reads back as zero under every anchor.
    const Case cases[] = {
        {&Transform2D::Anchor_Middle, {0, 0, 0}},       {&Transform2D::Anchor_TopLeft, {-2, 1, 0}},
        {&Transform2D::Anchor_TopMiddle, {0, 1, 0}},    {&Transform2D::Anchor_TopRight, {2, 1, 0}},
        {&Transform2D::Anchor_MiddleLeft, {-2, 0, 0}},  {&Transform2D::Anchor_MiddleRight, {2, 0, 0}},
        {&Transform2D::Anchor_BottomLeft, {-2, -1, 0}}, {&Transform2D::Anchor_BottomMiddle, {0, -1, 0}},
        {&Transform2D::Anchor_BottomRight, {2, -1, 0}},
    };
    for (const Case& c : cases) {
        auto object = MakeObject();
        Transform2D& t = object->GetTransform2D();
        t.SetAnchor(c.anchor);
        ExpectNear(t.GetPosition(), c.offset);
        ExpectNear(t.GetUiPosition(), Vector3(0, 0, 0), 1e-5f, "read back");
    }
}

TEST_F(Transform2DTest, ScaleModes) {
    struct Case {
        Transform2D::ScaleModeFunction mode;
        Vector3 scale;
    };
    // Stretch factors are the canvas half-extents: 4 / 2 = 2 in x and 2 / 2 = 1 in y; StretchXY
    // applies both.
    const Case cases[] = {
        {&Transform2D::ScaleMode_Fixed, {1, 1, 1}},
        {&Transform2D::ScaleMode_StretchX, {2, 1, 1}},
        {&Transform2D::ScaleMode_StretchY, {1, 1, 1}},
        {&Transform2D::ScaleMode_StretchXY, {2, 1, 1}},
    };
    for (const Case& c : cases) {
        auto object = MakeObject();
        Transform2D& t = object->GetTransform2D();
        t.SetScaleMode(c.mode);
        ExpectNear(t.GetScale(), c.scale);
        // The UI scale reads back as 1 although the world scale is stretched.
        ExpectNear(t.GetUiScale(), Vector3(1, 1, 1), 1e-5f, "read back");
    }
    auto object = MakeObject();
    // With a 4 by 6 canvas, StretchY gives 6 / 2 = 3 in y.
    canvas.size = Vector2(4, 6);
    object->GetTransform2D().SetScaleMode(&Transform2D::ScaleMode_StretchY);
    ExpectNear(object->GetTransform2D().GetScale(), Vector3(1, 3, 1));
}

// Without a canvas, the anchor and scale mode add nothing: UI position (1, 1) is the world
// position.
TEST_F(Transform2DTest, PresetsWithoutCanvasAreNeutral) {
    Transform2D t;
    t.SetAnchor(&Transform2D::Anchor_BottomRight);
    t.SetScaleMode(&Transform2D::ScaleMode_StretchXY);
    t.SetUiPosition(1, 1, 0);
    ExpectNear(t.GetPosition(), Vector3(1, 1, 0));
    ExpectNear(t.GetScale(), Vector3(1, 1, 1));
}

TEST_F(Transform2DTest, OriginFromAnchorGrid) {
    struct Case {
        uint8_t index;
        Vector2 pivot;
    };
    // Indices 0 to 8 form a 3 by 3 grid from the top left: 0 top left, 2 top right, 4 centre, 6
    // bottom left, 8 bottom right. Index 9 also gives the centre, while 10 keeps the preset (0.25,
    // 0.25).
    const Case cases[] = {{0, {-0.5f, 0.5f}}, {2, {0.5f, 0.5f}}, {4, {0, 0}}, {6, {-0.5f, -0.5f}},
                          {8, {0.5f, -0.5f}}, {9, {0, 0}},       {10, {0.25f, 0.25f}}};
    for (const Case& c : cases) {
        Transform2D t;
        t.uiOrigin = Vector3(0.25f, 0.25f, 0);
        // Cleared so that the dirty check below shows the call itself marks the transform,
        // whichever index it gets.
        t.SetDirty(false);
        t.SetOriginFromAnchor(c.index);
        EXPECT_EQ(t.uiOrigin.x, c.pivot.x) << int(c.index);
        EXPECT_EQ(t.uiOrigin.y, c.pivot.y) << int(c.index);
        EXPECT_TRUE(t.IsDirty()) << int(c.index);
    }
}

TEST_F(Transform2DTest, CanvasSpaceConversions) {
    auto object = MakeObject();
    Transform2D& t = object->GetTransform2D();
    t.SetAnchor(&Transform2D::Anchor_TopRight);
    // Under the TopRight anchor, canvas point (1, 1) in half-canvas units is anchor-space zero.
    ExpectNear(t.ToAnchorSpace(Vector2(1, 1)), Vector3(0, 0, 0));
    t.SetAnchor(&Transform2D::Anchor_Middle);
    t.SetPosition(2, 1);
    // Under the Middle anchor, position (2, 1) divided by the half-extents 2 and 1 is (1, 1).
    EXPECT_EQ(t.GetNormalizedPosition(), Vector2(1, 1));
    t.SetUiScale(2, 2);
    // UI scale (2, 2) normalized is (2 / 2, 2 / 1) = (1, 2).
    EXPECT_EQ(t.GetNormalizedScale(), Vector2(1, 2));
    t.SetNormalizedPosition(-1, 1);
    // Normalized (-1, 1) times the half-extents is (-2, 1).
    ExpectNear(t.GetPosition(), Vector3(-2, 1, 0));
    // (0, 1) in half-canvas units is (0, 1) on the canvas: 2 right of the element, scale 2.
    ExpectNear(t.ToLocalSpace(Vector2(0, 1)), Vector3(1, 0, 0));
}

TEST_F(Transform2DTest, LocalUiValuesFollowTheParent) {
    auto parent = MakeObject();
    auto child = MakeObject();
    child->GetTransform2D().SetParent(parent);
    Transform2D& c = child->GetTransform2D();

    // The z value 5 is kept as given, since it is not the keep-z marker.
    c.SetUiLocalPosition(1, 1, 5);
    EXPECT_EQ(c.uiLocalPosition, Vector3(1, 1, 5));
    ExpectNear(c.GetLocalPosition(), Vector3(1, 1, 5));

    // Moving the parent 1 in x puts the child at world (2, 1, 5).
    parent->GetTransform2D().SetUiPosition(1, 0, 0);
    ExpectNear(c.GetPosition(), Vector3(2, 1, 5));
    ExpectNear(c.GetUiPosition(), Vector3(2, 1, 5), 1e-4f, "a moved parent refreshes its children's UI values");

    Transform2D root;
    root.uiPosition.z = 7;
    // Only x and y are copied into uiPosition; its z stays 7 although 5 was passed.
    root.SetUiLocalPosition(3, 4, 5);
    EXPECT_EQ(root.uiPosition, Vector3(3, 4, 7)) << "without a parent x and y of the UI position too";
}

TEST_F(Transform2DTest, ParentingRules) {
    auto parent = MakeObject();
    orv::Transform plain;
    Transform2D t;
    // A 2D transform refuses a plain Transform parent, and a plain Transform refuses a 2D child;
    // both throw runtime_error.
    EXPECT_THROW(t.SetParent(&plain), std::runtime_error);
    EXPECT_THROW(plain.AddChild(sptr<Object2D*>(parent)), std::runtime_error);
    t.SetParent(&parent->GetTransform2D());
    EXPECT_EQ(t.canvas, canvas.AsCanvas()) << "adopts the parent's canvas";
    // The cast selects the Transform pointer overload, and null detaches.
    t.SetParent(static_cast<orv::Transform*>(nullptr));
    EXPECT_EQ(t.GetParent(), nullptr);
}

TEST_F(Transform2DTest, UploadNeedsSlotAndSet) {
    // The true argument takes slot 0 from the CPU pool.
    Transform2D slotted(true);
    // The upload clears dirty even though nothing is written.
    slotted.UpdateGpuBuffer();
    EXPECT_FALSE(slotted.IsDirty());
    EXPECT_EQ(scenetest::CpuTransformPool::writes, 0) << "no descriptor set";

    slotted.descriptorSet = &canvas;  // any non-null set
    slotted.SetPosition(1, 2);
    slotted.UpdateGpuBuffer();
    ASSERT_EQ(scenetest::CpuTransformPool::writes, 1);
    // Element 12 holds the x translation, 1, of the position just set.
    EXPECT_EQ(scenetest::CpuTransformPool::written[slotted.bufferSlot][12], 1.0f);
    slotted.descriptorSet = nullptr;
}

// The canvas root calls refreshLayout on its owningCanvas after each setter, even when the value
// is unchanged.
TEST_F(Transform2DTest, CanvasRootRefreshesAfterEverySetter) {
    orv::CanvasTransform2D root;
    root.owningCanvas = canvas.AsCanvas();
    root.SetPosition(0, 0, 0);  // unchanged
    EXPECT_EQ(canvas.refreshes, 1);
    root.SetLocalScaleX(1);
    EXPECT_EQ(canvas.refreshes, 2);
    root.SetOriginX(0.5f);
    // The origin setter is checked only for at least one more refresh.
    EXPECT_GE(canvas.refreshes, 3);
}

}  // namespace
