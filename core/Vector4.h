#pragma once
#include "core/Vector3.h"

namespace orv {

/// A 4D float vector: matrix columns and homogeneous points. Same layout as `orv::Color`.
struct Vector4 {
    float x = 0.0f;  ///< First component.
    float y = 0.0f;  ///< Second component.
    float z = 0.0f;  ///< Third component.
    float w = 0.0f;  ///< Fourth component (1 for points, 0 for directions).

    /// (0, 0, 0, 0).
    constexpr Vector4() = default;
    /// (x, y, z, w).
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    /// Component-wise sum and difference.
    constexpr Vector4 operator+(const Vector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    constexpr Vector4 operator-(const Vector4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    /// Component-wise product.
    constexpr Vector4 operator*(const Vector4& v) const { return {x * v.x, y * v.y, z * v.z, w * v.w}; }
    /// Exact comparison of all four components.
    constexpr bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }

    /// sqrt(x² + y² + z² + w²), computed in double precision.
    double Length() const;
    /// Each component times 1 / length; exactly zero length gives (0, 0, 0, 0).
    Vector4 Normalized() const;
    /// (x, y, z).
    constexpr Vector3 ToVector3() const { return {x, y, z}; }
};

}  // namespace orv
