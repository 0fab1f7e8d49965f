/*
 * Places 2D box colliders and clips kinematic moves against them. WorldBox builds each box's
 * rectangle in double precision from a transform's local position and scale. ResolveMovement clips
 * the movement's x against every other box, then its y with the box shifted by the clipped x,
 * leaving kSkin between the boxes. Enabled boxes live in a function-local static registry. A
 * static initializer hooks both registries into their per-frame update stages.
 */
#include "scene/BoxCollider2D.h"

#include "core/BaseObject.h"
#include "scene/Transform.h"

namespace orv {

namespace {

// A box in double precision: left, right, bottom, top.
struct Box {
    double left, right, bottom, top;
};

Box WorldBox(const BoxCollider2D& collider, double moveX) {
    // boxTransform wins over the owner's transform. With neither, the scale is 1 and the position
    // 0.
    const Transform* t = collider.boxTransform != nullptr ? collider.boxTransform : collider.transform;
    const double sx = t != nullptr ? t->localScale.x : 1.0, sy = t != nullptr ? t->localScale.y : 1.0;
    const double px = t != nullptr ? t->localPosition.x : 0.0, py = t != nullptr ? t->localPosition.y : 0.0;
    // moveX shifts the box along x only, so the y pass tests the box at its x-clipped position.
    const double cx = collider.offset.x * sx + px + moveX, cy = collider.offset.y * sy + py;
    const double w = collider.size.x * sx, h = collider.size.y * sy;
    return {cx - 0.5 * w, cx + 0.5 * w, cy - 0.5 * h, cy + 0.5 * h};
}

// Inclusive: the intervals share at least one point.
bool Overlap(double lowA, double highA, double lowB, double highB) { return lowA <= highB && highA >= lowB; }

// Clips `move` along one axis against B; -1 low side hit, 1 high side, 0 none.
int ClipAxis(double lowA, double highA, double lowB, double highB, float& move) {
    const double skin = static_cast<double>(BoxCollider2D::kSkin);
    // Clips only when A starts wholly beyond B on that side and the move would cross B's edge. For
    // example, lowA 5, highB 3 and move -4 give 5 - 4 = 1 < 3, so move becomes 3 - 5 + 0.00025 =
    // -1.99975 and the result is -1. Intervals that already overlap fall through to 0.
    if (lowA > highB && lowA + move < highB) {
        move = static_cast<float>(highB - lowA + skin);
        return -1;
    }
    if (lowB > highA && highA + move > lowB) {
        move = static_cast<float>(lowB - highA - skin);
        return 1;
    }
    return 0;
}

// The && runs the BoxColliders2D registration only when the Colliders2D one returns true.
bool UpdateStagesRegistered = Component::RegisterUpdateCallback(UpdateStage::Colliders2D, [] {
    Collider2D::Registry().UpdateAll();
}) && Component::RegisterUpdateCallback(UpdateStage::BoxColliders2D, [] { BoxCollider2D::Registry().UpdateAll(); });

}  // namespace

ComponentRegistry<Collider2D>& Collider2D::Registry() {
    static ComponentRegistry<Collider2D> registry;
    return registry;
}

ComponentRegistry<BoxCollider2D>& BoxCollider2D::Registry() {
    static ComponentRegistry<BoxCollider2D> registry;
    return registry;
}

BoxCollider2D::~BoxCollider2D() {
    (void)UpdateStagesRegistered;
    // Leaves the registry whether or not it is still attached.
    Registry().Remove(this);
    if (owner == nullptr) return;
    // Destroyed straight through its handle while still attached: the owner drops its entry
    // (running OnDisable and OnDetach; the handle's destroy step is already under way).
    for (size_t i = 0; i < owner->components.size(); ++i) {
        // Finds its own entry by comparing each component's Get() with this, and removes only the
        // first match.
        if (owner->components[i]->Get() == this) {
            owner->RemoveComponent(static_cast<int32_t>(i));
            return;
        }
    }
}

void BoxCollider2D::OnEnable() { Registry().Add(this); }

void BoxCollider2D::OnDisable() { Registry().Remove(this); }

int BoxCollider2D::ResolveAxis(const BoxCollider2D& other, float& dx, float& dy, const bool& xPass) const {
    const Box a = WorldBox(*this, xPass ? 0.0 : static_cast<double>(dx));
    const Box b = WorldBox(other, 0.0);
    // A box is clipped along x only when the vertical intervals overlap, inclusively, so boxes
    // whose edges merely touch still block.
    if (xPass) return Overlap(a.bottom, a.top, b.bottom, b.top) ? ClipAxis(a.left, a.right, b.left, b.right, dx) : 0;
    return Overlap(a.left, a.right, b.left, b.right) ? ClipAxis(a.bottom, a.top, b.bottom, b.top, dy) : 0;
}

Vector2 BoxCollider2D::ResolveMovement(const std::vector<BoxCollider2D*>& others, Vector2& movement) const {
    Vector2 sides(0, 0);
    for (const bool xPass : {true, false}) {
        float& side = xPass ? sides.x : sides.y;
        for (const BoxCollider2D* other : others) {
            if (other == nullptr) continue;
            // movement is passed by reference, so each box sees the movement already clipped by
            // earlier boxes.
            const int hit = ResolveAxis(*other, movement.x, movement.y, xPass);
            // Only the first hit on an axis is reported, although later boxes may clip that axis
            // further.
            if (side == 0.0f && hit != 0) side = static_cast<float>(hit);
        }
    }
    return sides;
}

}  // namespace orv
