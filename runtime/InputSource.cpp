/*
 * Supplies the GLFW-backed InputSource that the input poll reads by default, plus the switch that
 * tests use to install another source. Each override is one direct GLFW query. A null result for
 * an absent joystick becomes an empty name or span. activeSource is never null: SetSource maps
 * null back to the single static GLFW source.
 */
#include "runtime/InputSource.h"

#include <GLFW/glfw3.h>

namespace {

class GlfwInputSource final : public orv::InputSource {
public:
    bool KeyDown(GLFWwindow* window, int glfwKey) override { return glfwGetKey(window, glfwKey) == GLFW_PRESS; }
    bool MouseButtonDown(GLFWwindow* window, int button) override {
        return glfwGetMouseButton(window, button) == GLFW_PRESS;
    }
    orv::Vector2 CursorPosition(GLFWwindow* window) override {
        double x = 0.0, y = 0.0;
        glfwGetCursorPos(window, &x, &y);
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    void SetCursorLocked(GLFWwindow* window, bool locked) override {
        // GLFW_CURSOR_DISABLED hides the cursor and keeps reporting movement without bounds.
        glfwSetInputMode(window, GLFW_CURSOR, locked ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
    }
    bool JoystickPresent(int joystick) override { return glfwJoystickPresent(joystick) == GLFW_TRUE; }
    std::string JoystickName(int joystick) override {
        const char* name = glfwGetJoystickName(joystick);
        return name ? name : "";
    }
    std::span<const float> JoystickAxes(int joystick) override {
        int count = 0;
        const float* axes = glfwGetJoystickAxes(joystick, &count);
        // GLFW owns the array; the span borrows it with the count GLFW reports.
        return axes ? std::span<const float>(axes, static_cast<size_t>(count)) : std::span<const float>();
    }
    std::span<const uint8_t> JoystickButtons(int joystick) override {
        int count = 0;
        const unsigned char* buttons = glfwGetJoystickButtons(joystick, &count);
        return buttons ? std::span<const uint8_t>(buttons, static_cast<size_t>(count)) : std::span<const uint8_t>();
    }
};

GlfwInputSource glfwSource;
orv::InputSource* activeSource = &glfwSource;

}  // namespace

namespace Input {

orv::InputSource& Source() { return *activeSource; }

// Null restores the GLFW source, so Source() can always dereference activeSource.
void SetSource(orv::InputSource* source) { activeSource = source ? source : &glfwSource; }

}  // namespace Input
