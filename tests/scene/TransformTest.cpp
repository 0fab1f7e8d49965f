// The transform hierarchy: recomputation per setter kind, parenting, propagation depth, the
// mirrored bit and the GPU binding seam.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "core/BaseObject.h"
#include "scene/Transform.h"
#include "scene/TransformGpu.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::Quaternion;
using orv::Transform;
using orv::Vector3;
using scenetest::ExpectNear;
using scenetest::ExpectSameRotation;

/// Records the moves a transform reports.
struct ProbeTransform : Transform {
    std::vector<Vector3> moves;
    // Records the old position reported by each move.
    void OnMoved(const Vector3& old) override { moves.push_back(old); }
};

/// Counts the owner notifications.
struct ProbeOwner : orv::BaseObject {
    int changes = 0;
    // Counts each change notification sent to the owner.
    void OnTransformChanged() override { ++changes; }
};

class TransformTest : public scenetest::SceneTest {};

TEST_F(TransformTest, UnchangedValuesDoNothing) {
    struct Case {
        const char* name;
        std::function<void(Transform&)> set;
    };
    // Each case writes back exactly what the transform holds after the preparation below.
    const Case cases[] = {
        {"position v3", [](Transform& t) { t.SetPosition(Vector3(1, 2, 3)); }},
        {"position xy", [](Transform& t) { t.SetPosition(1.0f, 2.0f); }},
        {"position z", [](Transform& t) { t.SetPositionZ(3); }},
        {"scale", [](Transform& t) { t.SetScale(2, 2, 2); }},
        {"scale y", [](Transform& t) { t.SetScaleY(2); }},
        {"rotation", [](Transform& t) { t.SetRotation(t.GetRotation()); }},
        {"local position", [](Transform& t) { t.SetLocalPosition(t.localPosition); }},
        {"local position x", [](Transform& t) { t.SetLocalPositionX(t.localPosition.x); }},
        {"local rotation", [](Transform& t) { t.SetLocalRotation(t.localRotation); }},
        {"local scale", [](Transform& t) { t.SetLocalScale(t.localScale); }},
        {"local scale z", [](Transform& t) { t.SetLocalScaleZ(t.localScale.z); }},
    };
    for (const Case& c : cases) {
        // owner is declared first so it is destroyed after t, which keeps t's owner pointer valid
        // while t is destroyed.
        ProbeOwner owner;
        ProbeTransform t;
        t.owner = &owner;
        // The setup gives position (1, 2, 3), scale 2 and rotation (10, 20, 30).
        t.SetPosition(1, 2, 3);
        t.SetScale(2, 2, 2);
        t.SetRotation(10, 20, 30);
        // Dirty, moves and changes are cleared so that only the case's own effect is observed.
        t.SetDirty(false);
        t.moves.clear();
        owner.changes = 0;
        c.set(t);
        EXPECT_TRUE(t.moves.empty()) << c.name;
        EXPECT_FALSE(t.IsDirty()) << c.name;
        EXPECT_EQ(owner.changes, 0) << c.name;
    }
}

// NaN never compares equal to itself, so writing the same NaN again still reports a move.
TEST_F(TransformTest, NaNAlwaysCountsAsAChange) {
    ProbeTransform t;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    t.SetPositionX(nan);
    t.moves.clear();
    t.SetPositionX(nan);
    EXPECT_EQ(t.moves.size(), 1u);
}

// With no parent, local and world values coincide whichever space is set.
TEST_F(TransformTest, RootSetsBothSpaces) {
    Transform t;
    t.SetLocalPosition(1, 2, 3);
    ExpectNear(t.GetPosition(), Vector3(1, 2, 3));
    t.SetRotation(0, 90, 0);
    ExpectSameRotation(t.localRotation, Quaternion::Euler(0, 90, 0));
    t.SetLocalRotation(0, 45, 0);
    ExpectSameRotation(t.GetRotation(), Quaternion::Euler(0, 45, 0));
    t.SetScale(2, 3, 4);
    ExpectNear(t.GetLocalScale(), Vector3(2, 3, 4));
}

