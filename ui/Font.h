#pragma once
// A font at one pixel size: glyph records over a three-channel atlas texture.
//
//     sptr<Font*> font = Resources::LoadFont(".engine/Zedevar.ttf");  // empty on failure
//     const FontGlyph& a = font->GetGlyph('A');                         // size, uv, channel
//
// Building a font from a file has a device-free half (RasterizeFont: FreeType renders codes 0
// to 254, the packer lays them into pages) and a GPU half (the atlas texture).
#include <cstdint>
#include <istream>
#include <unordered_map>

#include "core/Sptr.h"
#include "render/Texture.h"
#include "ui/FontAtlasPacker.h"
#include "ui/FontGlyph.h"

namespace orv {

class FontAtlasGrid;

/// A rasterised font before its atlas texture exists: glyph records of codes 0 to 254 and the
/// packed pages.
struct FontRaster {
    std::unordered_map<int16_t, FontGlyph> glyphs;
    FontAtlasPacker pages;
};

/// Renders codes 0 to 254 of the font file in `bytes` (any format FreeType reads) at
/// `pixelSize` (truncated to whole pixels) with FontRasterizer's library and packs them in code
/// order. A code FreeType cannot load gets an empty bitmap. NUL and line feed keep their place
/// in the atlas but get size (0, 0). Logs "There was an issue setting font size to '<size>'."
/// when the size is refused, and goes on. Throws FontError "Font Error." when the face does
/// not open (or FreeType is not started) and the packer's errors when the atlas overflows.
/// Device-free; any thread once FontRasterizer::Init has run.
FontRaster RasterizeFont(const uint8_t* bytes, uint32_t byteCount, float pixelSize);

/// One font at one pixel size. Held through sptr<Font*>; main thread only (the atlas is a GPU
/// texture). Immutable after construction, except that GetGlyph adds zero glyphs for unknown
/// codes and assignment replaces the whole font.
class Font {
public:
    using Glyph = FontGlyph;

    /// Makes the atlas texture from its RGBA bytes (taken over): a seam so fonts can be built
    /// without a device in tests. The default creates an orv::Texture.
    using AtlasFactory = sptr<Texture*> (*)(uint8_t* rgba, uint32_t width, uint32_t height,
                                            const TextureSettings& settings);
    static AtlasFactory atlasFactory;

    /// Empty: multi-channel, no atlas, no glyphs, heights 0, space 0.04, letter spacing 0.005.
    Font();
    /// Reads `byteCount` bytes of a font file from the stream's position and builds the font at
    /// `pixelSize` (RasterizeFont, then the atlas and the metrics). Throws FontError, with the
    /// message to log, when no font can be made from them.
    Font(std::istream& stream, uint32_t byteCount, float pixelSize);
    /// A rasterised font: the atlas texture from its pages, the metrics, the vertical offsets.
    explicit Font(const FontRaster& raster);
    /// A single-channel font over a grid bitmap (channel 5), sharing the grid's texture.
    explicit Font(const FontAtlasGrid& grid);
    /// Shares the atlas; copies the glyphs and metrics.
    Font(const Font& other);
    Font& operator=(const Font& other);
    ~Font();

    /// The record of `code`; a code without one gets an all-zero record, added to the font.
    Glyph& GetGlyph(int16_t code);
    /// Lifts quotes and carets to 0.8 × lineHeight, centres - = + * ~ at half that, and drops
    /// g y p Q q and comma by 30 % of their height.
    void ApplyVerticalOffsets();

    /// The atlas texture's settings: defaults, mipmaps (two levels at least) only when the
    /// configuration key "fontMipmapsEnabled" is 1.
    static TextureSettings AtlasSettings();

    bool multiChannel = true;  ///< false for grid fonts
    sptr<Texture*> atlas;      ///< shared between copies of the font
    std::unordered_map<int16_t, Glyph> glyphs;
    float lineHeight = 0.0f;      ///< tallest glyph, atlas units: the unit of line advance and scale
    float capHeight = 0.0f;       ///< height of 'A'
    float spaceWidth = 0.04f;     ///< advance of a space
    float letterSpacing = 0.005f; ///< gap after every glyph
};

}  // namespace orv
