#pragma once
// The engine's key indices, the GLFW key each one polls, and the characters key presses type on
// a US keyboard layout.
#include <cstdint>

namespace Input {

/// Engine key indices (0..74). Indices not named here have no key and always read 0.
enum Key : uint8_t {
    A = 0, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,  // 0..25
    LeftShift = 26,
    LeftControl = 27,
    Tab = 28,
    CapsLock = 29,
    GraveAccent = 30,  ///< opens and closes the console
    Space = 31,
    Alpha1 = 32, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,  // 32..40
    Alpha0 = 41,
    Backspace = 44,
    Enter = 46,
    RightShift = 47,
    RightControl = 48,
    LeftAlt = 49,
    RightAlt = 50,
    Escape = 58,
    F1 = 59, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,  // 59..70
    LeftArrow = 71,
    RightArrow = 72,
    UpArrow = 73,
    DownArrow = 74,
};

/// Number of engine key indices.
constexpr int kKeyCount = 75;

/// The GLFW key code polled for an engine key index; -1 for an index without a key or outside
/// 0..74.
int GlfwKeyOf(int key);

/// The character a press of the GLFW key types on a US layout, with or without shift; 8 for
/// backspace; 0 when the key types nothing (apostrophe, grave accent, enter, tab, keypad, arrows).
char CharacterForKey(int glfwKey, bool shift);

}  // namespace Input
