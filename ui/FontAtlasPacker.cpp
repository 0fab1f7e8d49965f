#include "ui/FontAtlasPacker.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

std::unique_ptr<uint8_t[]> NewPage() {
    return std::make_unique<uint8_t[]>(size_t(FontAtlasPacker::kPageSize) * FontAtlasPacker::kPageSize);
}

}  // namespace

FontAtlasPacker::FontAtlasPacker() { pages[0] = NewPage(); }

void FontAtlasPacker::NextPage() {
    if (page + 1 >= kPageCount) throw FontError("Ran out of atlas room in font.");
    pages[++page] = NewPage();
    cursorX = kPadX;
    cursorY = rowBottom = kPageSize - 1 - kPadY;
}

FontGlyph FontAtlasPacker::Place(const GlyphBitmap& bitmap) {
    const int w = bitmap.width;
    const int h = bitmap.height;
    for (int failures = 0; !(cursorX + w <= kPageSize && cursorY - h >= 0);) {
        if (cursorX + w > kPageSize) {  // row full: start the next one under the lowest glyph
            cursorY = rowBottom - 1;
            cursorX = kPadX;
        }
        if (cursorY - h < 0) NextPage();
        if (++failures >= kMaxFitFailures)
            throw FontError("Font atlas likely doesn't have enough space to fit the font!");
    }
    if (bitmap.pixels.size() == size_t(w) * size_t(h))
        for (int r = 0; r < h; ++r)
            std::memcpy(Row(page, cursorY - r) + cursorX, bitmap.pixels.data() + size_t(r) * w, size_t(w));

    constexpr float inv = 1.0f / kPageSize;
    const float left = cursorX * inv, right = (cursorX + w) * inv;
    const float top = 1.0f - cursorY * inv, bottom = 1.0f - (cursorY - (h - 1)) * inv;
    FontGlyph glyph;
    glyph.uv[0] = {left, top};
    glyph.uv[1] = {right, top};
    glyph.uv[2] = {left, bottom};
    glyph.uv[3] = {right, bottom};
    glyph.size = {w * inv, h * inv};
    glyph.channel = uint8_t(page);

    cursorX += w + kPadX;
    rowBottom = std::min(rowBottom, cursorY - h - kPadY);
    return glyph;
}

uint8_t FontAtlasPacker::PageByte(int pageIndex, int x, int y) const {
    if (pageIndex < 0 || pageIndex > page || x < 0 || y < 0 || x >= kPageSize || y >= kPageSize) return 0;
    return Row(pageIndex, y)[x];
}

uint8_t* FontAtlasPacker::ToRgba() const {
    constexpr size_t kPixels = size_t(kPageSize) * kPageSize;
    auto* rgba = new uint8_t[kPixels * 4];
    const uint8_t* red = pages[0].get();
    const uint8_t* blue = pages[1].get();
    const uint8_t* green = pages[2].get();
    for (size_t i = 0; i < kPixels; ++i) {
        rgba[i * 4 + 0] = red[i];
        rgba[i * 4 + 1] = green ? green[i] : 0;
        rgba[i * 4 + 2] = blue ? blue[i] : 0;
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

}  // namespace orv
