#include "ui/Font.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "core/Config.h"
#include "core/Log.h"
#include "ui/FontAtlasGrid.h"
#include "ui/FontRasterizer.h"

namespace orv {

namespace {

/// Codes rendered into every rasterised font; 255 is not.
constexpr int kFirstCode = 0;
constexpr int kLastCode = 254;

sptr<Texture*> CreateAtlasTexture(uint8_t* rgba, uint32_t width, uint32_t height, const TextureSettings& settings) {
    const uint8_t linear = 1;  // VK_FILTER_LINEAR, both ways
    return sptr<Texture*>(new Texture(rgba, width, height, &linear, &linear, &settings));
}

/// Pixels a side of the outline's control box, rounded out to whole pixels.
void OutlinePixelSize(const FT_Outline& outline, int64_t& width, int64_t& height) {
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    width = ((int64_t(box.xMax) + 63) >> 6) - (int64_t(box.xMin) >> 6);
    height = ((int64_t(box.yMax) + 63) >> 6) - (int64_t(box.yMin) >> 6);
}

/// Renders `code` and views its coverage (converted into `scratch` when FreeType's pixel mode
/// is not 8-bit grey); a code that does not load or render is an empty glyph. An outline larger
/// than a page is not rendered (it could never be placed, and a hostile font could ask for
/// gigabytes): the glyph keeps its size without pixels, so packing it fails as it would have.
GlyphPixels RenderGlyph(FT_Face face, unsigned code, std::vector<uint8_t>& scratch) {
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0) return {};
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        int64_t width = 0, height = 0;
        OutlinePixelSize(slot->outline, width, height);
        if (width > FontAtlasPacker::kPageSize || height > FontAtlasPacker::kPageSize) {
            GlyphPixels oversized;
            oversized.width = uint16_t(std::min<int64_t>(width, 0xFFFF));
            oversized.height = uint16_t(std::min<int64_t>(height, 0xFFFF));
            return oversized;
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return {};
    return ViewGlyphBitmap(slot->library, slot->bitmap, scratch);
}

using FaceHandle = std::unique_ptr<FT_FaceRec, decltype(&FT_Done_Face)>;

FontRaster RasterizeStream(std::istream& stream, uint32_t byteCount, float pixelSize) {
    std::vector<uint8_t> bytes(byteCount);
    stream.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(byteCount));
    bytes.resize(size_t(std::max<std::streamsize>(stream.gcount(), 0)));
    return RasterizeFont(bytes.data(), uint32_t(bytes.size()), pixelSize);
}

}  // namespace

FontRaster RasterizeFont(const uint8_t* bytes, uint32_t byteCount, float pixelSize) {
    FT_Library library = FontRasterizer::Library();
    FT_Face opened = nullptr;
    if (!library || !bytes || FT_New_Memory_Face(library, bytes, FT_Long(byteCount), 0, &opened) != 0)
        throw FontError("Font Error.");
    const FaceHandle face(opened, &FT_Done_Face);
    // Truncated to whole pixels; sizes FreeType cannot take are refused by it, not converted.
    const FT_UInt pixels = pixelSize >= 0.0f && pixelSize < 65536.0f ? FT_UInt(pixelSize) : 0;
    if (FT_Set_Pixel_Sizes(face.get(), pixels, pixels) != 0)
        LogError("There was an issue setting font size to '" + std::to_string(pixelSize) + "'.");

    FontRaster raster;
    raster.glyphs.reserve(kLastCode + 1);
    std::vector<uint8_t> scratch;
    // Packed as rendered, straight from FreeType's buffer: packing goes in code order either
    // way, and only one bitmap is alive at a time.
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        FontGlyph glyph = raster.pages.Place(RenderGlyph(face.get(), unsigned(code), scratch));
        if (code == 0 || code == '\n') glyph.size = {0.0f, 0.0f};  // placed, but never drawn
        raster.glyphs.emplace(int16_t(code), glyph);
    }
    return raster;
}

