#pragma once

namespace orv {

/// A colour as four floats: red, green, blue, alpha. Channels are nominally 0..1 and never
/// clamped. Plain data (same layout as `orv::Vector4`), copied into vertex and uniform data.
struct Color {
    float r = 0.0f;  ///< Red.
    float g = 0.0f;  ///< Green.
    float b = 0.0f;  ///< Blue.
    float a = 1.0f;  ///< Alpha (opacity).

    /// Opaque black.
    constexpr Color() = default;
    /// (r, g, b, a), opaque unless alpha is given.
    constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

    /// Channels given as bytes 0..255, divided by 255; no clamping.
    static constexpr Color FromBytes(int r, int g, int b, int a) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    /// All four channels, alpha included, times s.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    /// Channel-wise sum of all four channels (palette blending).
    constexpr Color operator+(const Color& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    /// Exact comparison of all four channels.
    constexpr bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }

    /// One sRGB-encoded channel to linear light (IEC 61966-2-1), computed in double precision.
    static float SrgbToLinear(float x);
    /// Linear light to one sRGB-encoded channel (IEC 61966-2-1), computed in double precision.
    static float LinearToSrgb(float x);
    /// Copy with r, g, b decoded from sRGB to linear; alpha unchanged.
    Color ToLinear() const;
    /// Copy with r, g, b encoded from linear to sRGB; alpha unchanged.
    Color ToSrgb() const;
};

}  // namespace orv
