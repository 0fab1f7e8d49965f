/*
 * Runs the engine-facing physics singleton. Init builds one instance that holds a simulation and
 * its test scene, and Update passes it each frame's delta time. The static setters and getters go
 * through Require, which logs an error when no instance exists. FrameUpdate turns arrow-key input
 * into test-body velocity before the simulation's fixed-step update, and Rigidbody records
 * register themselves in the instance's list.
 */
#include "physics/Physics.h"

#include <algorithm>

#include "core/Log.h"
#include "physics/DebugDraw.h"
#include "physics/Simulation.h"
#include "physics/TalPhysLog.h"

namespace orv {

namespace {
Physics* instance = nullptr;

// Pool sizes of the engine's simulation.
constexpr uint32_t kBodyCapacity = 20000, kBoxCapacity = 20000, kUnusedCapacity = 5000, kSphereCapacity = 5000;

// The instance, or null after logging the missing-instance error.
Physics* Require() {
    if (instance == nullptr) LogError(Physics::kMissingMessage);
    return instance;
}
}  // namespace

Physics* Physics::Instance() { return instance; }

void Physics::Init() {
    talPhys::SetLogCallbacks(&Log, &LogError);
    // Deleting first lets the old instance's destructor run while it is still the instance, so its
    // own check clears the pointer; the new instance is then built while no instance is set.
    delete instance;
    instance = nullptr;
    instance = new Physics();
}

void Physics::Update() {
    if (instance == nullptr || !instance->enabled) return;
    // Without the hook, each frame adds no time to the simulation's accumulator.
    const double delta = hooks.deltaTime != nullptr ? hooks.deltaTime() : 0.0;
    instance->FrameUpdate(static_cast<float>(delta));
}

void Physics::Shutdown() {
    delete instance;
    instance = nullptr;
}

bool Physics::PhysicsPresent() { return instance != nullptr; }

bool Physics::GetEnabled() {
    const Physics* physics = Require();
    return physics != nullptr && physics->enabled;
}

void Physics::SetEnabled(bool on) {
    if (Physics* physics = Require()) physics->enabled = on;
}

float Physics::SetFPS(int stepsPerSecond) {
    Physics* physics = Require();
    if (physics == nullptr) return 0.0f;
    if (stepsPerSecond < 1 || stepsPerSecond > 1000) {
        LogError("Failed to set physics fps [out of range]. Allowed range is (1 - 1,000)");
        return 0.0f;
    }
    physics->fps = stepsPerSecond;
    // 50 steps per second gives a step of 0.02 s; the simulation's accumulated time keeps its
    // value across the change.
    physics->fixedStep = 1.0f / static_cast<float>(stepsPerSecond);
    return physics->fixedStep;
}

int Physics::GetFPS() {
    const Physics* physics = Require();
    return physics != nullptr ? physics->fps : 0;
}

void Physics::SetGravity(const Vector3&) {
    if (Require() != nullptr) LogWarning("Physics::SetGravity()");
}

Vector3 Physics::GetGravity() {
    if (Require() != nullptr) LogWarning("Physics::GetGravity()");
    return {};
}

void Physics::AddCollisionShape_Box(float, float, float) { LogWarning("Physics::AddCollisionShape_Box()"); }

void Physics::DrawColliders() {
    const Physics* physics = Require();
    if (physics == nullptr) return;
    const talPhys::DebugDraw& draw = talPhys::debugDraw;
    const Color previous = draw.GetColor();
    // Only box colliders are drawn, and the list is a copy of the box pointers in pool slot order.
    for (const talPhys::Collider* box : physics->simulation->GetBoxes()) {
        // The flag reflects the last step and is set only by a collider's own search. World-body
        // colliders are never searched, so the floor stays blue.
        const bool touching = (box->flags & talPhys::Collider::kTouching) != 0;
        draw.SetColor(touching ? Color(0.8f, 0.3f, 0.3f, 1) : Color(0.3f, 0.3f, 1, 1));
        draw.DrawCube(box->GetWorldPosition(), box->halfExtents * 2.0f);
    }
    // Restores the colour the drawer had before this call.
    draw.SetColor(previous);
}

Physics::Physics()
    : simulation(std::make_unique<talPhys::Simulation>(kBodyCapacity, kBoxCapacity, kUnusedCapacity, kSphereCapacity)) {
    talPhys::Simulation& sim = *simulation;
    // Created on the world body, then hung on the test body at the origin.
    talPhys::Collider* controllable = sim.CreateBox(Vector3(1, 1, 1), Vector3(0, 0, 0));
    testBody = sim.CreateBody(&controllable, 1, Vector3(0, 0, 0), 1.0f, Vector3(), Vector3());
    // A 10 x 9 grid of falling boxes to the right of the test body; each box's local position
    // carries its offset from a body at the origin.
    for (int column = 0; column < 10; ++column) {
        for (int row = 1; row <= 9; ++row) {
            talPhys::Collider* box = sim.CreateBox(
                Vector3(1, 1, 1), Vector3(static_cast<float>(column) * 1.2f + 2.3f, -static_cast<float>(row) * 1.2f, 0));
            sim.CreateBody(&box, 1, Vector3(0, 0, 0), 1.0f, Vector3(), Vector3());
        }
    }
    // Half extents (20, 0.5, 20) put its top face at y = -49.5.
    sim.CreateBox(Vector3(40, 1, 40), Vector3(20, -50, 0));  // the floor, on the world body
}

Physics::~Physics() {
    LogWarning("Physics::~Physics()");
    if (instance == this) instance = nullptr;
}

void Physics::FrameUpdate(float deltaSeconds) {
    Vector3 velocity = testBody->velocity;
    auto held = [](int key) { return hooks.getKey != nullptr && hooks.getKey(key, 0); };
    // The push is added per frame, not per second: at 60 frames/s a held key adds 6 units/s in
    // each second.
    if (held(kKeyRight)) velocity.x += kPushPerFrame;
    if (held(kKeyLeft)) velocity.x -= kPushPerFrame;
    if (held(kKeyUp)) velocity.y += kPushPerFrame;
    if (held(kKeyDown)) velocity.y -= kPushPerFrame;
    testBody->velocity = velocity;
    // The velocity is written before stepping, so this frame's steps already use the push.
    simulation->Update(fixedStep, deltaSeconds, kMaxStepsPerFrame);
    if (hooks.watchVector != nullptr) hooks.watchVector("Velocity", testBody->velocity);
}

Rigidbody::Rigidbody() {
    if (Physics* physics = Physics::Instance()) physics->rigidbodies.push_back(this);
}

Rigidbody::~Rigidbody() {
    if (Physics* physics = Physics::Instance()) {
        auto& list = physics->rigidbodies;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Rigidbody::Tmp_SetData(void*, void*, const Vector3&) { LogWarning("Rigidbody::Tmp_SetData()"); }

bool Rigidbody::IsComplete() {
    LogWarning("Rigidbody::IsComplete()");
    return false;
}

Vector3 Rigidbody::GetPhysPosition() {
    LogWarning("Rigidbody::GetPhysPosition()");
    return {};
}

Quaternion Rigidbody::GetPhysRotation() {
    LogWarning("Rigidbody::GetPhysRotation()");
    return {};
}

}  // namespace orv
