// 2D box colliders: move-and-slide cases, the registry kept through enable, disable and
// destruction, and the per-frame stages.
#include <gtest/gtest.h>

#include "scene/BoxCollider2D.h"
#include "scene/Object2D.h"
#include "scene/Transform.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::BoxCollider2D;
using orv::Vector2;

// A box of `width` x `height` centred at (x, y), placed by its own transform.
struct PlacedBox {
    // The collider reads its position through boxTransform, so the transform is declared first and
    // lives exactly as long as the collider.
    orv::Transform transform;
    BoxCollider2D collider;
    PlacedBox(float x, float y, float width = 1, float height = 1) {
        transform.localPosition = orv::Vector3(x, y, 0);
        collider.boxTransform = &transform;
        collider.size = Vector2(width, height);
    }
};

// ResolveAxis clips one component of a move against another box and returns the side it hit: 1
// when moving positive, -1 when moving negative, 0 for no clip. A hit stops 0.00025 short of
// contact. Example: a unit box at 0 moving +5 toward a box at 2.5, whose left edge is at 2, stops
// at 2 - 0.5 - 0.00025 = 1.49975.
TEST(BoxCollider2DTest, ResolveAxisCases) {
    struct Case {
        float otherX, otherY;  // the other unit box's centre
        Vector2 move;
        bool xPass;
        float expected;  // the clipped component
        int side;
        const char* what;
    };
    const Case cases[] = {
        {2.5f, 0, {5, 0}, true, 1.5f - 0.00025f, 1, "right into a box whose left edge is at 2"},
        {6.0f, 0, {5, 0}, true, 5.0f, 0, "left edge exactly at 5.5: strict test, no clip"},
        {-2.5f, 0, {-5, 0}, true, -1.5f + 0.00025f, -1, "left into a box"},
        {0, -1.0f, {0, -3}, false, -3.0f, 0, "resting exactly on a box: not wholly above it"},
        {0, -2.0f, {0, -3}, false, -1.0f + 0.00025f, -1, "falling onto a box"},
        {1.0f, 3.0f, {0, 5}, false, 2.0f - 0.00025f, 1, "boxes touching in x still overlap in x"},
        {2.5f, 0, {1.2f, 0}, true, 1.2f, 0, "a move of over a unit that reaches nothing reports no hit"},
        {0, -3.0f, {0, -1.7f}, false, -1.7f, 0, "likewise downward"},
    };
    for (const Case& c : cases) {
        PlacedBox a(0, 0), b(c.otherX, c.otherY);
        float dx = c.move.x, dy = c.move.y;
        // Only the component on the tested axis is compared; the other one is left unchecked.
        const int side = a.collider.ResolveAxis(b.collider, dx, dy, c.xPass);
        EXPECT_EQ(side, c.side) << c.what;
        EXPECT_FLOAT_EQ(c.xPass ? dx : dy, c.expected) << c.what;
    }
}

TEST(BoxCollider2DTest, MovementSlidesAlongAWallAndLandsOnAFloor) {
    // The wall's left edge is at 1.5 and the floor's top is at -1.5. So a move of (3, -4) for a
    // unit box at the origin is cut to 1 - 0.00025 in x and -1 + 0.00025 in y.
    PlacedBox mover(0, 0), wall(2, 0, 1, 10), floor(0, -2, 10, 1), self(0, 0);
    Vector2 movement(3, -4);
    // The list includes the mover's own collider, which does not block its move.
    const std::vector<BoxCollider2D*> others = {&mover.collider, &wall.collider, &floor.collider};
    const Vector2 sides = mover.collider.ResolveMovement(others, movement);
    // Each component of the result holds the side hit on that axis.
    EXPECT_EQ(sides, Vector2(1, -1));
    EXPECT_FLOAT_EQ(movement.x, 1.0f - 0.00025f);
    EXPECT_FLOAT_EQ(movement.y, -1.0f + 0.00025f);
    // Overlapping boxes are not pushed out.
    Vector2 stay(1, 1);
    // self sits at the mover's position, so the two boxes overlap from the start; the move is left
    // as it was and no side is reported.
    EXPECT_EQ(mover.collider.ResolveMovement({&self.collider}, stay), Vector2(0, 0));
    EXPECT_EQ(stay, Vector2(1, 1));
}

class BoxColliderRegistryTest : public scenetest::SceneTest {};

TEST_F(BoxColliderRegistryTest, EnabledCollidersAreListedUntilRemovedOrDestroyed) {
    scenetest::CpuTransformPool::Install();
    auto& registry = BoxCollider2D::Registry();
    // The registry is shared, so counts are compared with the count before this test.
    const size_t before = registry.Count();
    orv::Object2D object("holder");
    auto first = object.AddComponent<BoxCollider2D>();
    auto second = object.AddComponent<BoxCollider2D>();
    EXPECT_EQ(registry.Count(), before + 2);
    // An attached collider's transform points to its owner's 2D transform.
    EXPECT_EQ(first->transform, &object.GetTransform2D());
    object.RemoveComponent(first);
    EXPECT_EQ(registry.Count(), before + 1);
    object.RemoveComponent(first);  // a second removal only warns
    // Destroyed through its handle while attached: the owner drops it and it leaves the list.
    second.Destroy();
    EXPECT_EQ(registry.Count(), before);
    EXPECT_TRUE(object.components.empty());
    // Both collider update stages have a callback registered.
    EXPECT_NE(orv::Component::updateCallbacks[static_cast<size_t>(orv::UpdateStage::BoxColliders2D)], nullptr);
    EXPECT_NE(orv::Component::updateCallbacks[static_cast<size_t>(orv::UpdateStage::Colliders2D)], nullptr);
}

}  // namespace
