/*
 * Owns the pools of bodies and colliders, the list of moving bodies, the broad-phase tree and the
 * collider radius bookkeeping, and advances them in fixed steps. Each Step integrates every listed
 * body, refreshes its colliders and lets them search; box pairs are then resolved and applied in
 * one pass. Colliders always start on the world body, which is never listed and so never moves or
 * searches.
 */
#include "physics/Simulation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

#include "physics/DebugDraw.h"
#include "physics/TalPhysLog.h"

namespace talPhys {

using orv::Vector3;

namespace {
// The first simulation constructed; cleared when it is destroyed, so nothing is ever placed
// through a dead simulation.
Simulation* firstSimulation = nullptr;

// Broad-phase tree: a 200-unit cube around the origin, grown on demand.
constexpr float kTreeHalfExtent = 100.0f;
constexpr int kTreeDepth = 10;

void PoolFull(const char* what, uint32_t capacity) {
    LogError(std::string("Failed to create ") + what + ": the pool of " + std::to_string(capacity) + " is full.");
}
}  // namespace

// The world body has mass 0, so contact resolution never moves it.
Simulation::Simulation(uint32_t bodyCapacity, uint32_t boxCapacity, uint32_t, uint32_t sphereCapacity)
    : worldBody(this, orv::Vector3(), 0.0f, orv::Vector3(), orv::Vector3()),
      tree(orv::Vector3(-kTreeHalfExtent, -kTreeHalfExtent, -kTreeHalfExtent),
           orv::Vector3(kTreeHalfExtent, kTreeHalfExtent, kTreeHalfExtent), kTreeDepth),
      bodyPool(bodyCapacity),
      boxPool(boxCapacity),
      spherePool(sphereCapacity) {
    if (firstSimulation == nullptr) firstSimulation = this;
    Log("Simulation Created!");
}

Simulation::~Simulation() {
    if (firstSimulation == this) firstSimulation = nullptr;
    // Live records are destroyed before their pools release the storage, so bodies' collider
    // arrays and colliders' contact lists are freed too.
    bodyPool.ForEachTaken([this](Body& body) { bodyPool.Free(&body); });
    boxPool.ForEachTaken([this](AABB& box) { boxPool.Free(&box); });
    spherePool.ForEachTaken([this](Sphere& sphere) { spherePool.Free(&sphere); });
}

Simulation* Simulation::First() { return firstSimulation; }

int Simulation::Update(float fixedStep, float frameTime, int maxSteps) {
    accumulator += frameTime;
    int steps = 0;
    // The comparison is strict: with a step of 1/60 s and 0.04 s owed, two steps run and about
    // 0.0067 s carries over.
    while (accumulator > fixedStep && steps < maxSteps) {
        ++steps;
        accumulator -= fixedStep;
        Step(fixedStep);
    }
    // At 60 steps/s a 0.5 s frame hits the cap of 10 steps (0.167 s) and still owes more than a
    // step, which is reported.
    if (steps == maxSteps && accumulator > fixedStep) {
        LogError("Physics frame(s) skipped. maximum steps exceeded.");
        accumulator = frameTime;
    }
    return steps;
}

void Simulation::Step(float dt) {
    // The rescan is deferred from DestroyCollider, so several removals cost only one rescan.
    if (recomputeRadius) RecomputeLargestRadius();
    // Integrate and search: later bodies are searched against earlier ones at their new
    // positions and against later ones at their old positions.
    const orv::Vector3 gravityStep = gravity * dt;
    for (Body* body : bodies) {
        // Velocity changes before position, so the move uses this step's velocity.
        body->velocity += gravityStep;
        body->SetPosition(body->GetPosition() + body->velocity * dt);
        for (uint8_t i = 0; i < body->colliderCount; ++i) body->colliders[i]->UpdateTransform();
        for (uint8_t i = 0; i < body->colliderCount; ++i) FindContacts(*body->colliders[i]);
    }
    for (Body* body : bodies)
        for (uint8_t i = 0; i < body->colliderCount; ++i)
            for (Contact& contact : body->colliders[i]->contacts)
                if ((contact.a->GetType() | contact.b->GetType()) == Collider::kBox) ResolveBoxContact(contact);
    ApplyContacts();
}

void Simulation::FindContacts(Collider& c) {
    // Cleared on every call, so the flag reflects only this step's search.
    c.flags &= static_cast<uint8_t>(~Collider::kTouching);
    if (c.GetType() == Collider::kBase) return;
    const Vector3 position = c.GetWorldPosition();
    auto consider = [&](Collider* o) {
        if (o == &c || !o->CanCollide(c)) return;
        const Vector3 p = o->GetWorldPosition();
        const float dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
        const float reach = c.boundingRadius + o->boundingRadius;
        // The squared distance is compared with the summed bounding radii, which rejects far pairs
        // before the box test runs.
        if (dx * dx + dy * dy + dz * dz > reach * reach || !Collider::Overlap(c, *o)) return;
        c.flags |= Collider::kTouching;
        // If o's earlier search already recorded c, the pair is kept only once so it is not
        // resolved twice.
        if (!o->HasContactWith(&c)) c.contacts.push_back(Contact{&c, o});
    };
    // A pair needs distance <= both radii, so the tree query reaches every small collider that
    // can touch c; the few large ones (a floor) are tested directly, so that one huge box does
    // not make every query cover the whole world. The pairs found are the same as with one query
    // of the largest radius plus any margin.
    tree.FindInRadius(position, c.boundingRadius + largestSmallRadius, candidates);
    for (Collider* o : candidates)
        if (o->boundingRadius <= kLargeRadius) consider(o);
    for (Collider* o : largeColliders) consider(o);
}

void Simulation::ResolveBoxContact(Contact& contact) {
    const Collider& a = *contact.a;
    const Collider& b = *contact.b;
    const orv::Vector3 pa = a.GetWorldPosition(), pb = b.GetWorldPosition();
    const orv::Vector3 aMin = pa - a.halfExtents, aMax = pa + a.halfExtents;
    const orv::Vector3 bMin = pb - b.halfExtents, bMax = pb + b.halfExtents;

    // The axis of least normalised penetration; ties keep the earlier axis.
    const float aLow[3] = {aMin.x, aMin.y, aMin.z}, aHigh[3] = {aMax.x, aMax.y, aMax.z};
    const float bLow[3] = {bMin.x, bMin.y, bMin.z}, bHigh[3] = {bMax.x, bMax.y, bMax.z};
    const float sum[3] = {a.halfExtents.x + b.halfExtents.x, a.halfExtents.y + b.halfExtents.y,
                          a.halfExtents.z + b.halfExtents.z};
    float best = FLT_MAX;
    int axis = 0;
    float sign = -1.0f;
    for (int i = 0; i < 3; ++i) {
        // Dividing by the summed half extents compares axes relative to box size. With a centred
        // at 0 and b at 1.5 on x, both with half extent 1, the values are -1.75 and -0.25; -1.75
        // wins, so a is pushed toward low x.
        const float towardLow = (aLow[i] - bHigh[i]) / sum[i];
        const float towardHigh = (bLow[i] - aHigh[i]) / sum[i];
        if (towardLow < best) {
            best = towardLow;
            axis = i;
            sign = -1.0f;
        }
        if (towardHigh < best) {
            best = towardHigh;
            axis = i;
            sign = 1.0f;
        }
    }
    float n[3] = {0, 0, 0};
    n[axis] = sign;
    const orv::Vector3 normal(n[0], n[1], n[2]);
    // In that example the depth is 1 - 0.5 = 0.5, the overlap length on the chosen axis.
    const float depth = std::min(aHigh[axis], bHigh[axis]) - std::max(aLow[axis], bLow[axis]);
    contact.normal = normal;

    const orv::Vector3 overlapMin(std::max(aMin.x, bMin.x), std::max(aMin.y, bMin.y), std::max(aMin.z, bMin.z));
    const orv::Vector3 overlapMax(std::min(aMax.x, bMax.x), std::min(aMax.y, bMax.y), std::min(aMax.z, bMax.z));
    const orv::Vector3 centre = (overlapMin + overlapMax) / 2.0f;
    // A yellow cube marks the overlap centre and a green unit line shows the normal; neither is
    // drawn without the debug hooks.
    debugDraw.SetColor(orv::Color(1, 1, 0, 1));
    debugDraw.DrawCube(centre, orv::Vector3(0.5f, 0.5f, 0.5f));
    debugDraw.SetColor(orv::Color(0, 1, 0, 1));
    debugDraw.DrawLine(centre, centre + normal);

    const float ma = a.body->mass, mb = b.body->mass;
    if (ma == 0.0f && mb == 0.0f) return;
    // r is a's share of the total mass. Masses 1 and 1 give 0.5, so each body takes half the
    // depth; with b immovable, r is 0 and a takes all of it.
    const float r = ma == 0.0f ? 1.0f : mb == 0.0f ? 0.0f : ma / (ma + mb);
    const orv::Vector3 absNormal(std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2]));
    const orv::Vector3 vaN = absNormal * a.body->velocity, vbN = absNormal * b.body->velocity;
    contact.correctionA = normal * (1.0f - r) * depth;
    contact.correctionB = -normal * r * depth;
    // absNormal keeps only the velocity along the chosen axis. A box falling at -5 on y onto the
    // floor (r = 0) has that -5 cancelled, plus twice its correction.
    contact.velocityChangeA = -vaN * (1.0f - r) + vbN * r + contact.correctionA * 2.0f;
    contact.velocityChangeB = vaN * r - vbN * (1.0f - r) + contact.correctionB * 2.0f;
    // Zeroing the immovable side keeps the world body and any other mass-0 body still.
    if (ma == 0.0f) contact.correctionA = contact.velocityChangeA = orv::Vector3();
    if (mb == 0.0f) contact.correctionB = contact.velocityChangeB = orv::Vector3();
}

