/*
 * Wraps GLM for every rotation formula: components are copied into glm::quat or glm::vec3, GLM
 * computes, and the result is copied back. Degrees become radians through kDegreesToRadians before
 * GLM sees them, and radians return to degrees through kRadiansToDegrees. Both glm::quat and
 * Quaternion take the scalar part first in their constructors, which keeps ToGlm and FromGlm exact
 * inverses of each other.
 */
#include "core/Quaternion.h"

#include <glm/gtc/quaternion.hpp>

#include "core/FixedText.h"
#include "core/Matrix4x4.h"

namespace orv {

namespace {

glm::quat ToGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }

Quaternion FromGlm(const glm::quat& q) { return {q.w, q.x, q.y, q.z}; }

glm::vec3 ToGlm(const Vector3& v) { return {v.x, v.y, v.z}; }

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    return FromGlm(glm::quat(glm::vec3(x * kDegreesToRadians, y * kDegreesToRadians, z * kDegreesToRadians)));
}

Quaternion Quaternion::Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Quaternion Quaternion::EulerYXZ(const Vector3& degrees) {
    // Each of the two products normalises its result, as operator* does.
    return Euler(0.0f, degrees.y, 0.0f) * Euler(degrees.x, 0.0f, 0.0f) * Euler(0.0f, 0.0f, degrees.z);
}

Quaternion Quaternion::AngleAxis(const Vector3& axis, float radians) {
    return FromGlm(glm::angleAxis(radians, ToGlm(axis)));
}

Quaternion Quaternion::FromMatrix4x4(const Matrix4x4& m) {
    // Only rows 0..2 of columns 0..2 are read; translation and scale are not removed before
    // quat_cast.
    const glm::mat3 linear(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
    return FromGlm(glm::quat_cast(linear));
}

Vector3 Quaternion::ToEuler() const { return Vector3(glm::eulerAngles(ToGlm(*this))) * kRadiansToDegrees; }

Vector3 Quaternion::ToEulerWrapped() const { return ToEuler().WrapAngles(); }

Quaternion Quaternion::operator*(const Quaternion& b) const { return FromGlm(glm::normalize(ToGlm(*this) * ToGlm(b))); }

Vector3 Quaternion::GetRight() const { return Vector3(ToGlm(*this) * glm::vec3(1.0f, 0.0f, 0.0f)); }

Vector3 Quaternion::GetUp() const { return Vector3(ToGlm(*this) * glm::vec3(0.0f, 1.0f, 0.0f)); }

// Forward is negative z, not positive.
Vector3 Quaternion::GetForward() const { return Vector3(ToGlm(*this) * glm::vec3(0.0f, 0.0f, -1.0f)); }

std::string Quaternion::ToString() const { return JoinFixed({w, x, y, z}, " , "); }

}  // namespace orv
