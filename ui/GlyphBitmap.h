#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace orv {

/// One glyph's coverage while a font is built: `width` × `height` bytes, 0 (empty) to 255
/// (fully covered), rows from the top `pitch` bytes apart. Views FreeType's own buffer or a
/// converted copy; valid until the next glyph is loaded or converted.
struct GlyphPixels {
    uint16_t width = 0;
    uint16_t height = 0;
    const uint8_t* top = nullptr;  ///< first byte of the top row; null when there is nothing to copy
    ptrdiff_t pitch = 0;           ///< bytes from one row to the next row down (either sign)

    /// The pixels as tight rows, top first.
    std::vector<uint8_t> ToRows() const;
};

/// The coverage of FreeType's rendered bitmap. 8-bit grey bitmaps are viewed in place with
/// their pitch, of either sign (a negative pitch stores the bottom row first), so padded rows
/// are neither over-read nor copied twice; other pixel modes (mono, 2- and 4-bit grey, LCD,
/// BGRA) are converted with FT_Bitmap_Convert into `converted` and scaled to 0..255. A bitmap
/// that cannot be converted, or is larger than 65535 pixels a side, gives an empty glyph.
GlyphPixels ViewGlyphBitmap(FT_Library library, const FT_Bitmap& source, std::vector<uint8_t>& converted);

}  // namespace orv
