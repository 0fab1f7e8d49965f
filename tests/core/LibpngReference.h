#pragma once
// libpng as the reference codec of the PNG tests: it writes the files our decoder reads and
// reads the files our encoder writes.
#include <cstdint>
#include <vector>

namespace orv::test {

/// An image in libpng's terms: `channels` 8-bit samples per pixel, rows top first.
struct ReferenceImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 0;  ///< PNG colour type: 0, 2, 4 or 6
    std::vector<uint8_t> samples;
};

/// Samples per pixel of a PNG colour type.
int ReferenceChannels(int colorType);

/// A deterministic mix of noise, gradients and flat areas, so every filter type gets chosen.
ReferenceImage MakeRandomImage(uint32_t width, uint32_t height, int colorType, uint32_t seed);

/// The PNG file libpng writes for `image`; `filters` is a PNG_FILTER_* mask (PNG_ALL_FILTERS
/// for libpng's own choice per row), `interlaced` selects Adam7.
std::vector<uint8_t> EncodeWithLibpng(const ReferenceImage& image, bool interlaced, int filters);

/// libpng's decode of `file` with its samples as stored; false when libpng refuses it.
bool DecodeWithLibpng(const std::vector<uint8_t>& file, ReferenceImage& out);

}  // namespace orv::test