Font::AtlasFactory Font::atlasFactory = &CreateAtlasTexture;

Font::Font() = default;

Font::Font(std::istream& stream, uint32_t byteCount, float pixelSize)
    : Font(RasterizeStream(stream, byteCount, pixelSize)) {}

Font::Font(const FontRaster& raster) : glyphs(raster.glyphs) {
    atlas = atlasFactory(raster.pages.ToRgba(), FontAtlasPacker::kPageSize, FontAtlasPacker::kPageSize,
                         AtlasSettings());
    capHeight = GetGlyph('A').size.y;
    for (const auto& [code, glyph] : glyphs) lineHeight = std::max(lineHeight, glyph.size.y);
    ApplyVerticalOffsets();
}

Font::Font(const FontAtlasGrid& grid)
    : multiChannel(false), atlas(grid.AtlasTexture), spaceWidth(0.08f), letterSpacing(0.02f) {
    // Both sizes are divided by the texture's height, so glyphs keep their aspect.
    const float textureWidth = atlas ? float(std::max<uint16_t>(atlas->width, 1)) : 1.0f;
    const float textureHeight = atlas ? float(std::max<uint16_t>(atlas->height, 1)) : 1.0f;
    capHeight = float(grid.cells['A'].height) / textureHeight;
    for (int code = 0; code < FontAtlasGrid::kCellCount; ++code) {
        const FontAtlasGrid::Cell& cell = grid.cells[code];
        lineHeight = std::max(lineHeight, float(cell.height) / textureHeight);
        Glyph glyph;
        glyph.offset = cell.offset;
        if (cell.width > 0 && cell.height > 0) glyph.offset.y = lineHeight * (cell.offset.y / float(cell.height));
        const int32_t width = code == ' ' ? grid.spaceWidthPixels : cell.width;
        glyph.size = {float(width) / textureHeight, float(cell.height) / textureHeight};
        const float left = float(cell.x) / textureWidth, right = float(cell.x + cell.width) / textureWidth;
        const float top = float(cell.y) / textureHeight, bottom = float(cell.y + cell.height) / textureHeight;
        glyph.uv[0] = {left, top};
        glyph.uv[1] = {right, top};
        glyph.uv[2] = {left, bottom};
        glyph.uv[3] = {right, bottom};
        glyph.channel = FontAtlasGrid::kChannel;
        glyphs[int16_t(code)] = glyph;
    }
}

Font::Font(const Font& other) = default;

Font& Font::operator=(const Font& other) {
    if (this == &other) return *this;
    multiChannel = other.multiChannel;
    atlas = other.atlas;
    glyphs = other.glyphs;
    lineHeight = other.lineHeight;
    capHeight = other.capHeight;
    spaceWidth = other.spaceWidth;
    letterSpacing = other.letterSpacing;
    return *this;
}

Font::~Font() = default;

Font::Glyph& Font::GetGlyph(int16_t code) { return glyphs[code]; }

void Font::ApplyVerticalOffsets() {
    const float top = 0.8f * lineHeight;
    for (char c : {'\'', '^', '"', '`'}) {
        Glyph& glyph = GetGlyph(c);
        glyph.offset.y = top - glyph.size.y;
    }
    for (char c : {'~', '-', '=', '+', '*'}) {
        Glyph& glyph = GetGlyph(c);
        glyph.offset.y = 0.5f * top - glyph.size.y;
    }
    for (char c : {'g', 'y', 'p', 'Q', 'q', ','}) {
        Glyph& glyph = GetGlyph(c);
        glyph.offset.y = -0.3f * glyph.size.y;
    }
}

TextureSettings Font::AtlasSettings() {
    TextureSettings settings;
    settings.mipmaps = Config::GetInt("fontMipmapsEnabled", 0, 1, 0) != 0 ? 1 : 0;
    settings.maxMipLevels = 2;  // at least two levels when mipmapped; no effect without mipmaps
    return settings;
}

}  // namespace orv
