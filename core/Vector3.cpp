#include "core/Vector3.h"

#include <cmath>

#include <glm/vec3.hpp>

#include "core/Color.h"
#include "core/FixedText.h"
#include "core/Quaternion.h"
#include "core/Vector4.h"

namespace orv {

namespace {

/// One angle in degrees brought into [-180, 180). fmod is exact, so whole turns leave no
/// rounding behind, and huge or infinite inputs cannot spin a loop (infinity gives NaN).
float WrapAngle(float degrees) {
    double turn = std::fmod(static_cast<double>(degrees) + 180.0, 360.0);
    if (turn < 0.0) turn += 360.0;
    const float wrapped = static_cast<float>(turn - 180.0);
    // Just below 180 can round up to 180 in single precision; that is the same angle as -180.
    return wrapped >= 180.0f ? -180.0f : wrapped;
}

}  // namespace

Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}
Vector3::Vector3(const Color& c) : x(c.r), y(c.g), z(c.b) {}
Vector3::Vector3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}

Vector3 Vector3::operator+(const Vector4& v) const { return {x + v.x, y + v.y, z + v.z}; }

float Vector3::Distance(const Vector3& v) const {
    const float dx = x - v.x, dy = y - v.y, dz = z - v.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vector3 Vector3::Normalized() const {
    // Squares summed in single precision, the root in double; one reciprocal for all three.
    const double length = std::sqrt(static_cast<double>(x * x + y * y + z * z));
    if (length == 0.0) return {};
    const float inverse = static_cast<float>(1.0 / length);
    return {x * inverse, y * inverse, z * inverse};
}

Vector3 Vector3::WrapAngles() const { return {WrapAngle(x), WrapAngle(y), WrapAngle(z)}; }

void Vector3::WrapAnglesInPlace() { *this = WrapAngles(); }

void Vector3::AddEulerRotation(const Quaternion& rotation) {
    *this += rotation.ToEuler();
    WrapAnglesInPlace();
}

std::string Vector3::ToString() const { return JoinFixed({x, y, z}, ", "); }

std::string Vector3d::ToString() const { return JoinFixed({x, y, z}, ", "); }

}  // namespace orv
