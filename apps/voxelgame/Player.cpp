// The voxel game's flying viewer.
#include "apps/voxelgame/Player.h"

#include <algorithm>

#include "runtime/FramePacing.h"
#include "runtime/Gamepad.h"
#include "runtime/Input.h"

namespace dravmoor {

namespace {

// Engine key indices (window 0).
constexpr int kKeyA = 0, kKeyD = 3, kKeyS = 18, kKeyW = 22, kKeyLeftShift = 26, kKeySpace = 31;
// The same bit as the chunk layer in Game.cpp; without it the camera would not draw the chunks.
constexpr uint64_t kChunkLayer = 8;
constexpr float kEyeHeight = 1.8f;
constexpr float kDegreesPerPixel = 0.1f;

// Adds a float move to the double position one component at a time.
void Add(orv::Vector3d& position, const orv::Vector3& move) {
    position.x += move.x;
    position.y += move.y;
    position.z += move.z;
}

}  // namespace

Player::Player() {
    object = orv::Object3D::Create("unnamed object");
    camera = orv::Camera::Create(1920, 1080, 0);
    camera->SetParent(object);
    camera->SetLocalPosition(0.0f, kEyeHeight, 0.0f);
    camera->SetLayerMask(camera->GetLayerMask() | kChunkLayer);
    camera->SetRenderTargetWindow(0);
    // The pass clears to the clearColor field; SetClearColor fills the shaders' blocks.
    camera->clearColor = orv::Color(0.2f, 0.2f, 0.4f, 1.0f);
    camera->SetClearColor(0.2f, 0.2f, 0.4f, 1.0f);
    camera->SetRenderMode(0);
}

Player::~Player() {
    camera = nullptr;
    object = nullptr;
}

void Player::Update() {
    // In mouse mode any gamepad input switches to gamepad mode and wins that frame; in gamepad
    // mode any key or mouse input switches back.
    if (!gamepadMode && Input::AnyGamepad(0))
        gamepadMode = true;
    else if ((gamepadMode && Input::AnyKey(0)) || Input::AnyMouse(0))
        gamepadMode = false;
    if (gamepadMode) {
        GamepadLook();
        GamepadMove();
    } else {
        MouseLook();
        KeyboardMove();
    }
}

orv::Quaternion Player::LookRotation() const {
    return orv::Quaternion::Euler(0.0f, -look.x, 0.0f) * orv::Quaternion::Euler(look.y, 0.0f, 0.0f);
}

void Player::GamepadLook() {
    const auto dt = float(Orv::GetDeltaTime());
    // The stick turns the heading by +axis 3 x yawSpeed x dt degrees about world up, as the
    // original formula does; with the heading written Euler(0, -yaw, 0) that is yaw -= ...
    look.x -= Input::GetGamepadAxis(3, 0) * yawSpeed * dt;
    // Axis 4 is negated into the pitch, which is clamped to -90..90 so the view never turns over
    // the pole.
    look.y += -Input::GetGamepadAxis(4, 0) * pitchSpeed * dt;
    look.y = std::clamp(look.y, -90.0f, 90.0f);
    camera->SetRotation(LookRotation());
}

void Player::MouseLook() {
    const orv::Vector2 delta = Input::GetMouseDelta();
    // Example: 50 pixels of mouse movement to the right add 5 degrees of yaw.
    look.x += delta.x * kDegreesPerPixel;
    look.y += delta.y * kDegreesPerPixel;
    look.y = std::clamp(look.y, -90.0f, 90.0f);
    camera->SetRotation(LookRotation());
}

void Player::GamepadMove() {
    // Example: speed 10 and dt 0.016 give a step of 0.16 blocks, which each stick axis then
    // scales.
    const float step = speed * float(Orv::GetDeltaTime());
    const orv::Transform3D& view = camera->GetTransform();
    // Uses the camera's full rotation, so pushing forward while pitched also climbs or sinks,
    // unlike KeyboardMove.
    orv::Vector3 move = view.GetForward() * (Input::GetGamepadAxis(1, 0) * step) +
                        view.GetRight() * (Input::GetGamepadAxis(0, 0) * step);
    if (Input::GetGamepadButton(0, 0)) move.y += step;
    if (Input::GetGamepadButton(9, 0)) move.y -= step;
    Add(position, move);
}

void Player::KeyboardMove() {
    const float step = speed * float(Orv::GetDeltaTime());
    // Heading only: movement stays level whatever the pitch.
    const orv::Quaternion heading = orv::Quaternion::Euler(0.0f, -look.x, 0.0f);
    const orv::Vector3 forward = heading.GetForward(), right = heading.GetRight();
    orv::Vector3 move;
    // Opposite keys cancel; two keys at right angles add, so W and D together move about 1.41 x
    // step.
    if (Input::GetKey(kKeyW, 0)) move = move + forward * step;
    if (Input::GetKey(kKeyS, 0)) move = move + forward * -step;
    if (Input::GetKey(kKeyA, 0)) move = move + right * -step;
    if (Input::GetKey(kKeyD, 0)) move = move + right * step;
    if (Input::GetKey(kKeySpace, 0)) move.y += step;
    if (Input::GetKey(kKeyLeftShift, 0)) move.y -= step;
    Add(position, move);
}

}  // namespace dravmoor