TEST_F(TransformTest, EachSetterKindTouchesOnlyItsValues) {
    struct Case {
        const char* name;
        std::function<void(Transform&)> set;
        bool positionMoves, scaleChanges, rotationChanges;
    };
    const Case cases[] = {
        {"local position (kind 0)", [](Transform& t) { t.SetLocalPosition(4, 5, 6); }, true, false, false},
        {"local scale (kind 1)", [](Transform& t) { t.SetLocalScale(3, 3, 3); }, false, true, false},
        {"local rotation (kind 2)", [](Transform& t) { t.SetLocalRotation(0, 0, 45); }, false, false, true},
        {"position (kind 3)", [](Transform& t) { t.SetPosition(7, 8, 9); }, true, false, false},
        {"scale (kind 4)", [](Transform& t) { t.SetScale(5, 5, 5); }, false, true, false},
        {"rotation (kind 5)", [](Transform& t) { t.SetRotation(30, 0, 0); }, false, false, true},
    };
    // The parent is at x = 1 and the child at world x = 2, so its local x is 1. Each setter kind
    // must change only its own world quantity and mark the transform dirty.
    for (const Case& c : cases) {
        Transform parent;
        parent.SetPosition(1, 0, 0);
        Transform t;
        t.SetPosition(2, 0, 0);
        t.SetParent(&parent);
        const Vector3 position = t.GetPosition(), scale = t.GetScale();
        const Quaternion rotation = t.GetRotation();
        c.set(t);
        EXPECT_EQ(!(t.GetPosition() == position), c.positionMoves) << c.name;
        EXPECT_EQ(!(t.GetScale() == scale), c.scaleChanges) << c.name;
        EXPECT_EQ(!(t.GetRotation() == rotation), c.rotationChanges) << c.name;
        EXPECT_TRUE(t.IsDirty()) << c.name;
    }
}

TEST_F(TransformTest, AttachingKeepsTheWorldPlacement) {
    Transform parent;
    parent.SetPosition(10, 0, 0);
    // Parent at (10, 0, 0), turned 90 degrees about z. The child, 1 along world x from the parent,
    // is (0, -1, 0) in the parent's frame.
    parent.SetRotation(0, 0, 90);
    Transform child;
    child.SetPosition(11, 0, 0);
    child.SetParent(&parent);
    ExpectNear(child.GetPosition(), Vector3(11, 0, 0));
    ExpectNear(child.localPosition, Vector3(0, -1, 0));

    // A world rotation of 30 degrees under a parent at 90 degrees becomes a local rotation of -60
    // degrees.
    Transform turned;
    turned.SetRotation(0, 0, 30);
    turned.SetParent(&parent);
    ExpectSameRotation(turned.GetRotation(), Quaternion::Euler(0, 0, 30));
    ExpectSameRotation(turned.localRotation, Quaternion::Euler(0, 0, -60));
}

TEST_F(TransformTest, ParentMoveUpdatesChildAndReportsOneMove) {
    Transform parent;
    ProbeTransform child;
    child.SetParent(&parent);
    child.SetLocalPosition(1, 0, 0);
    child.moves.clear();
    // The parent moves to 5, so the child reaches 6 and reports one move with its old world
    // position (1, 0, 0).
    parent.SetPosition(5, 0, 0);
    ExpectNear(child.GetPosition(), Vector3(6, 0, 0));
    ASSERT_EQ(child.moves.size(), 1u);
    ExpectNear(child.moves[0], Vector3(1, 0, 0));
}

TEST_F(TransformTest, ChildRotationIsParentTimesLocal) {
    Transform parent;
    parent.SetRotation(0, 90, 0);
    Transform child;
    child.SetParent(&parent);
    child.SetLocalRotation(90, 0, 0);
    const Quaternion local = child.localRotation;
    ExpectSameRotation(child.GetRotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0));
    // Moving the parent leaves the child's local rotation unchanged.
    parent.SetPositionX(3);
    ExpectSameRotation(child.localRotation, local);
}

TEST_F(TransformTest, MirroredBit) {
    struct Case {
        Vector3 scale;
        bool mirrored;
    };
    // The transform is mirrored when an odd number of scale axes is negative: one or three, but
    // not two.
    const Case cases[] = {{{-1, 1, 1}, true}, {{-1, -1, 1}, false}, {{-1, -1, -1}, true}, {{1, 1, 1}, false}};
    for (const Case& c : cases) {
        Transform t;
        t.SetScale(c.scale);
        EXPECT_EQ(t.IsMirrored(), c.mirrored) << c.scale.ToString();
    }
    Transform t;
    t.SetScale(-1, 1, 1);
    // Setting a positive local scale recomputes the bit and clears it.
    t.SetLocalScale(2, 2, 2);
    EXPECT_FALSE(t.IsMirrored()) << "a derived scale is never negative";
}

