#include "runtime/KeyTable.h"

#include <GLFW/glfw3.h>

#include <array>

namespace Input {

namespace {

constexpr std::array<int16_t, kKeyCount> kGlfwKeys = [] {
    std::array<int16_t, kKeyCount> keys{};
    keys.fill(-1);
    for (int i = 0; i < 26; ++i) keys[A + i] = static_cast<int16_t>(GLFW_KEY_A + i);
    keys[LeftShift] = GLFW_KEY_LEFT_SHIFT;
    keys[LeftControl] = GLFW_KEY_LEFT_CONTROL;
    keys[Tab] = GLFW_KEY_TAB;
    keys[CapsLock] = GLFW_KEY_CAPS_LOCK;
    keys[GraveAccent] = GLFW_KEY_GRAVE_ACCENT;
    keys[Space] = GLFW_KEY_SPACE;
    for (int i = 0; i < 9; ++i) keys[Alpha1 + i] = static_cast<int16_t>(GLFW_KEY_1 + i);
    keys[Alpha0] = GLFW_KEY_0;
    keys[Backspace] = GLFW_KEY_BACKSPACE;
    keys[Enter] = GLFW_KEY_ENTER;
    keys[RightShift] = GLFW_KEY_RIGHT_SHIFT;
    keys[RightControl] = GLFW_KEY_RIGHT_CONTROL;
    keys[LeftAlt] = GLFW_KEY_LEFT_ALT;
    keys[RightAlt] = GLFW_KEY_RIGHT_ALT;
    keys[Escape] = GLFW_KEY_ESCAPE;
    for (int i = 0; i < 12; ++i) keys[F1 + i] = static_cast<int16_t>(GLFW_KEY_F1 + i);
    keys[LeftArrow] = GLFW_KEY_LEFT;
    keys[RightArrow] = GLFW_KEY_RIGHT;
    keys[UpArrow] = GLFW_KEY_UP;
    keys[DownArrow] = GLFW_KEY_DOWN;
    return keys;
}();

struct Typed {
    char plain;
    char shifted;
};

// US layout, indexed by GLFW key code 32..93 (the printable keys); {0, 0} types nothing.
constexpr std::array<Typed, 62> kPrintable = [] {
    std::array<Typed, 62> table{};
    auto set = [&](int key, char plain, char shifted) { table[key - GLFW_KEY_SPACE] = {plain, shifted}; };
    set(GLFW_KEY_SPACE, ' ', ' ');
    set(GLFW_KEY_COMMA, ',', '<');
    set(GLFW_KEY_MINUS, '-', '_');
    set(GLFW_KEY_PERIOD, '.', '>');
    set(GLFW_KEY_SLASH, '/', '?');
    const char* shiftedDigits = ")!@#$%^&*(";
    for (int digit = 0; digit < 10; ++digit) set(GLFW_KEY_0 + digit, static_cast<char>('0' + digit), shiftedDigits[digit]);
    set(GLFW_KEY_SEMICOLON, ';', ':');
    set(GLFW_KEY_EQUAL, '=', '+');
    for (int letter = 0; letter < 26; ++letter)
        set(GLFW_KEY_A + letter, static_cast<char>('a' + letter), static_cast<char>('A' + letter));
    set(GLFW_KEY_LEFT_BRACKET, '[', '{');
    set(GLFW_KEY_BACKSLASH, '\\', '|');
    set(GLFW_KEY_RIGHT_BRACKET, ']', '}');
    return table;
}();

}  // namespace

int GlfwKeyOf(int key) { return key >= 0 && key < kKeyCount ? kGlfwKeys[key] : -1; }

char CharacterForKey(int glfwKey, bool shift) {
    if (glfwKey == GLFW_KEY_BACKSPACE) return '\b';
    if (glfwKey < GLFW_KEY_SPACE || glfwKey > GLFW_KEY_RIGHT_BRACKET) return 0;
    const Typed& typed = kPrintable[glfwKey - GLFW_KEY_SPACE];
    return shift ? typed.shifted : typed.plain;
}

}  // namespace Input
