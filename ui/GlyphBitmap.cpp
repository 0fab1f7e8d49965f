#include "ui/GlyphBitmap.h"

#include <cstring>

#include FT_BITMAP_H

namespace orv {

namespace {

/// First byte of the top row: with an upward flow (negative pitch) FreeType's buffer starts at
/// the bottom row.
const uint8_t* TopRow(const FT_Bitmap& bitmap) {
    const uint8_t* buffer = bitmap.buffer;
    if (bitmap.pitch < 0) buffer -= ptrdiff_t(bitmap.pitch) * ptrdiff_t(bitmap.rows - 1);
    return buffer;
}

/// Copies an 8-bit bitmap row by row, scaling `levels` grey levels to 0..255.
void CopyGrey(const FT_Bitmap& bitmap, unsigned levels, GlyphBitmap& out) {
    out.width = uint16_t(bitmap.width);
    out.height = uint16_t(bitmap.rows);
    out.pixels.resize(size_t(bitmap.width) * bitmap.rows);
    const uint8_t* row = TopRow(bitmap);
    uint8_t* target = out.pixels.data();
    for (unsigned r = 0; r < bitmap.rows; ++r, row += bitmap.pitch, target += bitmap.width) {
        if (levels == 256) {
            std::memcpy(target, row, bitmap.width);
            continue;
        }
        for (unsigned k = 0; k < bitmap.width; ++k) target[k] = uint8_t(row[k] * 255u / (levels - 1));
    }
}

}  // namespace

bool CopyGlyphBitmap(FT_Library library, const FT_Bitmap& source, GlyphBitmap& out) {
    out = {};
    if (source.width > 0xFFFF || source.rows > 0xFFFF) return false;
    if (source.width == 0 || source.rows == 0 || !source.buffer) return true;
    if (source.pixel_mode == FT_PIXEL_MODE_GRAY && source.num_grays == 256) {
        CopyGrey(source, 256, out);
        return true;
    }
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const bool ok = library && FT_Bitmap_Convert(library, &source, &converted, 1) == 0 &&
                    converted.num_grays >= 2 && converted.width <= 0xFFFF;
    if (ok) CopyGrey(converted, converted.num_grays, out);
    if (library) FT_Bitmap_Done(library, &converted);
    return ok;
}

}  // namespace orv