TEST_F(TransformTest, TwoAngleRotationKeepsCurrentZ) {
    Transform t;
    t.SetRotation(0, 0, 40);
    t.SetRotation(10, 20);
    // Two-angle SetRotation keeps the current z angle as read back through ToEuler, so the
    // expected value uses the same round trip of 40.
    ExpectSameRotation(t.GetRotation(), Quaternion::Euler(10, 20, Quaternion::Euler(0, 0, 40).ToEuler().z));
}

TEST_F(TransformTest, PropagationStopsAfterSixtyFiveGenerations) {
    std::vector<std::unique_ptr<Transform>> chain;
    // The chain is the root plus generations 1 to 66.
    chain.push_back(std::make_unique<Transform>());
    for (int i = 1; i <= 66; ++i) {
        chain.push_back(std::make_unique<Transform>());
        // Each link starts at x = 0, so a link still at 0 after the root moves was not reached.
        chain[i]->SetPosition(0, 0, 0);
        chain[i]->SetParent(chain[i - 1].get());
    }
    const std::string message =
        "Maximum Transform child recursion exceeded (128).  Some children may not receive Transform updates";
    const size_t before = scenetest::CountErrors(message);
    // One root move logs the recursion error once.
    chain[0]->SetPosition(1, 0, 0);
    EXPECT_EQ(scenetest::CountErrors(message), before + 1);
    EXPECT_EQ(chain[65]->GetPositionX(), 1.0f) << "the 65th generation is still updated";
    EXPECT_EQ(chain[66]->GetPositionX(), 0.0f) << "the 66th keeps its old world values";
}

TEST_F(TransformTest, DestroyedParentLeavesRootsInPlace) {
    Transform a, b;
    {
        // Parent at (3, 0, 0), turned 90 degrees about z, so a's local (1, 0, 0) is world (3, 1,
        // 0).
        Transform parent;
        parent.SetPosition(3, 0, 0);
        parent.SetRotation(0, 0, 90);
        a.SetParent(&parent);
        b.SetParent(&parent);
        a.SetLocalPosition(1, 0, 0);
    }
    // Destroying the parent detaches both children, and each keeps its world placement.
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(b.GetParent(), nullptr);
    ExpectNear(a.GetPosition(), Vector3(3, 1, 0));
}

TEST_F(TransformTest, ParentingIntoACycleIsRefused) {
    Transform root, middle, leaf;
    middle.SetParent(&root);
    leaf.SetParent(&middle);
    root.SetPosition(1, 2, 3);
    const std::string message =
        "Transform::SetParent(): refused to parent a transform to itself or to one of its descendants.";
    struct Case {
        const char* name;
        Transform* child;
        Transform* parent;
    };
    // Parenting to itself, to its child and to its grandchild are each refused with one logged
    // error, and the old parent is kept.
    const Case cases[] = {{"itself", &middle, &middle}, {"its child", &middle, &leaf}, {"its grandchild", &root, &leaf}};
    for (const Case& c : cases) {
        const size_t before = scenetest::CountErrors(message);
        const Transform* oldParent = c.child->GetParent();
        c.child->SetParent(c.parent);
        EXPECT_EQ(scenetest::CountErrors(message), before + 1) << c.name;
        EXPECT_EQ(c.child->GetParent(), oldParent) << c.name;
    }
    // After the refusals the tree is still root, middle, leaf, and leaf follows root to (4, 5, 6).
    root.SetPosition(4, 5, 6);  // would loop through the cycle
    ExpectNear(leaf.GetPosition(), Vector3(4, 5, 6));
}

TEST_F(TransformTest, ReparentingToTheSameParentMovesToTheEnd) {
    Transform parent, a, b;
    a.SetParent(&parent);
    b.SetParent(&parent);
    // Parenting a to its current parent again moves it to the end of the child list.
    a.SetParent(&parent);
    EXPECT_EQ(parent.GetChild(0), &b);
    EXPECT_EQ(parent.GetChild(1), &a);
    // An index past the end gives nullptr.
    EXPECT_EQ(parent.GetChild(2), nullptr);
    a.SetParent(static_cast<Transform*>(nullptr));
    EXPECT_EQ(parent.GetChildren().size(), 1u);
}

