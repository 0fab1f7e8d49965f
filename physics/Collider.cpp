/*
 * Places colliders in world space from their body's transform, keeps their broad-phase tree
 * entries in step with each move, and gives the simulation's search its pair filter and its box
 * overlap test. Every position change reads the old world position first, because the tree is told
 * both where the entry was and where it now is.
 */
#include "physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "physics/Body.h"
#include "physics/Simulation.h"

namespace talPhys {

Collider::Collider(Body* owningBody) : body(owningBody) {}

Collider::~Collider() { type = kBase; }

void Collider::MoveTreeEntry(const orv::Vector3& from) {
    if (body != nullptr && body->owner != nullptr) body->owner->tree.Move(this, from, GetWorldPosition());
}

void Collider::UpdateTransform() {
    const orv::Vector3 old = GetWorldPosition();
    // Needs a non-null body, because the body's transform is read directly.
    orv::Matrix3x4::Multiply(body->transform, worldTransform, localTransform);
    MoveTreeEntry(old);
}

void Collider::SetLocalPosition(const orv::Vector3& position) {
    localTransform.m[9] = position.x;
    localTransform.m[10] = position.y;
    localTransform.m[11] = position.z;
    UpdateTransform();
}

void Collider::SetWorldPosition(const orv::Vector3& position) {
    const orv::Vector3 old = GetWorldPosition();
    worldTransform.m[9] = position.x;
    worldTransform.m[10] = position.y;
    worldTransform.m[11] = position.z;
    MoveTreeEntry(old);
}

bool Collider::CanCollide(const Collider& searcher) const {
    if (type == kBase) return false;
    if ((layerMask & searcher.layerMask) == 0) return false;
    // Two colliders on one moving body never pair with each other; two on the world body may.
    if (body != searcher.body) return true;
    return body != nullptr && body->IsWorldBody();
}

bool Collider::HasContactWith(const Collider* other) const {
    return std::any_of(contacts.begin(), contacts.end(), [other](const Contact& c) { return c.b == other; });
}

bool Collider::Overlap(const Collider& c, const Collider& o) {
    const orv::Vector3 pc = c.GetWorldPosition(), po = o.GetWorldPosition();
    const orv::Vector3& hc = c.halfExtents;
    const orv::Vector3& ho = o.halfExtents;
    // Two intervals are apart only when the gap between them is strictly positive. Centres 0 and 2
    // with half extents 1 give gaps -4 and 0, so those boxes touch and count as overlapping.
    auto apart = [](float p, float h, float q, float k) { return p - h - (q + k) > 0.0f || q - k - (p + h) > 0.0f; };
    return !(apart(pc.x, hc.x, po.x, ho.x) || apart(pc.y, hc.y, po.y, ho.y) || apart(pc.z, hc.z, po.z, ho.z));
}

AABB::AABB(Body* owningBody, const orv::Vector3& size, const orv::Vector3& position) : Collider(owningBody) {
    type = kBox;
    halfExtents = size / 2.0f;
    SetLocalPosition(position);
    const orv::Vector3& h = halfExtents;
    // Size (1, 1, 1) gives half extents 0.5 and a radius of about 0.866, the distance from the
    // centre to a corner.
    boundingRadius = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
}

Sphere::Sphere(Body* owningBody, float r, const orv::Vector3& position) : Collider(owningBody), radius(r) {
    type = kSphere;
    SetLocalPosition(position);
    halfExtents = orv::Vector3(r, r, r);
    boundingRadius = r;
}

}  // namespace talPhys
