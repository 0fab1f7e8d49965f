#pragma once
#include <cstdint>
#include <string>

namespace orv {

struct Vector3;

/// A 2D float vector: positions, sizes and texture coordinates. Plain data (two floats, no
/// padding) so vertex data can be copied from it as it stands.
struct Vector2 {
    float x = 0.0f;  ///< First component.
    float y = 0.0f;  ///< Second component.

    /// (0, 0).
    constexpr Vector2() = default;
    /// (x, y).
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    constexpr Vector2(const Vector2&) = default;
    constexpr Vector2& operator=(const Vector2&) = default;
    /// Takes x and y of a 3D vector; its z is dropped.
    Vector2& operator=(const Vector3& v);

    /// Component-wise sum and difference.
    constexpr Vector2 operator+(const Vector2& v) const { return {x + v.x, y + v.y}; }
    constexpr Vector2 operator-(const Vector2& v) const { return {x - v.x, y - v.y}; }
    /// Component-wise product (a.x * b.x, a.y * b.y).
    constexpr Vector2 operator*(const Vector2& v) const { return {x * v.x, y * v.y}; }
    /// Both components scaled by s.
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    /// Division by zero is not guarded: it gives infinities or NaN.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }

    /// Component-wise sum and difference in place.
    constexpr Vector2& operator+=(const Vector2& v) { x += v.x; y += v.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& v) { x -= v.x; y -= v.y; return *this; }
    /// Adds the scalar to both components.
    constexpr Vector2& operator+=(float s) { x += s; y += s; return *this; }
    /// Component-wise product in place.
    constexpr Vector2& operator*=(const Vector2& v) { x *= v.x; y *= v.y; return *this; }
    /// Both components scaled in place.
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

    /// Exact comparison of both components; a NaN component makes vectors unequal (so != is
    /// true when either side holds NaN).
    constexpr bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }

    /// Dot product x*o.x + y*o.y.
    constexpr float Dot(const Vector2& o) const { return x * o.x + y * o.y; }
    /// Euclidean length sqrt(x*x + y*y), formed and returned in double precision.
    double Length() const;
    /// Unit-length copy; a zero vector gives (0, 0).
    Vector2 Normalized() const;
    /// Euclidean distance from this point to v.
    float Distance(const Vector2& v) const;
    /// Euclidean distance between the points a and b.
    static float Distance(const Vector2& a, const Vector2& b) { return a.Distance(b); }
    /// "(x, y)" with six decimals per component, e.g. "(0.100000, -2.000000)".
    std::string ToString() const;
};

/// A 2D integer vector: window and framebuffer sizes, pixel positions, tile coordinates.
struct Vector2Int {
    int32_t x = 0;  ///< First component.
    int32_t y = 0;  ///< Second component.

    /// (0, 0).
    constexpr Vector2Int() = default;
    /// (x, y).
    constexpr Vector2Int(int32_t x, int32_t y) : x(x), y(y) {}

    /// Component-wise sum.
    constexpr Vector2Int operator+(const Vector2Int& v) const { return {x + v.x, y + v.y}; }
    /// Both components equal (!= when either differs).
    constexpr bool operator==(const Vector2Int& v) const { return x == v.x && y == v.y; }
};

}  // namespace orv
