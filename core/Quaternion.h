#pragma once
#include <string>

#include "core/Matrix4x4.h"
#include "core/Vector3.h"

namespace orv {

/// Degrees to radians: the float nearest to pi/180. Applied per component in single precision.
inline constexpr float kDegreesToRadians = 0.017453292f;
/// Radians to degrees: 57.2957763671875, one unit in the last place below the float nearest to
/// 180/pi. Applied per component in single precision.
inline constexpr float kRadiansToDegrees = 57.295776f;

/// A rotation, stored x, y, z, w. The standard formulas (Euler angles, axis-angle, rotation
/// matrix, product, normalisation, rotating a vector) are GLM's, run on copies of the components.
/// Public angles are Euler angles in degrees; axis-angle takes radians.
struct Quaternion {
    float x = 0.0f;  ///< Vector part x.
    float y = 0.0f;  ///< Vector part y.
    float z = 0.0f;  ///< Vector part z.
    float w = 1.0f;  ///< Scalar part.

    /// The identity rotation (0, 0, 0, 1).
    constexpr Quaternion() = default;
    /// Scalar part first: (w, x, y, z).
    constexpr Quaternion(float w, float x, float y, float z) : x(x), y(y), z(z), w(w) {}

    /// The rotation of Euler angles in degrees (pitch about x, yaw about y, roll about z), by
    /// GLM's quaternion-from-Euler-angles.
    static Quaternion Euler(float x, float y, float z);
    /// Euler with the angles in a vector (degrees).
    static Quaternion Euler(const Vector3& degrees);
    /// Yaw (y), then pitch (x), then roll (z) as single-axis rotations composed in that order,
    /// normalised after each product: the free-look camera's rotation.
    static Quaternion EulerYXZ(const Vector3& degrees);
    /// w = cos(radians / 2), (x, y, z) = axis * sin(radians / 2); the axis is not normalised.
    static Quaternion AngleAxis(const Vector3& axis, float radians);
    /// The same with the angle first.
    static Quaternion AngleAxis(float radians, const Vector3& axis) { return AngleAxis(axis, radians); }
    /// The rotation of the upper-left 3x3 of m (GLM's quat_cast).
    static Quaternion FromMatrix4x4(const Matrix4x4& m);

    /// Euler angles in degrees (GLM's eulerAngles: pitch x, yaw y, roll z).
    Vector3 ToEuler() const;
    /// ToEuler with each component wrapped into [-180, 180).
    Vector3 ToEulerWrapped() const;
    /// The rotation matrix, column-major; bit-identical to GLM's mat4_cast.
    Matrix4x4 ToMatrix4x4() const;

    /// The Hamilton product this * b (b applied first), normalised; a product of length 0 or
    /// less gives the identity.
    Quaternion operator*(const Quaternion& b) const;
    /// Exact comparison of x, y, z and w; NaN compares unequal.
    constexpr bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }

    /// (1, 0, 0) rotated.
    Vector3 GetRight() const;
    /// (0, 1, 0) rotated.
    Vector3 GetUp() const;
    /// (0, 0, -1) rotated.
    Vector3 GetForward() const;

    /// "(w , x , y , z)" with six decimals per component.
    std::string ToString() const;
};

// Inline: transforms rebuild their rotation matrix at every write; inlined scalar code also lets
// the compiler vectorise across a batch as it does for GLM.
inline Matrix4x4 Quaternion::ToMatrix4x4() const {
    // glm::mat4_cast term for term, so the result is bit-identical to GLM's.
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xz = x * z, xy = x * y, yz = y * z;
    const float wx = w * x, wy = w * y, wz = w * z;
    return {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f,
            2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f,
            2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f,
            0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace orv
