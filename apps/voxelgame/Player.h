#pragma once
// The free-flying first-person viewer: a double-precision position, a scene object that follows
// it and a camera at eye height on that object. Each frame it picks its input mode from what the
// user touched last (a gamepad, or mouse and keyboard), turns the camera and moves. No gravity,
// no collision. Main thread only.
#include "core/Sptr.h"
#include "core/Vector3.h"
#include "scene/Camera.h"
#include "scene/Object3D.h"

namespace dravmoor {

class Player {
public:
    /// The object "unnamed object" and a 1920 x 1080 camera parented to it at (0, 1.8, 0),
    /// drawing window 0, seeing layer 8 (the chunks) too, cleared to (0.2, 0.2, 0.4).
    Player();
    /// Releases the camera handle, then the object handle.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    /// One frame: chooses the mode, then looks and moves in it.
    void Update();
    /// Right stick turns (axis 3 at yawSpeed, axis 4 at pitchSpeed, degrees per second).
    void GamepadLook();
    /// Left stick moves along the camera's forward and right; buttons 0 and 9 rise and sink.
    void GamepadMove();
    /// Mouse delta turns, 0.1 degrees per pixel.
    void MouseLook();
    /// W, A, S, D move level along the heading; space and left shift rise and sink.
    void KeyboardMove();

    /// The camera's rotation for `look`: heading about world up, then pitch about the camera's
    /// own x axis, so the camera never rolls. Both input modes use it.
    orv::Quaternion LookRotation() const;

    orv::Vector3d position;        ///< world position in blocks
    float speed = 10.0f;           ///< blocks per second; negative moves backwards
    orv::sptr<orv::Object3D*> object;
    orv::sptr<orv::Camera*> camera;
    bool gamepadMode = false;      ///< true: gamepad controls, false: mouse and keyboard
    float pitchSpeed = 70.0f;      ///< gamepad pitch, degrees per second at full deflection
    float yawSpeed = 140.0f;       ///< gamepad yaw, degrees per second at full deflection
    orv::Vector3 look;             ///< x yaw, y pitch (degrees, pitch in [-90, 90]), z 0
};

}  // namespace dravmoor
