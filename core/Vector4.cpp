/*
 * Length and normalization of the 4D vector, both in double precision.
 */
#include "core/Vector4.h"

#include <cmath>

namespace orv {

double Vector4::Length() const {
    const double dx = x, dy = y, dz = z, dw = w;
    return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

Vector4 Vector4::Normalized() const {
    const double length = Length();
    // A zero vector stays zero; one reciprocal then scales all four components.
    if (length == 0.0) return {};
    const double inverse = 1.0 / length;
    return {static_cast<float>(x * inverse), static_cast<float>(y * inverse), static_cast<float>(z * inverse),
            static_cast<float>(w * inverse)};
}

}  // namespace orv