void Simulation::ApplyContacts() {
    for (Body* body : bodies) {
        for (uint8_t i = 0; i < body->colliderCount; ++i) {
            Collider& collider = *body->colliders[i];
            for (const Contact& contact : collider.contacts) {
                // Each body receives every change aimed at it, including changes from pairs that
                // other bodies' searches found.
                Body& bodyA = *contact.a->body;
                Body& bodyB = *contact.b->body;
                bodyA.velocity += contact.velocityChangeA;
                bodyA.SetPosition(bodyA.GetPosition() + contact.correctionA);
                bodyB.velocity += contact.velocityChangeB;
                bodyB.SetPosition(bodyB.GetPosition() + contact.correctionB);
            }
            collider.contacts.clear();
        }
    }
}

void Simulation::NoteCollider(Collider& collider) {
    largestRadius = std::max(largestRadius, collider.boundingRadius);
    if (collider.boundingRadius > kLargeRadius) {
        // The duplicate check matters because RecomputeLargestRadius calls this again for
        // colliders already in the list.
        if (std::find(largeColliders.begin(), largeColliders.end(), &collider) == largeColliders.end())
            largeColliders.push_back(&collider);
    } else {
        largestSmallRadius = std::max(largestSmallRadius, collider.boundingRadius);
    }
}

