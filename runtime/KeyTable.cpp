/*
 * Builds two compile-time tables. One maps engine key indices to GLFW key codes for polling. The
 * other maps printable GLFW key codes to the US-layout character with and without shift, for typed
 * text. GlfwKeyOf and CharacterForKey index these tables after range checks.
 */
#include "runtime/KeyTable.h"

#include <GLFW/glfw3.h>

#include <array>

namespace Input {

namespace {

// Keys polled one by one; letters, digits and function keys are runs of consecutive codes.
constexpr struct {
    Key key;
    int16_t glfwKey;
} kSingleKeys[] = {
    {LeftShift, GLFW_KEY_LEFT_SHIFT},   {LeftControl, GLFW_KEY_LEFT_CONTROL},   {Tab, GLFW_KEY_TAB},
    {CapsLock, GLFW_KEY_CAPS_LOCK},     {GraveAccent, GLFW_KEY_GRAVE_ACCENT},   {Space, GLFW_KEY_SPACE},
    {Alpha0, GLFW_KEY_0},               {Backspace, GLFW_KEY_BACKSPACE},        {Enter, GLFW_KEY_ENTER},
    {RightShift, GLFW_KEY_RIGHT_SHIFT}, {RightControl, GLFW_KEY_RIGHT_CONTROL}, {LeftAlt, GLFW_KEY_LEFT_ALT},
    {RightAlt, GLFW_KEY_RIGHT_ALT},     {Escape, GLFW_KEY_ESCAPE},              {LeftArrow, GLFW_KEY_LEFT},
    {RightArrow, GLFW_KEY_RIGHT},       {UpArrow, GLFW_KEY_UP},                 {DownArrow, GLFW_KEY_DOWN},
};

// Runs fill A..Z, 1..9 and F1..F12, which both numberings keep consecutive. Alpha0 is a single key
// because GLFW places 0 before 1, while the engine places Alpha0 after Alpha9. Unlisted indices
// keep -1.
constexpr std::array<int16_t, kKeyCount> kGlfwKeys = [] {
    std::array<int16_t, kKeyCount> keys{};
    keys.fill(-1);
    auto run = [&](int first, int glfwFirst, int count) {
        for (int i = 0; i < count; ++i) keys[first + i] = static_cast<int16_t>(glfwFirst + i);
    };
    run(A, GLFW_KEY_A, 26);
    run(Alpha1, GLFW_KEY_1, 9);
    run(F1, GLFW_KEY_F1, 12);
    for (const auto& single : kSingleKeys) keys[single.key] = single.glfwKey;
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
    // The shifted character is indexed by digit, so GLFW_KEY_1 gives '1', or '!' with shift.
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
    // Backspace is checked first because its code lies outside the printable range.
    if (glfwKey == GLFW_KEY_BACKSPACE) return '\b';
    // Codes inside the range without an entry keep the zero-initialised {0, 0} and return 0.
    if (glfwKey < GLFW_KEY_SPACE || glfwKey > GLFW_KEY_RIGHT_BRACKET) return 0;
    const Typed& typed = kPrintable[glfwKey - GLFW_KEY_SPACE];
    return shift ? typed.shifted : typed.plain;
}

}  // namespace Input
