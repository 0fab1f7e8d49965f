#pragma once
#include <cstdint>
#include <memory>

#include "ui/FontGlyph.h"
#include "ui/GlyphBitmap.h"

namespace orv {

/// Packs glyph bitmaps, in the order given, into up to three 1024 × 1024 one-byte pages, row by
/// row from the top-left of page 0 with 4 pixels of padding, and answers each glyph's record.
/// The pages become the red, blue and green channels of a font's atlas.
///
/// Page coordinates: pixel (x, y), y counted upward from the bottom row. Device-free; any
/// thread, one packer per thread.
class FontAtlasPacker {
public:
    static constexpr int kPageSize = 1024;  ///< pixels a side
    static constexpr int kPageCount = 3;
    static constexpr int kPadX = 4;         ///< pixels between glyphs in a row, and before each later row
    static constexpr int kPadY = 4;         ///< pixels below a row's lowest glyph
    /// Failed fit tests one glyph may take before the packer gives up.
    static constexpr int kMaxFitFailures = 255;

    /// Page 0, cursor at the top-left (x 0, y 1019).
    FontAtlasPacker();
    /// Keeps the pages for the next packer on this thread (see the source).
    ~FontAtlasPacker();
    FontAtlasPacker(FontAtlasPacker&&) = default;
    FontAtlasPacker& operator=(FontAtlasPacker&&) = default;
    FontAtlasPacker(const FontAtlasPacker&) = delete;
    FontAtlasPacker& operator=(const FontAtlasPacker&) = delete;

    /// Places `glyph` at the cursor (moving to the next row or page when it does not fit),
    /// copies its pixels into the page and returns its record: texture coordinates, size in
    /// atlas units (pixels / 1024), the page as its channel, offset 0.
    /// Throws FontError "Ran out of atlas room in font." when the third page is full and
    /// "Font atlas likely doesn't have enough space to fit the font!" after 255 failed fits.
    /// A glyph without pixels (`top` null) takes its place and leaves the page empty there.
    FontGlyph Place(const GlyphPixels& glyph);

    /// Pages used so far (1 to 3).
    int PagesUsed() const { return page + 1; }
    /// Byte of page `pageIndex` (0-2) at (x, y), y from the bottom; 0 on a page not reached.
    uint8_t PageByte(int pageIndex, int x, int y) const;

    /// The atlas as 1024 × 1024 RGBA bytes (new[]), top row first as textures take them: red
    /// page 0, green page 2, blue page 1, alpha 255.
    uint8_t* ToRgba() const;

private:
    /// Row `y` (from the bottom) of page `p`: pages are stored top row first, as FreeType's
    /// bitmaps and the atlas texture are, so glyph rows copy straight down.
    uint8_t* Row(int p, int y) const { return pages[p].get() + size_t(kPageSize - 1 - y) * kPageSize; }
    void NextPage();

    std::unique_ptr<uint8_t[]> pages[kPageCount];  ///< zero-filled when first reached
    int page = 0;
    int cursorX = 0;
    int cursorY = kPageSize - 1 - kPadY;
    int rowBottom = kPageSize - 1 - kPadY;
};

}  // namespace orv