void Simulation::RecomputeLargestRadius() {
    // Every live collider counts, world-body colliders included: a large static box forgotten
    // here would no longer be found by the searches of the boxes that land on it.
    largestRadius = largestSmallRadius = 0.0f;
    boxPool.ForEachTaken([this](AABB& box) { NoteCollider(box); });
    spherePool.ForEachTaken([this](Sphere& sphere) { NoteCollider(sphere); });
    // largeColliders is not rebuilt; its entries are removed only in DestroyCollider.
    recomputeRadius = false;
}

template <class T, class... Args>
T* Simulation::CreateCollider(Pool<T>& pool, const char* what, Args&&... args) {
    // Every new collider starts on the world body, placed at its given position relative to it;
    // CreateBody moves it later.
    T* collider = pool.Take(&worldBody, std::forward<Args>(args)...);
    if (collider == nullptr) {
        PoolFull(what, pool.Capacity());
        return nullptr;
    }
    NoteCollider(*collider);
    return collider;
}

AABB* Simulation::CreateBox(const Vector3& size, const Vector3& position) {
    return CreateCollider(boxPool, "box", size, position);
}

Sphere* Simulation::CreateSphere(float radius, const Vector3& position) {
    return CreateCollider(spherePool, "sphere", radius, position);
}

Body* Simulation::CreateBody(Collider* const* colliders, uint8_t count, const orv::Vector3& position, float mass,
                             const orv::Vector3& velocity, const orv::Vector3& extra) {
    Body* body = bodyPool.Take(this, position, mass, velocity, extra);
    if (body == nullptr) {
        PoolFull("body", bodyPool.Capacity());
        return nullptr;
    }
    // SetColliders skips null entries, so a full collider pool still yields a body.
    body->SetColliders(colliders, count);
    // The list order sets the order of integration and search in Step.
    bodies.push_back(body);
    return body;
}

void Simulation::DestroyCollider(Collider*& collider) {
    if (collider == nullptr) return;
    // The kind and the pool address must agree, so a pointer from another pool, or a destroyed
    // record, is ignored.
    const bool isBox = collider->GetType() == Collider::kBox && boxPool.Owns(static_cast<AABB*>(collider));
    const bool isSphere = collider->GetType() == Collider::kSphere && spherePool.Owns(static_cast<Sphere*>(collider));
    if (!isBox && !isSphere) return;
    if (collider->body != nullptr && !collider->body->IsWorldBody()) collider->body->RemoveCollider(collider);
    tree.Remove(collider, collider->GetWorldPosition());
    largeColliders.erase(std::remove(largeColliders.begin(), largeColliders.end(), collider), largeColliders.end());
    // Removing a collider that holds a maximum triggers a full rescan at the next step.
    if (collider->boundingRadius == largestRadius || collider->boundingRadius == largestSmallRadius)
        recomputeRadius = true;
    if (isBox) boxPool.Free(static_cast<AABB*>(collider));
    else spherePool.Free(static_cast<Sphere*>(collider));
    collider = nullptr;
}

void Simulation::DestroyBody(Body*& body) {
    if (body == nullptr || !bodyPool.Owns(body)) return;
    const auto listed = std::find(bodies.begin(), bodies.end(), body);
    if (listed != bodies.end()) bodies.erase(listed);
    // The body's destructor returns its colliders to the world body, where they stay alive.
    bodyPool.Free(body);
    body = nullptr;
}

std::vector<Collider*> Simulation::GetBoxes() const {
    std::vector<Collider*> boxes;
    boxPool.ForEachTaken([&boxes](AABB& box) { boxes.push_back(&box); });
    return boxes;
}

}  // namespace talPhys
