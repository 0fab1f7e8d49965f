#pragma once
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace orv {

/// One glyph's coverage while a font is built: `width` × `height` bytes, rows from the top,
/// 0 (empty) to 255 (fully covered).
struct GlyphBitmap {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> pixels;  ///< width × height bytes; may be empty for a glyph never copied
};

/// Copies FreeType's rendered bitmap into `out`. Rows are read `pitch` bytes apart, of either
/// sign (a negative pitch stores the bottom row first), so padded rows are not over-read.
/// 8-bit grey bitmaps are copied as they are; other pixel modes (mono, 2- and 4-bit grey, LCD,
/// BGRA) go through FT_Bitmap_Convert and are scaled to 0..255. On a conversion failure, or for
/// a bitmap larger than 65535 pixels a side, `out` is left empty (0 × 0) and false returned.
bool CopyGlyphBitmap(FT_Library library, const FT_Bitmap& source, GlyphBitmap& out);

}  // namespace orv
