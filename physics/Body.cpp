/*
 * Holds a body's mass, velocity, position and its array of colliders, and moves colliders between
 * this body and its simulation's world body. Every change to the array reallocates it at its exact
 * size and re-places each collider with UpdateTransform, which also moves that collider's tree
 * entry.
 */
#include "physics/Body.h"

#include <algorithm>

#include "physics/Collider.h"
#include "physics/Simulation.h"

namespace talPhys {

Body::Body(Simulation* simulation, const orv::Vector3& position, float bodyMass, const orv::Vector3& startVelocity,
           const orv::Vector3& extraVector)
    : owner(simulation), mass(bodyMass), velocity(startVelocity), extra(extraVector) {
    // Only the translation is written; the transform starts as identity, so the body stays
    // unrotated.
    SetPosition(position);
}

Body::~Body() { DetachAll(); }

// The world body is a member of the simulation, so it is recognised by its address.
bool Body::IsWorldBody() const { return owner != nullptr && this == &owner->worldBody; }

void Body::SetPosition(const orv::Vector3& position) {
    transform.m[9] = position.x;
    transform.m[10] = position.y;
    transform.m[11] = position.z;
}

void Body::DetachAll() {
    // A detached collider returns to its own simulation's world body at its local position.
    for (uint8_t i = 0; i < colliderCount; ++i) {
        Collider* collider = colliders[i];
        if (collider == nullptr) continue;
        // The world body sits at the origin with an identity transform, so a collider at local
        // (2.3, -1.2, 0) on a body at (5, 0, 0) moves from world (7.3, -1.2, 0) back to (2.3,
        // -1.2, 0).
        collider->body = owner != nullptr ? &owner->worldBody : nullptr;
        if (collider->body != nullptr) collider->UpdateTransform();
    }
    delete[] colliders;
    colliders = nullptr;
    colliderCount = 0;
}

void Body::SetColliders(Collider* const* array, uint8_t count) {
    DetachAll();
    // Null entries (a creator that found its pool full) are left out.
    const uint8_t live = array == nullptr ? 0 : static_cast<uint8_t>(std::count_if(array, array + count, [](Collider* c) { return c != nullptr; }));
    // With no live colliders the array stays null and the count stays 0, which is the empty state.
    if (live == 0) return;
    colliders = new Collider*[live];
    std::copy_if(array, array + count, colliders, [](Collider* c) { return c != nullptr; });
    colliderCount = live;
    for (uint8_t i = 0; i < live; ++i) {
        colliders[i]->body = this;
        colliders[i]->UpdateTransform();
    }
}

bool Body::RemoveCollider(Collider* collider) {
    Collider** end = colliders + colliderCount;
    Collider** found = std::find(colliders, end, collider);
    if (found == end) return false;
    // Keep the array at the exact count.
    Collider** kept = colliderCount > 1 ? new Collider*[colliderCount - 1] : nullptr;
    std::copy(colliders, found, kept);
    std::copy(found + 1, end, kept + (found - colliders));
    delete[] colliders;
    colliders = kept;
    --colliderCount;
    collider->body = owner != nullptr ? &owner->worldBody : nullptr;
    if (collider->body != nullptr) collider->UpdateTransform();
    return true;
}

}  // namespace talPhys
