#pragma once
#include <cstdint>
#include <vector>

#include "core/Vector3.h"
#include "physics/Body.h"
#include "physics/Collider.h"
#include "physics/Pool.h"
#include "scene/Octree.h"

namespace talPhys {

/// The broad-phase index: every collider at its world position.
using BroadPhaseTree = orv::octree<Collider*, 8>;

/// A small rigid-body world: bodies fall under gravity, colliders found overlapping through a
/// broad-phase octree are pushed apart with a mass-weighted position correction and velocity
/// change, at a fixed step. Records come from fixed-capacity pools. Main thread only.
class Simulation {
public:
    /// Pools of the given capacities (the third is not used); logs "Simulation Created!".
    Simulation(uint32_t bodyCapacity, uint32_t boxCapacity, uint32_t unusedCapacity, uint32_t sphereCapacity);
    /// Destroys every live body and collider, then frees the pools.
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    /// The first simulation constructed and still alive, or null.
    static Simulation* First();

    /// Adds `frameTime` seconds to the accumulator and runs fixed steps of `fixedStep` while more
    /// than one step is stored, at most `maxSteps`. When the cap is hit with time left, logs
    /// "Physics frame(s) skipped. maximum steps exceeded." and restarts the accumulator at
    /// `frameTime`. Returns the number of steps run.
    int Update(float fixedStep, float frameTime, int maxSteps);
    /// One step of `dt` seconds: integrate and search, resolve box pairs, apply the responses.
    void Step(float dt);

    /// A box collider of full side lengths `size` on the world body at `position`; null (with
    /// a logged error) when the box pool is full.
    AABB* CreateBox(const orv::Vector3& size, const orv::Vector3& position);
    /// A sphere collider on the world body; null when the sphere pool is full.
    Sphere* CreateSphere(float radius, const orv::Vector3& position);
    /// A body carrying `count` colliders from `colliders`, appended to the integrated bodies;
    /// null when the body pool is full.
    Body* CreateBody(Collider* const* colliders, uint8_t count, const orv::Vector3& position, float mass,
                     const orv::Vector3& velocity, const orv::Vector3& extra);
    /// Detaches the collider from its body, removes its broad-phase entry, frees its slot and
    /// nulls the pointer. Nothing for null or a collider of another simulation.
    void DestroyCollider(Collider*& collider);
    /// Removes the body from the integrated list, frees its slot (its colliders return to the
    /// world body) and nulls the pointer. Nothing for null or a body of another simulation.
    void DestroyBody(Body*& body);
    /// Every live box, in slot order.
    std::vector<Collider*> GetBoxes() const;

    /// The accumulated time not yet simulated (seconds).
    float GetAccumulator() const { return accumulator; }
    /// The largest bounding radius of any live collider (units).
    float GetLargestRadius() const { return largestRadius; }
    /// Colliders whose bounding radius exceeds this are paired by a direct test instead of
    /// widening every broad-phase query to their size (units).
    static constexpr float kLargeRadius = 4.0f;

    Body worldBody;                          ///< immovable; holds colliders of no body
    BroadPhaseTree tree;                     ///< every collider at its world position
    std::vector<Body*> bodies;               ///< integrated, in creation order
    Pool<Body> bodyPool;
    Pool<AABB> boxPool;
    Pool<Sphere> spherePool;
    float reserved = 50.0f;                  ///< not read
    orv::Vector3 gravity{0.0f, -10.0f, 0.0f};  ///< units/s²

private:
    // A collider of `pool` on the world body; null (with a logged error) when the pool is full.
    template <class T, class... Args>
    T* CreateCollider(Pool<T>& pool, const char* what, Args&&... args);
    // Raises the largest radii to the collider's and lists it when it is large.
    void NoteCollider(Collider& collider);
    // The largest radius from every live collider.
    void RecomputeLargestRadius();
    // The contact search of one collider against the broad-phase tree.
    void FindContacts(Collider& collider);
    // The response of one box pair.
    static void ResolveBoxContact(Contact& contact);
    // Adds every contact's response to its bodies and clears the lists.
    void ApplyContacts();

    float accumulator = 0.0f;
    float largestRadius = 0.0f;
    float largestSmallRadius = 0.0f;          // of colliders up to kLargeRadius
    std::vector<Collider*> largeColliders;    // above kLargeRadius, in creation order
    std::vector<Collider*> candidates;        // the broad-phase query's results, reused
    bool recomputeRadius = false;
};

}  // namespace talPhys
