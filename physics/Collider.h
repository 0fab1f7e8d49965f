#pragma once
// Colliders of the rigid-body library: axis-aligned boxes and spheres (handled as boxes of their
// radius), hung on a body or on the simulation's immovable world body.
#include <cstdint>
#include <vector>

#include "core/Matrix3x4.h"
#include "core/Vector3.h"

namespace talPhys {

class Body;
class Collider;

/// One overlapping pair found by collider `a`'s search in a step, with the responses the
/// resolve pass computes for both bodies. Cleared at the end of every step.
struct Contact {
    Collider* a = nullptr;              ///< the collider whose search found the pair
    Collider* b = nullptr;              ///< the other collider
    orv::Vector3 normal{};              ///< unit axis along which a must move away from b
    float reserved = 0.0f;              ///< not read
    orv::Vector3 velocityChangeA{};     ///< added to a's body velocity (units/s)
    orv::Vector3 velocityChangeB{};     ///< added to b's body velocity (units/s)
    orv::Vector3 correctionA{};         ///< added to a's body position (units)
    orv::Vector3 correctionB{};         ///< added to b's body position (units)
};

/// Base of the collider records. Records live in the simulation's pools; callers keep raw
/// pointers. The kind is a plain field (0 base, 1 box, 2 sphere): the broad phase reads it for
/// every candidate, and a destroyed record reads as kind 0.
class Collider {
public:
    /// Kinds returned by GetType.
    static constexpr uint16_t kBase = 0, kBox = 1, kSphere = 2;
    /// Bit of `flags`: the collider's own search found an overlap this step.
    static constexpr uint8_t kTouching = 4;

    /// Kind 0, identity transforms, layer mask 1, no flags, on `body`.
    explicit Collider(Body* body);
    /// Restores kind 0 and releases the contact list.
    ~Collider();
    Collider(const Collider&) = delete;
    Collider& operator=(const Collider&) = delete;

    /// 0 for the base, 1 for a box, 2 for a sphere.
    uint16_t GetType() const { return type; }
    /// The translation of the world transform: the point the broad-phase tree stores.
    orv::Vector3 GetWorldPosition() const { return worldTransform.GetTranslation(); }
    /// Sets the position on the body and refreshes the world transform.
    void SetLocalPosition(const orv::Vector3& position);
    /// world = body transform * local; moves the tree entry of the body's simulation.
    void UpdateTransform();
    /// Overwrites the world translation and moves the tree entry.
    void SetWorldPosition(const orv::Vector3& position);
    /// Whether `searcher`'s search may pair with this collider: not a base record, a shared
    /// layer bit, and different bodies unless both hang on the world body.
    bool CanCollide(const Collider& searcher) const;
    /// Whether this collider's contact list already pairs it with `other` as b.
    bool HasContactWith(const Collider* other) const;
    /// Whether the two boxes (spheres by their extents) overlap, touching faces included.
    static bool Overlap(const Collider& c, const Collider& o);

    float boundingRadius = 0.0f;                          ///< sphere around the box (units)
    orv::Vector3 halfExtents{};                           ///< half side lengths (units)
    orv::Matrix3x4 worldTransform = orv::Matrix3x4::identity;  ///< translation = world position
    orv::Matrix3x4 localTransform = orv::Matrix3x4::identity;  ///< only the translation is set
    uint64_t layerMask = 1;                               ///< pairs need a shared bit
    uint8_t flags = 0;                                    ///< kTouching
    std::vector<Contact> contacts;                        ///< found by this collider this step
    Body* body = nullptr;                                 ///< the body it hangs on (not owned)

protected:
    uint16_t type = kBase;

private:
    // Moves the tree entry from `from` to the current world position.
    void MoveTreeEntry(const orv::Vector3& from);
};

/// An axis-aligned box of full side lengths `size`.
class AABB : public Collider {
public:
    /// Kind 1, half extents size / 2, bounding radius their length, at local `position`.
    AABB(Body* body, const orv::Vector3& size, const orv::Vector3& position);
};

/// A sphere, resolved as the box of its radius.
class Sphere : public Collider {
public:
    /// Kind 2, half extents (r, r, r), bounding radius r, at local `position`.
    Sphere(Body* body, float radius, const orv::Vector3& position);
    float radius = 0.0f;  ///< units
};

}  // namespace talPhys
