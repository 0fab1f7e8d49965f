// 3D transforms: their entries in the scene's Spatial Transform Map and the model matrix they
// upload, moved by the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "scene/FactoryHub.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "scene/Transform3D.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::Scene;
using orv::Transform3D;
using orv::Vector3;
using scenetest::CpuTransformPool;

// True when t is filed exactly once at exactly that point.
bool InMap(Scene& scene, Transform3D* t, const Vector3& at) {
    const auto found = scene.spatialTransformMap.FindExact(at);
    return std::count(found.begin(), found.end(), t) == 1;
}

// Walks every leaf and counts t wherever it is filed, so stale duplicates away from the current
// position show up.
size_t MapCount(Scene& scene, Transform3D* t) {
    size_t n = 0;
    scene.spatialTransformMap.IterateLeaves([&](auto& leaf) {
        for (uint32_t i = 0; i < leaf.node->count; ++i) n += leaf.node->entries[i].value == t ? 1 : 0;
        return 0;
    });
    return n;
}

class Transform3DTest : public scenetest::SceneWithPoolTest {};

TEST_F(Transform3DTest, ObjectFollowsItsMapEntry) {
    auto object = orv::Object3D::Create("a");
    Transform3D* t = &object->GetTransform3D();
    // A new object is filed at the origin as soon as it is created.
    EXPECT_TRUE(InMap(*scene, t, Vector3(0, 0, 0)));
    object->SetPosition(Vector3(1, 2, 3));
    EXPECT_TRUE(InMap(*scene, t, Vector3(1, 2, 3)));
    EXPECT_FALSE(InMap(*scene, t, Vector3(0, 0, 0)));
    // The move re-files the entry rather than adding a second one.
    EXPECT_EQ(MapCount(*scene, t), 1u);
    object.Destroy();
    EXPECT_EQ(MapCount(*scene, t), 0u) << "destroying the object removes its entry";
}

// These plain transforms are built while the fixture scene is active, so they are filed too.
TEST_F(Transform3DTest, ParentMoveMovesEveryDescendantEntry) {
    Transform3D parent, child, grandchild;
    child.SetParent(&parent);
    grandchild.SetParent(&child);
    grandchild.SetLocalPosition(0, 1, 0);
    // Moving the parent to x = 10 puts child at (10, 0, 0) and grandchild, with local (0, 1, 0),
    // at (10, 1, 0).
    parent.SetPosition(10, 0, 0);
    EXPECT_TRUE(InMap(*scene, &child, Vector3(10, 0, 0)));
    EXPECT_TRUE(InMap(*scene, &grandchild, Vector3(10, 1, 0)));
    EXPECT_EQ(MapCount(*scene, &grandchild), 1u);
}

TEST_F(Transform3DTest, MapOffLeavesMovesAloneButNothingStale) {
    auto t = std::make_unique<Transform3D>();
    t->SetPosition(5, 0, 0);
    // With the map off, moves leave the entry at its old point.
    scene->spatialTransformMapEnabled = false;
    t->SetPosition(6, 0, 0);
    EXPECT_TRUE(InMap(*scene, t.get(), Vector3(5, 0, 0))) << "moves while off are not recorded";
    scene->spatialTransformMapEnabled = true;
    // After re-enabling, the next move takes the entry left at 5 to 7.
    t->SetPosition(7, 0, 0);
    EXPECT_EQ(MapCount(*scene, t.get()), 1u) << "the old entry is moved, not duplicated";
    EXPECT_TRUE(InMap(*scene, t.get(), Vector3(7, 0, 0)));

    // Destroyed while the entry sits where the transform no longer is: it is removed there.
    scene->spatialTransformMapEnabled = false;
    t->SetPosition(8, 0, 0);
    scene->spatialTransformMapEnabled = true;
    Transform3D* raw = t.get();
    // Destroyed while filed at 7 but positioned at 8, the entry must still be removed.
    t.reset();
    EXPECT_EQ(MapCount(*scene, raw), 0u);
}

