#pragma once
// The game's screen-image encoding, for the pictures we paint in it (the room viewer's
// placeholder and the demo game's screens), and the probe blocks they carry: uniform
// rectangles of known codes whose drawn colour a test can compute from a palette.
//
// A texel (R, G, B): sky is (255, 255, 255), R = 0 or R > 180. Terrain has r = 1..90 in R,
// plus 90 when lit; band = (r - 1) / 30 (0 down-facing, 1 neutral, 2 up-facing) and depth
// d = (r - 1) % 30 (0 nearest). G & 3 picks effect colour A (1), B (2) or white (3) with
// strength B / 255.
//
// Header only, on core's image record: the asset tool, the demo game generator and the tests
// share it.
#include <cstdint>
#include <vector>

#include "core/image/RawImage.h"

namespace rain::roomimage {

/// Width and height of one camera screen image, pixels.
constexpr int kScreenWidth = 1400;
constexpr int kScreenHeight = 800;

/// Terrain bands: the facing of a surface.
constexpr int kBandDown = 0, kBandNeutral = 1, kBandUp = 2;
/// Terrain depth of the placeholder's probe blocks.
constexpr int kPlaceholderDepth = 10;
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

/// A uniform rectangle of one texel code, placed by its top-left corner counted from the
/// image's top row (the file's first row).
struct ProbeBlock {
    const char* name;
    int x, y, width, height;
    orv::RawImage::Pixel pixel;
};

/// The probe blocks of a screen: every light and band at one depth, effects A and B at full
/// strength, and a marker at the top left. What is not a block is sky. `depth` (0..29) varies
/// the terrain between pictures.
inline std::vector<ProbeBlock> ProbeBlocks(int depth) {
    std::vector<ProbeBlock> blocks;
    blocks.push_back({"marker", 0, 0, 100, 100, Terrain(true, kBandUp, 0)});
    const char* names[2][3] = {{"shade down", "shade neutral", "shade up"}, {"lit down", "lit neutral", "lit up"}};
    for (int lit = 0; lit < 2; ++lit)
        for (int band = 0; band < 3; ++band)
            blocks.push_back({names[lit][band], 200 + band * 300, 200 + lit * 200, 200, 150,
                              Terrain(lit == 1, band, depth)});
    blocks.push_back({"effect A", 200, 600, 200, 150, Terrain(true, kBandNeutral, depth, kEffectA, 255)});
    blocks.push_back({"effect B", 500, 600, 200, 150, Terrain(true, kBandNeutral, depth, kEffectB, 255)});
    return blocks;
}

/// A screen image in sky with `blocks` painted, rows in file order (the top row first, as the
/// game stores screens and the room shader reads them).
inline void PaintScreen(orv::RawImage& image, const std::vector<ProbeBlock>& blocks) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.SetPixel(x, y, Sky());
    for (const ProbeBlock& block : blocks)
        for (int y = block.y; y < block.y + block.height && y < image.height; ++y)
            for (int x = block.x; x < block.x + block.width && x < image.width; ++x)
                // The image record counts y from its last row up; the file's top row is last.
                image.SetPixel(x, image.height - 1 - y, block.pixel);
}

}  // namespace rain::roomimage
