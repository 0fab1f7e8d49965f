/*
 * Out-of-line members of the 2D float vector that need cmath or text formatting.
 */
#include "core/Vector2.h"

#include <cmath>

#include "core/FixedText.h"
#include "core/Vector3.h"

namespace orv {

Vector2& Vector2::operator=(const Vector3& v) {
    x = v.x;
    y = v.y;
    return *this;
}

double Vector2::Length() const {
    // Squares are taken in double, so large components do not overflow as float squares would.
    const double dx = x, dy = y;
    return std::sqrt(dx * dx + dy * dy);
}

Vector2 Vector2::Normalized() const {
    const double length = Length();
    // Zero length returns zero instead of dividing by it.
    if (length == 0.0) return {0.0f, 0.0f};
    return {static_cast<float>(x / length), static_cast<float>(y / length)};
}

float Vector2::Distance(const Vector2& v) const {
    const float dx = x - v.x, dy = y - v.y;
    return std::sqrt(dx * dx + dy * dy);
}

std::string Vector2::ToString() const { return JoinFixed({x, y}, ", "); }

}  // namespace orv
