#pragma once
// The room shader's colouring computed on the CPU, to check what the GPU drew: a screen
// texel's bytes, the palettes and the effect table (RGBA bytes, top row first) give the sRGB
// bytes the window should show.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Color.h"

namespace roomtest {

/// RGBA8 pixels, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    static Pixels Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
        Pixels p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            p.rgba[i] = r;
            p.rgba[i + 1] = g;
            p.rgba[i + 2] = b;
            p.rgba[i + 3] = 255;
        }
        return p;
    }
};

struct Linear {
    float r, g, b;
};

inline Linear Mix(Linear a, Linear b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

/// A pixel as the sRGB view reads it.
inline Linear Decode(const Pixels& image, int x, int y) {
    const uint8_t* p = image.At(x, y);
    return {orv::Color::SrgbToLinear(p[0] / 255.0f), orv::Color::SrgbToLinear(p[1] / 255.0f),
            orv::Color::SrgbToLinear(p[2] / 255.0f)};
}

/// The bytes an sRGB attachment stores for a linear colour.
struct Bytes {
    int r, g, b;
};
inline Bytes Encode(Linear c) {
    const auto byte = [](float v) {
        return int(std::lround(orv::Color::LinearToSrgb(std::clamp(v, 0.0f, 1.0f)) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

/// What the room material is given.
struct RoomLook {
    const Pixels* palette = nullptr;
    const Pixels* fadePalette = nullptr;  ///< null: the palette itself (a fade factor of 0)
    float fadeFactor = 0.0f;
    const Pixels* effects = nullptr;
    int effectA = 0;
    int effectB = 0;

    /// Palette pixel (x, y) faded.
    Linear P(int x, int y) const {
        const Linear a = Decode(*palette, x, y);
        return fadePalette ? Mix(a, Decode(*fadePalette, x, y), fadeFactor) : a;
    }

    /// The linear colour of a screen texel with bytes (R, G, B).
    Linear Shade(int R, int G, int B) const {
        if (R == 0 || R > 180) return P(0, 0);
        const bool lit = R > 90;
        const int r = lit ? R - 90 : R;
        const int band = (r - 1) / 30;
        const int d = (r - 1) % 30;
        Linear c = P(d, (lit ? 2 : 5) + 2 - band);
        c = Mix(c, P(1, 0), float(d) / 30.0f * (1.0f - P(9, 0).r));
        const int effect = G & 3;
        if (effect != 0) {
            Linear e{1.0f, 1.0f, 1.0f};
            if (effect != 3) {
                const int column = 2 * (effect == 1 ? effectA : effectB) + (lit ? 0 : 1);
                e = Mix(Decode(*effects, column, 0), Decode(*effects, column, 1), float(d) / 29.0f);
            }
            c = Mix(c, e, float(B) / 255.0f);
        }
        return c;
    }

    Bytes ShadeBytes(int R, int G, int B) const { return Encode(Shade(R, G, B)); }
};

}  // namespace roomtest
