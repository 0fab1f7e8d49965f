#include "core/Color.h"

#include <cmath>

namespace orv {

// IEC 61966-2-1 transfer functions; the constants are the standard's, used as doubles.

float Color::SrgbToLinear(float x) {
    const double v = x;
    // NaN fails the comparison and takes the power branch, staying NaN.
    if (v <= 0.04045) return static_cast<float>(v / 12.92);
    return static_cast<float>(std::pow((v + 0.055) / 1.055, 2.4));
}

float Color::LinearToSrgb(float x) {
    const double v = x;
    if (v <= 0.0031308) return static_cast<float>(12.92 * v);
    return static_cast<float>(1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}

Color Color::ToLinear() const { return {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b), a}; }

Color Color::ToSrgb() const { return {LinearToSrgb(r), LinearToSrgb(g), LinearToSrgb(b), a}; }

}  // namespace orv
