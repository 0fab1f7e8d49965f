#pragma once
// Where the input poll reads devices from. The engine reads GLFW; tests put a scripted source in
// its place so every rule of the poll runs without a window system or a joystick.
#include <cstdint>
#include <span>
#include <string>

#include "core/Vector2.h"

struct GLFWwindow;

namespace orv {

/// The device reads the input poll makes. Key codes and mouse buttons are GLFW's; joystick ids
/// are 0..15.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Whether the key (GLFW key code) is pressed in that window.
    virtual bool KeyDown(GLFWwindow* window, int glfwKey) = 0;
    /// Whether the mouse button (GLFW numbering) is pressed in that window.
    virtual bool MouseButtonDown(GLFWwindow* window, int button) = 0;
    /// Cursor position in screen coordinates relative to the window, origin top-left.
    virtual Vector2 CursorPosition(GLFWwindow* window) = 0;
    /// Locks (hides and captures) or frees the cursor of the window.
    virtual void SetCursorLocked(GLFWwindow* window, bool locked) = 0;
    /// Whether a joystick is present at that id.
    virtual bool JoystickPresent(int joystick) = 0;
    /// The joystick's name as the system reports it; empty when absent.
    virtual std::string JoystickName(int joystick) = 0;
    /// The joystick's axes, -1..1; empty when absent. Valid until the next call for that id.
    virtual std::span<const float> JoystickAxes(int joystick) = 0;
    /// The joystick's buttons (hats follow as four buttons each: up, right, down, left), 1 for
    /// pressed; empty when absent. Valid until the next call for that id.
    virtual std::span<const uint8_t> JoystickButtons(int joystick) = 0;
};

}  // namespace orv

namespace Input {

/// The source every poll reads: GLFW unless a test installed another.
orv::InputSource& Source();
/// Replaces the source; null restores GLFW. The source must outlive its use.
void SetSource(orv::InputSource* source);

}  // namespace Input