// Random edits of a random tree keep every transform's spaces consistent.
TEST_F(TransformTest, RandomEditsKeepSpacesConsistent) {
    // A fixed seed makes a failing edit sequence repeat.
    std::mt19937 rng(12);
    // Scales stay within 0.5 to 2, so none is zero or negative, and angles stay within ±170
    // degrees.
    std::uniform_real_distribution<float> value(-5, 5), positive(0.5f, 2.0f), angle(-170, 170);
    std::vector<std::unique_ptr<Transform>> nodes;
    for (int i = 0; i < 12; ++i) {
        nodes.push_back(std::make_unique<Transform>());
        // Each node is parented to an earlier one, so the tree has no cycle.
        if (i > 0) nodes[i]->SetParent(nodes[rng() % i].get());
    }
    for (int step = 0; step < 400; ++step) {
        Transform& t = *nodes[rng() % nodes.size()];
        switch (rng() % 6) {
            case 0: t.SetPosition(value(rng), value(rng), value(rng)); break;
            case 1: t.SetLocalPosition(value(rng), value(rng), value(rng)); break;
            case 2: t.SetRotation(angle(rng), angle(rng), angle(rng)); break;
            case 3: t.SetLocalRotation(angle(rng), angle(rng), angle(rng)); break;
            case 4: t.SetLocalScale(positive(rng), positive(rng), positive(rng)); break;
            case 5: t.SetScaleX(positive(rng)); break;
        }
        // After each edit, every node's world translation must match GetPosition, and parent world
        // times local must match world element by element.
        for (const auto& n : nodes) {
            ExpectNear(n->worldMatrix.GetTranslation(), n->GetPosition(), 1e-2f, "position");
            if (n->GetParent() == nullptr) continue;
            const orv::Matrix3x4 composed = n->GetParent()->worldMatrix * n->localMatrix;
            for (int e = 0; e < 12; ++e) ASSERT_NEAR(composed[e], n->worldMatrix[e], 2e-2f) << "element " << e;
        }
    }
}

TEST_F(TransformTest, OriginChangeMarksDirty) {
    Transform t;
    t.SetDirty(false);
    // An origin change marks the transform dirty but moves neither the position nor the matrices.
    t.SetOriginY(0.5f);
    EXPECT_TRUE(t.IsDirty());
    EXPECT_EQ(t.GetOrigin().y, 0.5f);
    EXPECT_EQ(t.GetPosition(), Vector3(0, 0, 0)) << "the origin is not part of the matrices";
    t.SetDirty(false);
    // x is already 0 and y already 0.5, so nothing changes.
    t.SetOrigin(0.0f, 0.5f);
    EXPECT_FALSE(t.IsDirty()) << "unchanged";
}

TEST_F(TransformTest, BindingExposesTheSlotOrKeepsTheOldSet) {
    static int freedSets = 0;
    static bool hasBlock = true;
    orv::TransformGpu::hasTransformBlock = [](orv::Pipeline*) { return hasBlock; };
    // The set pointer encodes slot + 100, so the test can tell which slot was bound.
    orv::TransformGpu::allocateSlotSet = [](orv::Pipeline*, int32_t slot) { return reinterpret_cast<void*>(intptr_t(slot + 100)); };
    orv::TransformGpu::freeSet = [](void*) { ++freedSets; };
    // Installed after the hooks and fresh, so the next slot handed out is 0.
    scenetest::CpuTransformPool::Install();

    Transform t(true);
    ASSERT_EQ(t.bufferSlot, 0);
    t.SetDirty(false);
    // With a transform block, slot 0's set (100) is bound and the transform is marked dirty for
    // upload.
    t.BindTransformBuffer(nullptr);
    EXPECT_EQ(t.descriptorSet, reinterpret_cast<void*>(intptr_t(100)));
    EXPECT_TRUE(t.IsDirty());

    // Without a block, one error is logged, the old set is kept and nothing is freed.
    hasBlock = false;
    const std::string message = "There is no ORV_TRANSFORM buffer attached to this material.";
    const size_t before = scenetest::CountErrors(message);
    t.BindTransformBuffer(nullptr);
    EXPECT_EQ(scenetest::CountErrors(message), before + 1);
    EXPECT_EQ(t.descriptorSet, reinterpret_cast<void*>(intptr_t(100))) << "keeps the old set";
    EXPECT_EQ(freedSets, 0);

    hasBlock = true;
    Transform unslotted;
    // A transform with no slot binds nothing.
    unslotted.BindTransformBuffer(nullptr);
    EXPECT_EQ(unslotted.descriptorSet, nullptr) << "no slot, nothing bound";
}

}  // namespace
