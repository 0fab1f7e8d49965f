// Feeds arbitrary bytes to the font reader: FreeType opens them as a face and the font is
// rasterised at the loader's 140 pixels and packed (RasterizeFont, the device-free half of
// Resources::LoadFont; the atlas texture and its RGBA conversion are left out). Every input
// must end in a raster or a FontError, never in a crash, a hang or a huge allocation; every
// glyph lies inside the atlas.
//
// Seeds: corpus/font/dejavu_subset.ttf is the engine font (DejaVu Sans) cut down to "Aag?é" with
// its hinting programs (the accented letter is a composite glyph), keeping its copyright notice
// and its licence text and address (name entries 0, 13 and 14), as the font's licence asks of
// every copy; made with fontTools' subsetter (Debian's python3-fonttools), arguments:
//     python3 -m fontTools.subset DejaVuSans.ttf --text='Aag?é' --hinting --layout-features=''
//         --name-IDs=0,13,14 --no-glyph-names --drop-tables+=FFTM,GDEF,GPOS,GSUB,kern,gasp,MATH
//         --output-file=dejavu_subset.ttf
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/QuietEngine.h"
#include "ui/Font.h"
#include "ui/FontRasterizer.h"

namespace {

void CheckInsideAtlas(const orv::FontGlyph& glyph) {
    for (const orv::Vector2& uv : glyph.uv)
        if (!(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f)) std::abort();
    if (glyph.size.x < 0.0f || glyph.size.y < 0.0f || glyph.channel > 2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzz::QuietEngineOnce();
    static const bool started = [] {
        orv::FontRasterizer::Init();
        return true;
    }();
    (void)started;
    try {
        const orv::FontRaster raster = orv::RasterizeFont(data, uint32_t(size), 140.0f);
        if (raster.glyphs.size() != 255) std::abort();
        for (const auto& [code, glyph] : raster.glyphs) CheckInsideAtlas(glyph);
    } catch (const orv::FontError&) {
        // The face did not open or its glyphs do not fit: what LoadFont logs.
    }
    return 0;
}
