#pragma once
// Window records polled through a scripted input source: keys, buttons, cursor and joysticks
// are whatever the test sets, so every rule of the poll runs without a device.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "core/FrameClock.h"
#include "core/Log.h"
#include "runtime/ControllerMapping.h"
#include "runtime/Gamepad.h"
#include "runtime/Input.h"
#include "runtime/InputSource.h"
#include "tests/gpu/WindowRecordsFixture.h"

namespace orv::test {

/// Devices as a test scripts them.
class ScriptedInputSource final : public InputSource {
public:
    struct Joystick {
        bool present = false;
        std::string name;
        std::vector<float> axes;
        std::vector<uint8_t> buttons;
    };

    std::set<int> heldKeys;          ///< GLFW key codes held
    std::set<int> heldButtons;       ///< GLFW mouse buttons held
    Vector2 cursor;                  ///< top-left origin, screen coordinates
    bool cursorLocked = false;       ///< last SetCursorLocked value
    GLFWwindow* lockedWindow = nullptr;  ///< window of the last SetCursorLocked call
    std::array<Joystick, 16> joysticks;

    bool KeyDown(GLFWwindow*, int key) override { return heldKeys.count(key) != 0; }
    bool MouseButtonDown(GLFWwindow*, int button) override { return heldButtons.count(button) != 0; }
    Vector2 CursorPosition(GLFWwindow*) override { return cursor; }
    void SetCursorLocked(GLFWwindow* window, bool locked) override {
        lockedWindow = window;
        cursorLocked = locked;
    }
    bool JoystickPresent(int j) override { return joysticks[j].present; }
    std::string JoystickName(int j) override { return joysticks[j].present ? joysticks[j].name : ""; }
    std::span<const float> JoystickAxes(int j) override {
        return joysticks[j].present ? std::span<const float>(joysticks[j].axes) : std::span<const float>();
    }
    std::span<const uint8_t> JoystickButtons(int j) override {
        return joysticks[j].present ? std::span<const uint8_t>(joysticks[j].buttons) : std::span<const uint8_t>();
    }

    /// Plugs a pad in at joystick id `j` with every axis centred (triggers released).
    void Plug(int j, const std::string& name, int axisCount = 6, int buttonCount = 16) {
        joysticks[j] = {true, name, std::vector<float>(axisCount, 0.0f), std::vector<uint8_t>(buttonCount, 0)};
        if (axisCount > 2) joysticks[j].axes[2] = -1.0f;
        if (axisCount > 5) joysticks[j].axes[5] = -1.0f;
    }
    void Unplug(int j) { joysticks[j] = {}; }
};

/// The built-in mapping text the tests' gamepads are looked up in.
inline std::string& BuiltInText() {
    static std::string text;
    return text;
}

class InputTest : public WindowRecordsTest {
protected:
    void SetUp() override {
        WindowRecordsTest::SetUp();
        Input::SetSource(&source);
        Input::SetBuiltInControllerReader([] { return BuiltInText(); });
        Orv::frameCount = 0;
    }
    void TearDown() override {
        Input::SetSource(nullptr);
        Input::SetBuiltInControllerReader(nullptr);
        Input::ResetGamepads();
        BuiltInText().clear();
        Orv::frameCount = 0;
        WindowRecordsTest::TearDown();
    }

    /// One frame's poll of the main window, `seconds` long.
    void Frame(double seconds = 1.0 / 60.0) {
        Input::Update(0, seconds);
        ++Orv::frameCount;
    }

    /// Whether a line logged since `mark` (a print-history count) contains `text`.
    static bool LoggedSince(size_t mark, const std::string& text) {
        const auto& history = orv::CommandConsole::PrintHistory();
        for (size_t i = mark; i < history.Count(); ++i)
            if (history.At(i).find(text) != std::string::npos) return true;
        return false;
    }
    static size_t LogMark() { return orv::CommandConsole::PrintHistory().Count(); }

    ScriptedInputSource source;
};

}  // namespace orv::test
