#pragma once
#include <cstdint>
#include <stdexcept>

#include "core/Vector2.h"

namespace orv {

/// Where one character lies in a font's atlas and how its quad sits on the line. Sizes and
/// offsets are in atlas units (pixels / 1024 for rasterised fonts). All zeros by default: the
/// record of a code the font has no glyph for.
struct FontGlyph {
    /// Texture coordinates: top-left, top-right, bottom-left, bottom-right.
    Vector2 uv[4];
    /// Width and height.
    Vector2 size;
    /// Atlas channel holding the glyph: 0 red, 1 blue, 2 green (pages 0 to 2); 5 for grid fonts,
    /// whose atlas is an ordinary colour bitmap.
    uint8_t channel = 0;
    /// Added to the quad's position: x always 0, y lifts or drops punctuation and descenders.
    Vector2 offset;
};

/// A font that cannot be built: the face does not open ("Font Error.") or its glyphs do not fit
/// the atlas. what() is the message to log.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orv
