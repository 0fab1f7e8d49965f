#pragma once
// The game's screen-image encoding, for the pictures we paint in it (the room viewer's
// placeholder and the demo game's screens).
//
// A texel (R, G, B): sky is (255, 255, 255), R = 0 or R > 180. Terrain has r = 1..90 in R,
// plus 90 when lit; band = (r - 1) / 30 (0 down-facing, 1 neutral, 2 up-facing) and depth
// d = (r - 1) % 30 (0 nearest). G & 3 picks effect colour A (1), B (2) or white (3) with
// strength B / 255.
//
// Header only, on core's image record: the asset tool, the demo game generator and the tests
// share it.
#include <cstdint>

#include "core/image/RawImage.h"

namespace rain::roomimage {

/// Terrain bands: the facing of a surface.
constexpr int kBandDown = 0, kBandNeutral = 1, kBandUp = 2;
/// Effect selectors of the green channel's low bits.
constexpr int kNoEffect = 0, kEffectA = 1, kEffectB = 2, kEffectWhite = 3;

/// The sky texel.
inline orv::RawImage::Pixel Sky() { return {255, 255, 255, 255}; }

/// A terrain texel: lit or shaded, band 0..2, depth 0..29, effect selector 0..3 with its
/// strength (0..255).
inline orv::RawImage::Pixel Terrain(bool lit, int band, int depth, int effect = kNoEffect, uint8_t strength = 0) {
    const int r = band * 30 + depth + 1;
    return {uint8_t(lit ? r + 90 : r), uint8_t(effect & 3), strength, 255};
}

}  // namespace rain::roomimage