TEST_F(Transform3DTest, NonFiniteMoveKeepsTheEntry) {
    Transform3D t;
    t.SetPosition(1, 1, 1);
    // An infinite x leaves the entry at (1, 1, 1).
    t.SetPositionX(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(InMap(*scene, &t, Vector3(1, 1, 1)));
    // The next finite move re-files that entry without making a duplicate.
    t.SetPosition(2, 2, 2);
    EXPECT_TRUE(InMap(*scene, &t, Vector3(2, 2, 2)));
    EXPECT_EQ(MapCount(*scene, &t), 1u);
}

TEST_F(Transform3DTest, TransformMadeWithoutSceneSkipsTheMap) {
    // No active scene at construction, so the transform is never filed, even after a move.
    Orv::SetActiveScene(nullptr);
    Transform3D t;
    t.SetPosition(3, 0, 0);
    EXPECT_FALSE(t.IsInSpatialMap());
    Orv::SetActiveScene(scene);
}

TEST_F(Transform3DTest, TransformOutlivingItsSceneIsSafe) {
    auto* other = new Scene("short-lived");
    Orv::SetActiveScene(other);
    Transform3D t;
    t.SetPosition(1, 0, 0);
    // The scene is gone while t lives; the next move must not touch it.
    delete other;
    Orv::SetActiveScene(scene);
    t.SetPosition(2, 0, 0);  // no scene to touch
    EXPECT_FALSE(t.IsInSpatialMap());
}

TEST_F(Transform3DTest, UploadMovesTranslationByOrigin) {
    auto object = orv::Object3D::Create("m");
    Transform3D& t = object->GetTransform3D();
    // Origin 1, position 5 and scale 2 give the translation 5 - 2 × 1 = 3; m[0] carries the scale
    // 2 and m[15] the 1 of an affine matrix.
    t.SetOrigin(1.0f, 0.0f, 0.0f);
    t.SetPosition(5, 0, 0);
    t.SetScale(2, 2, 2);
    scene->PostFrameUpload();
    ASSERT_EQ(CpuTransformPool::written.count(t.bufferSlot), 1u);
    const orv::Matrix4x4& m = CpuTransformPool::written[t.bufferSlot];
    EXPECT_FLOAT_EQ(m[12], 3.0f);
    EXPECT_FLOAT_EQ(m[13], 0.0f);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[3], 0.0f);
    EXPECT_FALSE(t.IsDirty());

    // A second upload with nothing dirty writes no slot.
    const int writes = CpuTransformPool::writes;
    scene->PostFrameUpload();
    EXPECT_EQ(CpuTransformPool::writes, writes) << "clean transforms upload nothing";

    // With origin 0.5 the translation becomes 5 - 2 × 0.5 = 4.
    t.SetOriginX(0.5f);  // only the origin changes: the GPU matrix must follow
    scene->PostFrameUpload();
    EXPECT_FLOAT_EQ(CpuTransformPool::written[t.bufferSlot][12], 4.0f);
}

TEST_F(Transform3DTest, UploadWithoutSlotOnlyClearsDirty) {
    Transform3D t;  // no slot
    // -1 marks a transform with no buffer slot.
    ASSERT_EQ(t.bufferSlot, -1);
    t.SetPosition(1, 0, 0);
    t.UpdateGpuBuffer();
    EXPECT_FALSE(t.IsDirty());
    EXPECT_EQ(CpuTransformPool::writes, 0);
}

TEST_F(Transform3DTest, UploadFollowsObjectListOrder) {
    auto a = orv::Object3D::Create("a");
    auto b = orv::Object3D::Create("b");
    // Static so that the captureless writeSlot lambda can record into it.
    static std::vector<int32_t> order;
    order.clear();
    orv::TransformGpu::writeSlot = [](int32_t slot, const orv::Matrix4x4&) { order.push_back(slot); };
    scene->PostFrameUpload();
    // Slots are written in the scene's object order: a, then b.
    EXPECT_EQ(order, (std::vector<int32_t>{a->transform->bufferSlot, b->transform->bufferSlot}));
}

TEST_F(Transform3DTest, SlotIsReturnedWithTheTransform) {
    int32_t slot;
    {
        // The true argument takes a slot from the pool.
        Transform3D t(true);
        slot = t.bufferSlot;
    }
    // Leaving the scope returns exactly that slot through freeSlot.
    EXPECT_EQ(CpuTransformPool::freed, std::vector<int32_t>{slot});
}

}  // namespace
