// Feeds arbitrary bytes to the font reader: FreeType opens them as a face and the font is
// rasterised at the loader's 140 pixels and packed, as Resources::LoadFont does, with the
// atlas texture left out (no device). Every input must end in a font or a FontError, never in
// a crash, a hang or a huge allocation; a font's glyphs lie inside the atlas.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/support/QuietEngine.h"
#include "ui/Font.h"
#include "ui/FontRasterizer.h"

namespace {

orv::sptr<orv::Texture*> NoAtlas(uint8_t* rgba, uint32_t, uint32_t, const orv::TextureSettings&) {
    delete[] rgba;
    return {};
}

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
        orv::Font::atlasFactory = &NoAtlas;
        return true;
    }();
    (void)started;
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    try {
        orv::Font font(stream, uint32_t(size), 140.0f);
        if (font.glyphs.size() != 255) std::abort();
        for (const auto& [code, glyph] : font.glyphs) CheckInsideAtlas(glyph);
    } catch (const orv::FontError&) {
        // The face did not open or its glyphs do not fit: what LoadFont logs.
    }
    return 0;
}
