/*
 * Turns raw joystick readings into engine gamepads and answers the application's gamepad queries.
 * PollGamepads, once per frame, walks all 16 joystick ids. A newly present joystick is either
 * connected, which loads its mapping and appends it to connectedGamepads, or marked unrecognised.
 * A vanished one is unlisted and reset, and each connected one runs ApplyReading on its raw axes
 * and buttons. Queries address a gamepad by slot, an index into connectedGamepads, and the axis
 * and button queries take the main window's capture flags into account.
 */
#include "runtime/Gamepad.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "runtime/ControllerMapping.h"
#include "runtime/InputSource.h"
#include "gpu/InputState.h"

namespace orv {

namespace {

// Engine axes of the two sticks and the two triggers.
constexpr int kLeftX = 0, kLeftY = 1, kLeftTrigger = 2, kRightX = 3, kRightY = 4, kRightTrigger = 5;

/// Radial dead zone: inside it the stick reads 0; outside, the distance past it is stretched
/// back to 0..1 along the stick's direction.
void ApplyStickDeadZone(float& x, float& y, float deadZone) {
    // Example with dead zone 0.3: (0.3, 0.4) has length 0.5, so the scale is 0.2 / 0.7 / 0.5 ≈
    // 0.571, giving about (0.171, 0.229). A dead zone of 1 or more zeroes every reading, which
    // also keeps 1 - deadZone from being 0 in the divisor.
    const float length = std::sqrt(x * x + y * y);
    if (length <= deadZone || length == 0.0f || deadZone >= 1.0f) {
        x = y = 0.0f;
        return;
    }
    const float scale = (length - deadZone) / (1.0f - deadZone) / length;
    // A raw length above 1 scales to more than 1, so each component is clamped.
    x = std::clamp(x * scale, -1.0f, 1.0f);
    y = std::clamp(y * scale, -1.0f, 1.0f);
}

/// A trigger arrives as -1 (released) .. 1 (fully pulled); it reads 0..1 past its dead zone.
float TriggerValue(float raw, float deadZone) {
    // Example with dead zone 0.2: raw 0 is half pulled (0.5), which reads (0.5 - 0.2) / 0.8 =
    // 0.375.
    const float pulled = (raw + 1.0f) * 0.5f;
    return pulled <= deadZone ? 0.0f : (pulled - deadZone) / (1.0f - deadZone);
}

}  // namespace

void Gamepad::Reset() {
    axes.fill(0.0f);
    buttons.fill(0);
    axisMap = kIdentityAxisMap;
    buttonMap = kIdentityButtonMap;
    axisCount = buttonCount = 0;
    connected = unrecognised = false;
    idle = true;
    name.clear();
    slot = 0;
}

void Gamepad::ApplyReading(std::span<const float> rawAxes, std::span<const uint8_t> rawButtons) {
    // What an axis no raw axis reaches reads as: centred sticks, released triggers.
    std::array<float, kAxisCount> mapped{0.0f, 0.0f, -1.0f, 0.0f, 0.0f, -1.0f};
    // Raw axes past the sixth are ignored; if two raw axes map to one engine axis, the later one
    // wins.
    const size_t axisReadings = std::min(rawAxes.size(), size_t(kAxisCount));
    for (size_t i = 0; i < axisReadings; ++i) mapped[axisMap[i]] = rawAxes[i];
    // Devices report y down; the engine's sticks are up positive.
    mapped[kLeftY] = -mapped[kLeftY];
    mapped[kRightY] = -mapped[kRightY];
    ApplyStickDeadZone(mapped[kLeftX], mapped[kLeftY], deadZones[0]);
    ApplyStickDeadZone(mapped[kRightX], mapped[kRightY], deadZones[1]);
    // A trigger that no raw axis reaches keeps the default -1 and so reads 0.
    mapped[kLeftTrigger] = TriggerValue(mapped[kLeftTrigger], deadZones[2]);
    mapped[kRightTrigger] = TriggerValue(mapped[kRightTrigger], deadZones[3]);
    axes = mapped;

    std::array<bool, kButtonCount> down{};
    const size_t buttonReadings = std::min(rawButtons.size(), size_t(kRawButtonLimit));
    for (size_t i = 0; i < buttonReadings; ++i)
        if (buttonMap[i] != kUnmapped && rawButtons[i] != 0) down[buttonMap[i]] = true;
    // The flags come from the previous poll's Down bit: a held button reads Down|Pressed, then
    // Down; once let go, it reads Released for one poll, then 0.
    for (int b = 0; b < kButtonCount; ++b) {
        const bool wasDown = buttons[b] & GamepadButton_Down;
        if (down[b])
            buttons[b] = GamepadButton_Down | (wasDown ? 0 : GamepadButton_Pressed);
        else
            buttons[b] = wasDown ? GamepadButton_Released : 0;
    }
}

}  // namespace orv

