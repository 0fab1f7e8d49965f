/*
 * Reads FreeType bitmaps as GlyphPixels. 256-level grey bitmaps are viewed in place, and other
 * modes go through FT_Bitmap_Convert into the caller's vector and are rescaled to 0..255. ToRows
 * copies any view out as tight top-first rows.
 */
#include "ui/GlyphBitmap.h"

#include <cstring>

#include FT_BITMAP_H

namespace orv {

namespace {

/// A view of an 8-bit bitmap: FreeType's buffer starts at the lowest address, which for an
/// upward flow (negative pitch) is the bottom row.
GlyphPixels ViewGrey(const uint8_t* buffer, unsigned width, unsigned rows, int pitch) {
    GlyphPixels view;
    view.width = uint16_t(width);
    view.height = uint16_t(rows);
    view.pitch = pitch;
    // With a negative pitch the top row is at the highest address: rows 3 and pitch -8 give top =
    // buffer + 16, and steps of -8 reach buffer + 8 and then the bottom row at buffer.
    view.top = pitch < 0 ? buffer - ptrdiff_t(pitch) * ptrdiff_t(rows - 1) : buffer;
    return view;
}

/// Converts a bitmap of another pixel mode into tight 8-bit rows in `out`, levels scaled to 0..255.
bool Convert(FT_Library library, const FT_Bitmap& source, std::vector<uint8_t>& out) {
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    // At least two levels are required because the scaling below divides by levels - 1.
    const bool ok = library && FT_Bitmap_Convert(library, &source, &converted, 1) == 0 && converted.num_grays >= 2 &&
                    converted.width == source.width && converted.rows == source.rows;
    if (ok) {
        const GlyphPixels view = ViewGrey(converted.buffer, converted.width, converted.rows, converted.pitch);
        const unsigned levels = converted.num_grays;
        out.resize(size_t(view.width) * view.height);
        for (unsigned r = 0; r < view.height; ++r) {
            const uint8_t* row = view.top + ptrdiff_t(r) * view.pitch;
            uint8_t* target = out.data() + size_t(r) * view.width;
            // Stretches levels to 0..255: in a mono bitmap (2 levels) 1 maps to 255; with 16
            // levels, 8 becomes 8 * 255 / 15 = 136.
            for (unsigned k = 0; k < view.width; ++k) target[k] = uint8_t(row[k] * 255u / (levels - 1));
        }
    }
    // Frees FreeType's converted buffer; the pixels were already copied into `out`, which outlives
    // this call.
    if (library) FT_Bitmap_Done(library, &converted);
    return ok;
}

}  // namespace

std::vector<uint8_t> GlyphPixels::ToRows() const {
    std::vector<uint8_t> rows(size_t(width) * height);
    if (!top) return rows;
    for (unsigned r = 0; r < height; ++r) std::memcpy(rows.data() + size_t(r) * width, top + ptrdiff_t(r) * pitch, width);
    return rows;
}

GlyphPixels ViewGlyphBitmap(FT_Library library, const FT_Bitmap& source, std::vector<uint8_t>& converted) {
    if (source.width == 0 || source.rows == 0 || !source.buffer || source.width > 0xFFFF || source.rows > 0xFFFF)
        return {};
    if (source.pixel_mode == FT_PIXEL_MODE_GRAY && source.num_grays == 256)
        return ViewGrey(source.buffer, source.width, source.rows, source.pitch);
    if (!Convert(library, source, converted)) return {};
    // The converted copy is tight, so its pitch is its width.
    return ViewGrey(converted.data(), source.width, source.rows, int(source.width));
}

}  // namespace orv
