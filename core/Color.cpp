#include "core/Color.h"

#include <cmath>

namespace orv {

// IEC 61966-2-1 transfer functions; the constants are the standard's, used as doubles. The
// branch thresholds are compared at the channel's own precision, so the float nearest a threshold
// (0.0031308f lies just above the double 0.0031308) belongs to the linear segment; the two
// segments meet there, so nothing jumps.

float Color::SrgbToLinear(float x) {
    const double v = x;
    // NaN fails the comparison and takes the power branch, staying NaN.
    if (x <= 0.04045f) return static_cast<float>(v / 12.92);
    return static_cast<float>(std::pow((v + 0.055) / 1.055, 2.4));
}

float Color::LinearToSrgb(float x) {
    const double v = x;
    if (x <= 0.0031308f) return static_cast<float>(12.92 * v);
    return static_cast<float>(1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}

Color Color::ToLinear() const { return {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b), a}; }

Color Color::ToSrgb() const { return {LinearToSrgb(r), LinearToSrgb(g), LinearToSrgb(b), a}; }

}  // namespace orv