namespace Input {

std::array<orv::Gamepad, gamepadSlotCount> gamepads;
std::vector<uint8_t> connectedGamepads;

namespace {

/// The main window's capture flags; gamepads follow them.
struct Capture {
    bool now = false;
    bool lastFrame = false;
};

Capture MainCapture() {
    if (!Graphics::mainWindow) return {};
    return {Graphics::mainWindow->input.captured, Graphics::mainWindow->input.capturedLastFrame};
}

/// The connected gamepad in that slot, or null.
const orv::Gamepad* GamepadInSlot(int slot) {
    // A slot indexes the list of joystick ids, so slots shift down when an earlier gamepad
    // disconnects.
    if (slot < 0 || slot >= static_cast<int>(connectedGamepads.size())) return nullptr;
    const orv::Gamepad& gamepad = gamepads[connectedGamepads[slot]];
    return gamepad.connected ? &gamepad : nullptr;
}

bool ButtonQuery(int button, int slot, orv::InputEdge edge) {
    const orv::Gamepad* gamepad = GamepadInSlot(slot);
    if (!gamepad || button < 0 || button >= orv::Gamepad::kButtonCount) return false;
    const uint8_t byte = gamepad->buttons[button];
    const Capture capture = MainCapture();
    return orv::EdgeUnderCapture(edge, capture.now, capture.lastFrame, byte & orv::GamepadButton_Down,
                                 byte & orv::GamepadButton_Pressed, byte & orv::GamepadButton_Released);
}

}  // namespace

void OnGamepadConnected(orv::Gamepad& gamepad, int joystick) {
    orv::InputSource& source = Source();
    gamepad.name = source.JoystickName(joystick);
    gamepad.axisCount = static_cast<int32_t>(std::min(source.JoystickAxes(joystick).size(), size_t(orv::Gamepad::kAxisCount)));
    gamepad.buttonCount =
        static_cast<int32_t>(std::min(source.JoystickButtons(joystick).size(), size_t(orv::Gamepad::kRawButtonLimit)));
    // An unrecognised pad gets no slot and is never read; it stays known until it vanishes, so the
    // error is logged once.
    if (!LoadControllerMapping(gamepad, gamepad.name)) {
        LogError("Controller '" + gamepad.name + "' is not recognized by the engine.");
        gamepad.unrecognised = true;
        return;
    }
    gamepad.connected = true;
    gamepad.idle = false;
    connectedGamepads.push_back(static_cast<uint8_t>(joystick));
    // This is the slot at connect time; it can go stale after earlier pads leave and only feeds
    // messages.
    gamepad.slot = static_cast<uint8_t>(connectedGamepads.size() - 1);
    Log("Controller " + std::to_string(gamepad.slot) + " '" + gamepad.name + "' connected.");
}

void OnGamepadDisconnected(orv::Gamepad& gamepad, int joystick) {
    // An unrecognised pad was never listed, so it is only reset, with no message.
    if (!gamepad.unrecognised) {
        const auto listed = std::find(connectedGamepads.begin(), connectedGamepads.end(), joystick);
        if (listed != connectedGamepads.end()) connectedGamepads.erase(listed);
        Log("Controller " + std::to_string(gamepad.slot) + " '" + gamepad.name + "' disconnected.");
    }
    gamepad.Reset();
}

void PollGamepads(orv::InputSource& source) {
    for (int joystick = 0; joystick < gamepadSlotCount; ++joystick) {
        orv::Gamepad& gamepad = gamepads[joystick];
        const bool present = source.JoystickPresent(joystick);
        // Counting unrecognised pads as known stops a present joystick from being connected again
        // on every poll.
        const bool known = gamepad.connected || gamepad.unrecognised;
        if (present && !known) OnGamepadConnected(gamepad, joystick);
        if (!present && known) {
            OnGamepadDisconnected(gamepad, joystick);
            continue;
        }
        // Free and unrecognised joysticks are never read: nothing asks for them.
        if (gamepad.connected) gamepad.ApplyReading(source.JoystickAxes(joystick), source.JoystickButtons(joystick));
    }
}

void ResetGamepads() {
    for (orv::Gamepad& gamepad : gamepads) gamepad.Reset();
    connectedGamepads.clear();
}

bool IsGamepadConnected(int slot) { return GamepadInSlot(slot) && !MainCapture().now; }

float GetGamepadAxis(int axis, int slot) {
    const orv::Gamepad* gamepad = GamepadInSlot(slot);
    if (!gamepad || axis < 0 || axis >= orv::Gamepad::kAxisCount || MainCapture().now) return 0.0f;
    return gamepad->axes[axis];
}

bool GetGamepadButton(int button, int slot) { return ButtonQuery(button, slot, orv::InputEdge::Held); }
bool GetGamepadButtonDown(int button, int slot) { return ButtonQuery(button, slot, orv::InputEdge::Pressed); }
bool GetGamepadButtonUp(int button, int slot) { return ButtonQuery(button, slot, orv::InputEdge::Released); }

// This reads the stored state directly, so capture is ignored, and a Released flag also counts on
// the poll after a button is let go.
bool AnyGamepad(int slot) {
    const orv::Gamepad* gamepad = GamepadInSlot(slot);
    if (!gamepad) return false;
    return std::any_of(gamepad->axes.begin(), gamepad->axes.end(), [](float v) { return v != 0.0f; }) ||
           std::any_of(gamepad->buttons.begin(), gamepad->buttons.end(), [](uint8_t b) { return b != 0; });
}

}  // namespace Input
