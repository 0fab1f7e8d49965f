#pragma once
// The engine's door to the rigid-body library: one process-wide simulation with a built-in test
// scene (a box pushed by the arrow keys, a grid of 90 falling boxes, a static floor), stepped
// once per frame at a fixed rate.
#include <memory>
#include <vector>

#include "core/Quaternion.h"
#include "core/Vector3.h"

namespace talPhys {
class Body;
class Simulation;
}  // namespace talPhys

namespace orv {

class Rigidbody;

/// Seams to the runtime and developer tools above the physics; each may be null, in which case
/// the facade reads no key as held, a zero frame time, and publishes no watch.
struct PhysicsHooks {
    /// Whether engine key `key` (0..74) is down on window `windowId`.
    bool (*getKey)(int key, int windowId) = nullptr;
    /// The frame's delta time in seconds.
    double (*deltaTime)() = nullptr;
    /// Publishes the debug watch `name` with a vector value.
    void (*watchVector)(const char* name, const Vector3& value) = nullptr;
};

/// The process-wide physics instance and its static calls (main thread only). Calls that need
/// the instance report kMissingMessage through LogError when it is absent.
class Physics {
public:
    /// The error every instance-needing call logs without an instance.
    static constexpr const char* kMissingMessage =
        "orv::Physics call made without physics engine active! use orv::Physics::PhysicsPresent() -> bool; to check "
        "if it's safe to call Physics methods.";
    /// Engine key indices of the arrow keys that push the test body.
    static constexpr int kKeyLeft = 71, kKeyRight = 72, kKeyUp = 73, kKeyDown = 74;
    /// Velocity added per frame while an arrow key is held (units/s).
    static constexpr float kPushPerFrame = 0.1f;
    /// Most fixed steps run in one frame.
    static constexpr int kMaxStepsPerFrame = 10;

    static inline PhysicsHooks hooks{};

    /// Points the library's log sinks at Log and LogError and builds the instance with its test
    /// scene. A second call replaces the instance.
    static void Init();
    /// With an enabled instance, runs FrameUpdate with the frame's delta time.
    static void Update();
    /// Destroys the instance (and its simulation); nothing without one.
    static void Shutdown();
    /// Whether the instance exists.
    static bool PhysicsPresent();
    /// The enabled flag; false (with the error) without an instance.
    static bool GetEnabled();
    /// Pauses (false) or resumes the per-frame update; the accumulator keeps its value.
    static void SetEnabled(bool enabled);
    /// Steps per second, 1..1000: returns the new fixed step in seconds, or 0 when refused.
    static float SetFPS(int fps);
    /// Steps per second; 0 without an instance.
    static int GetFPS();
    /// Not supported: logs its name as a warning.
    static void SetGravity(const Vector3& gravity);
    /// Not supported: logs its name as a warning and returns (0, 0, 0).
    static Vector3 GetGravity();
    /// Not supported: logs its name as a warning.
    static void AddCollisionShape_Box(float x, float y, float z);
    /// Draws every box collider through the debug drawer: touching boxes red, others blue.
    static void DrawColliders();
    /// The instance, or null.
    static Physics* Instance();

    /// Builds the simulation (20000 bodies, 20000 boxes, 5000 spheres) and the test scene.
    Physics();
    /// Logs "Physics::~Physics()" and destroys the simulation.
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    /// One frame: arrow keys push the test body, the simulation advances by `deltaSeconds` in
    /// fixed steps, the test body's velocity is published as the watch "Velocity".
    void FrameUpdate(float deltaSeconds);

    talPhys::Body* testBody = nullptr;                 ///< the box the arrow keys push
    int fps = 60;                                      ///< fixed steps per second
    float fixedStep = 1.0f / 60.0f;                    ///< seconds
    bool enabled = true;
    std::unique_ptr<talPhys::Simulation> simulation;   ///< owned
    std::vector<Rigidbody*> rigidbodies;               ///< in construction order (not owned)
};

/// A placeholder rigid-body record for game objects: it only carries a mass. Joins the
/// instance's list when physics is present and leaves it when destroyed.
class Rigidbody {
public:
    Rigidbody();
    ~Rigidbody();
    Rigidbody(const Rigidbody&) = delete;
    Rigidbody& operator=(const Rigidbody&) = delete;

    void SetMass(float value) { mass = value; }
    float GetMass() const { return mass; }
    /// A copy of the first vector.
    Vector3 GetVector() const { return vector; }
    /// Not supported: logs its name as a warning.
    void Tmp_SetData(void* a, void* b, const Vector3& c);
    /// Not supported: logs its name as a warning and returns false.
    bool IsComplete();
    /// Not supported: logs its name as a warning and returns (0, 0, 0).
    Vector3 GetPhysPosition();
    /// Not supported: logs its name as a warning and returns the identity.
    Quaternion GetPhysRotation();

    bool reservedFlag = false;           ///< not read
    void* reservedA = nullptr;           ///< not read
    void* reservedB = nullptr;           ///< not read
    Vector3 vector{};                    ///< returned by GetVector; nothing writes it yet
    Vector3 reservedVectorB{};           ///< not read
    float mass = 1.0f;                   ///< kg
    Vector3 reservedVectorC{};           ///< not read
};

}  // namespace orv
