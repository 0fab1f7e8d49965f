#pragma once
#include <cstdint>

#include "core/Matrix3x4.h"
#include "core/Vector3.h"

namespace talPhys {

class Collider;
class Simulation;

/// A rigid body: mass, position (the translation of `transform`; the rotation part never
/// changes) and linear velocity, carrying up to 255 colliders. Lives in the simulation's body
/// pool; the world body is embedded in its simulation.
class Body {
public:
    /// No colliders, identity transform at `position`.
    Body(Simulation* owner, const orv::Vector3& position, float mass, const orv::Vector3& velocity,
         const orv::Vector3& extra);
    /// Detaches every collider (they return to the world body).
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    /// Detaches the current colliders, then hangs the given ones on this body and places them.
    void SetColliders(Collider* const* array, uint8_t count);
    /// Takes one collider off this body (it returns to the world body); false when absent.
    bool RemoveCollider(Collider* collider);
    /// The translation of the transform.
    orv::Vector3 GetPosition() const { return transform.GetTranslation(); }
    /// Moves the body; its colliders follow at the next refresh.
    void SetPosition(const orv::Vector3& position);
    /// Whether this is its simulation's world body.
    bool IsWorldBody() const;

    Simulation* owner = nullptr;       ///< not owned
    Collider** colliders = nullptr;    ///< exactly colliderCount entries; null when empty
    uint8_t colliderCount = 0;
    float mass = 0.0f;                 ///< 0: immovable
    orv::Matrix3x4 transform = orv::Matrix3x4::identity;
    orv::Vector3 velocity{};           ///< units/s
    orv::Vector3 extra{};              ///< given at creation, not read by the step

private:
    void DetachAll();
};

}  // namespace talPhys
