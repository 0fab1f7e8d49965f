#pragma once
#include <cstdint>
#include <string>

#include <glm/fwd.hpp>

#include "core/Vector2.h"

namespace orv {

struct Vector4;
struct Color;
struct Quaternion;

/// A 3D float vector: positions, directions, scales and Euler angles in degrees. Plain data
/// (three floats, no padding): vertex data is copied from it as it stands.
struct Vector3 {
    float x = 0.0f;  ///< First component.
    float y = 0.0f;  ///< Second component.
    float z = 0.0f;  ///< Third component.

    /// (0, 0, 0).
    constexpr Vector3() = default;
    /// (x, y, z).
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    constexpr Vector3(const Vector3&) = default;
    constexpr Vector3& operator=(const Vector3&) = default;
    /// Copies x, y, z (also by assignment); w or alpha is dropped.
    Vector3(const Vector4& v);
    Vector3(const Color& c);
    Vector3(const glm::vec3& v);
    /// x and y from the 2D vector, z = 0.
    constexpr Vector3& operator=(const Vector2& v) { x = v.x; y = v.y; z = 0.0f; return *this; }

    /// Component-wise sum and difference.
    constexpr Vector3 operator+(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vector3 operator-(const Vector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    /// Component-wise product.
    constexpr Vector3 operator*(const Vector3& v) const { return {x * v.x, y * v.y, z * v.z}; }
    /// All components scaled by s.
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    /// Division by zero is not guarded.
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    /// (-x, -y, -z).
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    /// The 2D forms act on x and y and keep z.
    constexpr Vector3 operator+(const Vector2& v) const { return {x + v.x, y + v.y, z}; }
    constexpr Vector3 operator-(const Vector2& v) const { return {x - v.x, y - v.y, z}; }
    constexpr Vector3 operator*(const Vector2& v) const { return {x * v.x, y * v.y, z}; }
    /// Adds x, y, z of the 4D vector; its w is ignored.
    Vector3 operator+(const Vector4& v) const;

    /// Component-wise sum and difference in place.
    constexpr Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    /// Component-wise product and quotient in place.
    constexpr Vector3& operator*=(const Vector3& v) { x *= v.x; y *= v.y; z *= v.z; return *this; }
    constexpr Vector3& operator/=(const Vector3& v) { x /= v.x; y /= v.y; z /= v.z; return *this; }
    /// All components divided in place.
    constexpr Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    /// Exact comparison of x, y and z; any NaN makes it false.
    constexpr bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }

    /// Dot product.
    constexpr float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    /// Cross product a x b (right-handed).
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Euclidean distance from this point to v.
    float Distance(const Vector3& v) const;
    /// Unit-length copy; exactly zero length gives (0, 0, 0); NaN components give NaN.
    Vector3 Normalized() const;
    /// Copy with each component (an angle in degrees) brought into [-180, 180) by whole turns.
    Vector3 WrapAngles() const;
    /// WrapAngles in place.
    void WrapAnglesInPlace();
    /// Adds the rotation's Euler angles (degrees) to this vector of accumulated angles and wraps
    /// every component into [-180, 180).
    void AddEulerRotation(const Quaternion& rotation);
    /// "(x, y, z)" with six decimals per component.
    std::string ToString() const;
};

/// A 3D integer vector: cell and chunk coordinates.
struct Vector3Int {
    int32_t x = 0;  ///< First component.
    int32_t y = 0;  ///< Second component.
    int32_t z = 0;  ///< Third component.

    /// (0, 0, 0).
    constexpr Vector3Int() = default;
    /// (x, y, z).
    constexpr Vector3Int(int32_t x, int32_t y, int32_t z) : x(x), y(y), z(z) {}
    /// All three components equal (!= when any differs).
    constexpr bool operator==(const Vector3Int& v) const { return x == v.x && y == v.y && z == v.z; }
};

/// A double-precision 3D vector, for positions beyond float precision.
struct Vector3d {
    double x = 0.0;  ///< First component.
    double y = 0.0;  ///< Second component.
    double z = 0.0;  ///< Third component.

    /// (0, 0, 0).
    constexpr Vector3d() = default;
    /// (x, y, z).
    constexpr Vector3d(double x, double y, double z) : x(x), y(y), z(z) {}
    /// "(x, y, z)" with six decimals per component.
    std::string ToString() const;
};

}  // namespace orv
