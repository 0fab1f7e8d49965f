#include "ui/FontAtlasPacker.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv {

namespace {

constexpr size_t kPageBytes = size_t(FontAtlasPacker::kPageSize) * FontAtlasPacker::kPageSize;

/// Pages of finished packers, kept for the next font built on the same thread. The pages are
/// scratch (the atlas texture gets its own RGBA copy), and 3 MiB of fresh memory costs a page
/// fault per 4 KiB as the glyphs land, several times the cost of clearing warm memory.
thread_local std::vector<std::unique_ptr<uint8_t[]>> sparePages;

std::unique_ptr<uint8_t[]> NewPage() {
    if (sparePages.empty()) return std::make_unique<uint8_t[]>(kPageBytes);
    std::unique_ptr<uint8_t[]> page = std::move(sparePages.back());
    sparePages.pop_back();
    std::memset(page.get(), 0, kPageBytes);
    return page;
}

}  // namespace

FontAtlasPacker::FontAtlasPacker() { pages[0] = NewPage(); }

FontAtlasPacker::~FontAtlasPacker() {
    for (std::unique_ptr<uint8_t[]>& page : pages)
        if (page && sparePages.size() < size_t(kPageCount)) sparePages.push_back(std::move(page));
}

void FontAtlasPacker::NextPage() {
    if (page + 1 >= kPageCount) throw FontError("Ran out of atlas room in font.");
    pages[++page] = NewPage();
    cursorX = kPadX;
    cursorY = rowBottom = kPageSize - 1 - kPadY;
}

FontGlyph FontAtlasPacker::Place(const GlyphPixels& pixels) {
    const int w = pixels.width;
    const int h = pixels.height;
    for (int failures = 0; !(cursorX + w <= kPageSize && cursorY - h >= 0);) {
        if (cursorX + w > kPageSize) {  // row full: start the next one under the lowest glyph
            cursorY = rowBottom - 1;
            cursorX = kPadX;
        }
        if (cursorY - h < 0) NextPage();
        if (++failures >= kMaxFitFailures)
            throw FontError("Font atlas likely doesn't have enough space to fit the font!");
    }
    if (pixels.top)
        for (int r = 0; r < h; ++r)
            std::memcpy(Row(page, cursorY - r) + cursorX, pixels.top + ptrdiff_t(r) * pixels.pitch, size_t(w));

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
