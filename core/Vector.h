#pragma once

namespace orv {

/// A 2D float vector (window sizes in pixels or screen coordinates, UI positions).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    constexpr bool operator==(const Vector2&) const = default;
};

/// A 2D integer vector (framebuffer sizes, window positions).
struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x, int y) : x(x), y(y) {}
    constexpr bool operator==(const Vector2Int&) const = default;
};

}  // namespace orv
