#pragma once
// What one window's keyboard, mouse buttons, cursor, wheel and typed text did, as the per-frame
// poll leaves it for the Input:: queries.
#include <array>
#include <cstdint>
#include <string>

#include "core/Vector2.h"

namespace orv {

/// Bits of the state byte of a key or mouse button.
enum KeyStateBit : uint8_t {
    KeyState_Down = 1,      ///< down in this poll
    KeyState_WasDown = 2,   ///< down in the previous poll
    KeyState_Released = 4,  ///< down in the previous poll, up in this one
};

/// A window's input, kept in its orv::Window record. Written by Input::Update and the key and
/// scroll callbacks; the console sets the two capture flags of the main window.
struct InputState {
    static constexpr int kKeyCount = 75;         ///< engine key indices 0..74
    static constexpr int kMouseButtonCount = 3;  ///< 0 left, 1 right, 2 middle

    bool captured = false;           ///< the console takes this window's input this frame
    bool capturedLastFrame = false;  ///< `captured` of the previous frame
    bool cursorFree = true;          ///< false while the cursor is locked (disabled)
    float scroll = 0.0f;             ///< vertical wheel offset received this frame
    Vector2 cursorPixel;             ///< screen coordinates, origin bottom-left; kept while locked
    Vector2 cursorNdc;               ///< -1..1, y up; kept while locked or while the window has no area
    Vector2 lastCursor;              ///< cursor of the last poll, screen coordinates, origin bottom-left
    std::array<uint8_t, kKeyCount> keys{};                  ///< KeyStateBit bytes by engine key index
    std::array<uint8_t, kMouseButtonCount> mouseButtons{};  ///< KeyStateBit bytes by button
    int16_t lastLetter = 0;     ///< currentLetter of the previous poll
    int16_t currentLetter = 0;  ///< character of the letter (or space) held in this poll; -1 for none
    float repeatTimer = 0.0f;   ///< seconds until a held letter is produced again
    uint8_t typedLetter = 0;    ///< letter produced by the repeat logic in this poll; 0 for none
    std::string typedText;      ///< characters typed this frame (8 = backspace); emptied every frame
    Vector2 cursorDelta;        ///< cursor movement in this poll, screen coordinates, y up
};

/// The cursor as the mouse queries report it, in normalised device coordinates (-1..1, y up):
/// the centre while the console captures the window's input.
inline Vector2 CursorNdcOf(const InputState& state) { return state.captured ? Vector2{} : state.cursorNdc; }

/// What a query asks of a key or button.
enum class InputEdge : uint8_t {
    Held,      ///< down now
    Pressed,   ///< went down in this poll
    Released,  ///< went up in this poll
};

/// The console's capture rule, shared by keys, mouse and gamepad buttons. While captured nothing
/// is held or pressed, and a button held on the frame capture starts reads as released; on the
/// frame capture ends a held button reads as pressed. Otherwise `down`, `pressed` and `released`
/// (the button's own flags) answer.
constexpr bool EdgeUnderCapture(InputEdge edge, bool captured, bool capturedLastFrame, bool down, bool pressed,
                                bool released) {
    switch (edge) {
        case InputEdge::Held: return !captured && down;
        case InputEdge::Pressed:
            if (captured) return false;
            return (capturedLastFrame && down) || pressed;
        case InputEdge::Released: return captured ? !capturedLastFrame && down : released;
    }
    return false;
}

/// The answer for one key or button state byte (KeyStateBit) under the capture rule.
constexpr bool StateByteEdge(uint8_t byte, InputEdge edge, bool captured, bool capturedLastFrame) {
    const bool down = byte & KeyState_Down;
    const bool pressed = down && !(byte & KeyState_WasDown);
    const bool released = byte & KeyState_Released;
    return EdgeUnderCapture(edge, captured, capturedLastFrame, down, pressed, released);
}

}  // namespace orv
