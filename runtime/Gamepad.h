#pragma once
// Up to 16 joysticks, each turned by its controllers.txt line into a gamepad with six axes and
// sixteen buttons in the engine's layout. Applications address gamepads by slot: the position
// in the list of connected gamepads.
//
// Engine axes: 0 left stick x, 1 left stick y (up positive), 2 left trigger (0..1), 3 right
// stick x, 4 right stick y (up positive), 5 right trigger (0..1).
// Engine buttons: 0 south (A, cross), 1 east (B, circle), 2 west (X, square), 3 north (Y,
// triangle), 4 left shoulder, 5 right shoulder, 6 back/select, 7 start, 8 left stick, 9 right
// stick, 10 d-pad up, 11 d-pad right, 12 d-pad down, 13 d-pad left, 14 guide, 15 extra.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orv {

class InputSource;

/// Bits of a gamepad button's state byte.
enum GamepadButtonBit : uint8_t {
    GamepadButton_Down = 1,      ///< down in this poll
    GamepadButton_Pressed = 2,   ///< went down in this poll
    GamepadButton_Released = 4,  ///< went up in this poll
};

/// One GLFW joystick id's gamepad. Lives from program load to exit.
struct Gamepad {
    static constexpr int kAxisCount = 6;     ///< engine axes (and raw axes read)
    static constexpr int kButtonCount = 16;  ///< engine buttons
    /// Raw buttons read. Above the engine's 16, because Linux reports 17 on common pads (13
    /// buttons and a hat as four) and the d-pad comes last.
    static constexpr int kRawButtonLimit = 32;
    /// A buttonMap entry for a raw button that reaches no engine button.
    static constexpr uint8_t kUnmapped = 0xFF;
    /// The axis map of a pad without a mapping: raw axis i is engine axis i.
    static constexpr std::array<uint8_t, kAxisCount> kIdentityAxisMap{0, 1, 2, 3, 4, 5};
    /// The button map of a pad without a mapping: raw button i is engine button i, later raw buttons
    /// reach none.
    static constexpr std::array<uint8_t, kRawButtonLimit> kIdentityButtonMap = [] {
        std::array<uint8_t, kRawButtonLimit> map{};
        for (int i = 0; i < kRawButtonLimit; ++i) map[i] = i < kButtonCount ? static_cast<uint8_t>(i) : kUnmapped;
        return map;
    }();

    /// Left stick (radial), right stick (radial), trigger axis 2, trigger axis 5; fractions of
    /// full deflection below which the input reads 0.
    std::array<float, 4> deadZones{0.3f, 0.3f, 0.2f, 0.2f};
    std::array<float, kAxisCount> axes{};        ///< engine axes after the dead zones
    std::array<uint8_t, kButtonCount> buttons{};  ///< GamepadButtonBit bytes by engine button
    int32_t axisCount = 0;    ///< axes the device reports, at most 6
    int32_t buttonCount = 0;  ///< buttons the device reports (hats as four each), at most 32
    std::array<uint8_t, kAxisCount> axisMap = kIdentityAxisMap;  ///< engine axis of raw axis i
    std::array<uint8_t, kRawButtonLimit> buttonMap = kIdentityButtonMap;  ///< engine button of raw button i, or kUnmapped
    bool connected = false;     ///< recognised and in the connected list
    bool unrecognised = false;  ///< present, but no controllers.txt line names it
    uint8_t slot = 0;           ///< its slot when it connected (used in messages)
    bool idle = false;          ///< true after a reset, false while connected
    std::string name;           ///< the device's name as the system reports it

    /// Back to the free state: axes and buttons 0, identity maps, counts 0,
    /// flags cleared, idle set, name empty, slot 0. The dead zones stay.
    void Reset();
    /// Takes one reading of the device: maps raw axes and buttons through the maps, turns the
    /// sticks' y up, the triggers to 0..1, applies the dead zones and updates the button flags.
    /// Engine axes no raw axis reaches read 0; an engine button named by several raw buttons is
    /// down while any of them is.
    void ApplyReading(std::span<const float> rawAxes, std::span<const uint8_t> rawButtons);
};

}  // namespace orv

namespace Input {

/// Joystick ids polled.
constexpr int gamepadSlotCount = 16;
/// The gamepad of every joystick id.
extern std::array<orv::Gamepad, gamepadSlotCount> gamepads;
/// Joystick ids of the recognised gamepads in the order they connected; slot s is entry s.
extern std::vector<uint8_t> connectedGamepads;

/// Once per frame, from the main window's poll: connects, disconnects and reads every joystick.
void PollGamepads(orv::InputSource& source);
/// A joystick appeared: reads its name and counts, looks up its mapping and either lists it
/// ("Controller <slot> '<name>' connected.") or marks it unrecognised with an error.
void OnGamepadConnected(orv::Gamepad& gamepad, int joystick);
/// A joystick went away: unlists it ("Controller <slot> '<name>' disconnected.") and resets it.
void OnGamepadDisconnected(orv::Gamepad& gamepad, int joystick);
/// Forgets every gamepad (shutdown, and tests): all reset, none connected.
void ResetGamepads();

/// The slot's gamepad is connected (false while the main window is captured).
bool IsGamepadConnected(int slot);
/// Engine axis 0..5 of the slot's gamepad; 0 when absent, captured or out of range.
float GetGamepadAxis(int axis, int slot);
/// Engine button 0..15 down; false when absent, captured or out of range.
bool GetGamepadButton(int button, int slot);
/// Engine button went down in this poll, or is held on the frame the console closes.
bool GetGamepadButtonDown(int button, int slot);
/// Engine button went up in this poll; while captured, true only on the frame capture starts
/// if it is held.
bool GetGamepadButtonUp(int button, int slot);
/// Any axis not 0 or any button flag set on the slot's gamepad; capture is not considered.
bool AnyGamepad(int slot);

}  // namespace Input
