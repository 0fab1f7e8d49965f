// Fonts rasterised with FreeType and packed into the three-page atlas, checked against
// FreeType's own bitmaps; the glyph-bitmap copy of mono and padded bitmaps; atlas overflow and
// unreadable faces through the loader; the grid font. The packed atlas of DejaVu Sans is saved
// as "font-atlas.png" under the build tree's picture folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "core/Config.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"
#include "tests/resources/PackTestSupport.h"
#include "tests/ui/FontTestSupport.h"
#include "ui/FontAtlasGrid.h"
#include "ui/GlyphBitmap.h"

namespace orv::test {
namespace {

// SansRaster and every ReferenceFace use this size, so atlas glyphs can be compared pixel for
// pixel with FreeType's.
constexpr float kLoadSize = 140.0f;  // the loader's pixel size
// Glyph sizes and uvs are fractions of a page, so multiplying by kPage gives pixels; the row
// mapping below takes the page as 1024 pixels square.
constexpr int kPage = FontAtlasPacker::kPageSize;

/// DejaVu Sans at the loader's size, rasterised once for the whole program.
const FontRaster& SansRaster() {
    // The function-local static is built on the first call only, so the costly rasterisation is
    // shared by every test; Init runs before RasterizeFont needs the library.
    static const FontRaster raster = [] {
        FontRasterizer::Init();
        const std::vector<uint8_t> bytes = ReadBytes(kDejaVuSans);
        return RasterizeFont(bytes.data(), uint32_t(bytes.size()), kLoadSize);
    }();
    return raster;
}

/// One glyph as FreeType renders it: tight rows, top first.
struct Reference {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

/// FreeType's own rendering of one code of a face at a pixel size.
class ReferenceFace {
public:
    // bytes is declared before face, so it is filled before FT_New_Memory_Face reads it; FreeType
    // keeps using that buffer until FT_Done_Face, which runs in the destructor.
    ReferenceFace(const char* path, unsigned pixels) : bytes(ReadBytes(path)) {
        EXPECT_EQ(FT_New_Memory_Face(FontRasterizer::Library(), bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
        FT_Set_Pixel_Sizes(face, pixels, pixels);
    }
    ~ReferenceFace() { FT_Done_Face(face); }
    Reference Render(unsigned code) {
        Reference out;
        // A code FreeType cannot load yields an empty 0 × 0 reference.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return out;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Only 8-bit grey bitmaps with rows running down from the top are expected.
        EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
        EXPECT_GE(bitmap.pitch, 0);
        out.width = int(bitmap.width);
        out.height = int(bitmap.rows);
        // Only width bytes of each row are copied, dropping the pitch padding so the rows lie
        // tight.
        for (unsigned r = 0; r < bitmap.rows; ++r)
            out.pixels.insert(out.pixels.end(), bitmap.buffer + size_t(r) * bitmap.pitch,
                              bitmap.buffer + size_t(r) * bitmap.pitch + bitmap.width);
        return out;
    }

private:
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;
};

/// A glyph's rectangle in page pixels: left column, top row (y from the bottom), size.
struct PageRect {
    int x, top, w, h, page;
};

// Rows count up from the page's bottom, so top = (1 − uv[0].y) × kPage; the +1 in h counts both
// end rows, for example a uv span of 101/1024 giving 102 rows.
PageRect RectOf(const FontGlyph& g) {
    const int x = int(std::lround(g.uv[0].x * kPage));
    const int w = int(std::lround((g.uv[1].x - g.uv[0].x) * kPage));
    const int top = int(std::lround((1.0f - g.uv[0].y) * kPage));
    const int h = int(std::lround((g.uv[2].y - g.uv[0].y) * kPage)) + 1;
    // The glyph's channel serves as the page index.
    return {x, top, w, h, g.channel};
}

using FontTest = FontFixture;

TEST_F(FontTest, GlyphSizesAreFreeTypesBitmapSizesAndTheMetricsFollow) {
    const FontRaster& raster = SansRaster();
    ReferenceFace reference(kDejaVuSans, unsigned(kLoadSize));
    float tallest = 0.0f;
    for (int code = 0; code <= 254; ++code) {
        const Reference expected = reference.Render(unsigned(code));
        const FontGlyph& glyph = raster.glyphs.at(int16_t(code));
        // Code 0 and '\n' report zero size but keep the place of their bitmap, as the width check
        // below shows.
        const bool hidden = code == 0 || code == '\n';
        EXPECT_EQ(glyph.size.x * kPage, hidden ? 0 : expected.width) << "code " << code;
        EXPECT_EQ(glyph.size.y * kPage, hidden ? 0 : expected.height) << "code " << code;
        EXPECT_EQ(RectOf(glyph).w, expected.width) << "code " << code << " keeps its place in the atlas";
        // tallest is kept in page fractions, the unit the font's metrics use.
        tallest = std::max(tallest, glyph.size.y);
    }
    EXPECT_EQ(raster.glyphs.count(255), 0u) << "255 is not rendered";
    EXPECT_EQ(raster.pages.PagesUsed(), 3);
    // The platform notes of this face: 'A' is 94 x 102 pixels, the tallest glyph 141.
    EXPECT_EQ(raster.glyphs.at('A').size.x * kPage, 94.0f);
    EXPECT_EQ(raster.glyphs.at('A').size.y * kPage, 102.0f);
    EXPECT_EQ(tallest * kPage, 141.0f);

    // The font takes capHeight from 'A' and lineHeight from the tallest glyph, as the next checks
    // show.
    const Font font(raster);
    EXPECT_EQ(font.capHeight, raster.glyphs.at('A').size.y);
    EXPECT_EQ(font.lineHeight, tallest);
    EXPECT_EQ(font.spaceWidth, 0.04f);
    EXPECT_EQ(font.letterSpacing, 0.005f);
    EXPECT_TRUE(font.multiChannel);
    ASSERT_TRUE(font.atlas);
    EXPECT_EQ(font.atlas->width, kPage);
}

TEST_F(FontTest, PackedGlyphsLieInsideTheirPagesApartByThePadding) {
    const FontRaster& raster = SansRaster();
    std::vector<PageRect> rects;
    // rects is indexed by code.
    for (int code = 0; code <= 254; ++code) rects.push_back(RectOf(raster.glyphs.at(int16_t(code))));

    EXPECT_EQ(rects[0].x, 0) << "code 0 starts the first row at x 0";
    // emplace does not overwrite an existing key, so each page keeps the first code placed on it.
    std::map<int, int> firstPageCode;  // page -> first code placed on it
    for (int code = 0; code <= 254; ++code) {
        const PageRect& r = rects[size_t(code)];
        firstPageCode.emplace(r.page, code);
        EXPECT_GE(r.x, 0) << code;
        EXPECT_LE(r.x + r.w, kPage) << code;
        // The top row stays at least kPadY rows below the page's top edge.
        EXPECT_LE(r.top, kPage - 1 - FontAtlasPacker::kPadY) << code;
        EXPECT_GE(r.top - r.h + 1, 0) << code;
        // A row break shows as x not increasing or the page changing; rows after the first start
        // at kPadX, while code 0 starts at 0.
        if (code > 0 && (r.x <= rects[size_t(code) - 1].x || r.page != rects[size_t(code) - 1].page)) {
            EXPECT_EQ(r.x, FontAtlasPacker::kPadX) << "code " << code << " starts a later row";
        }
    }
    // The platform notes: three pages, from codes 0, 106 and 202.
    EXPECT_EQ(firstPageCode, (std::map<int, int>{{0, 0}, {1, 106}, {2, 202}}));

    // Each pair is compared, skipping pairs on different pages and empty rectangles.
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b) {
            const PageRect &p = rects[a], &q = rects[b];
            if (p.page != q.page || p.w == 0 || p.h == 0 || q.w == 0 || q.h == 0) continue;
            // Empty columns or rows between the two rectangles.
            const int gapX = std::max(q.x - (p.x + p.w), p.x - (q.x + q.w));
            const int gapY = std::max((q.top - q.h + 1) - p.top - 1, (p.top - p.h + 1) - q.top - 1);
            // Two glyphs on one page must be at least the padding apart on one axis or the other.
            EXPECT_TRUE(gapX >= FontAtlasPacker::kPadX || gapY >= FontAtlasPacker::kPadY)
                << "codes " << a << " and " << b << " are " << gapX << " columns and " << gapY << " rows apart";
        }
}

TEST_F(FontTest, AtlasChannelsHoldThePagesAndAreSavedAsPng) {
    const FontRaster& raster = SansRaster();
    // ToRgba returns an array the unique_ptr frees with delete[].
    std::unique_ptr<uint8_t[]> rgba(raster.pages.ToRgba());
    // Array rows run top first, so page row y is array row 1023 - y.
    auto at = [&](int x, int y, int component) { return rgba[(size_t(kPage - 1 - y) * kPage + x) * 4 + component]; };

    ReferenceFace reference(kDejaVuSans, unsigned(kLoadSize));
    // The channels run page 0 to red, page 1 to blue and page 2 to green, as the checks after the
    // loop confirm.
    for (const auto& [code, component] : {std::pair{'A', 0}, {'z', 2}}) {  // 'z' (122) is on page 1: blue
        const Reference expected = reference.Render(unsigned(code));
        const PageRect r = RectOf(raster.glyphs.at(int16_t(code)));
        ASSERT_EQ(r.page, component == 0 ? 0 : 1) << code;
        int differing = 0;
        for (int row = 0; row < expected.height; ++row)
            for (int column = 0; column < expected.width; ++column)
                differing += at(r.x + column, r.top - row, component) != expected.pixels[size_t(row) * expected.width + column];
        EXPECT_EQ(differing, 0) << "pixels of '" << code << "' differ from FreeType's bitmap";
        // The glyph's centre pixel checks that each channel holds the page it should.
        const int x = r.x + expected.width / 2, y = r.top - expected.height / 2;
        EXPECT_EQ(at(x, y, 0), raster.pages.PageByte(0, x, y)) << "red holds page 0";
        EXPECT_EQ(at(x, y, 1), raster.pages.PageByte(2, x, y)) << "green holds page 2";
        EXPECT_EQ(at(x, y, 2), raster.pages.PageByte(1, x, y)) << "blue holds page 1";
    }
    EXPECT_EQ(at(0, 0, 3), 255);

    const std::filesystem::path folder = std::filesystem::path(ORV_BINARY_DIR) / "test-pictures";
    std::filesystem::create_directories(folder);
    // RawImage gets its own copy of the pixels, while rgba keeps its buffer.
    auto* pixels = new uint8_t[size_t(kPage) * kPage * 4];
    std::memcpy(pixels, rgba.get(), size_t(kPage) * kPage * 4);
    const RawImage image(kPage, kPage, true, pixels);
    EXPECT_TRUE(Png::WriteFile(image, folder / "font-atlas.png", false));
}

TEST_F(FontTest, HiddenGlyphsOffsetsAndUnknownCodes) {
    Font font(SansRaster());
    // Hidden glyphs have zero size yet uvs with width that stay inside 0..1.
    for (int16_t code : {int16_t(0), int16_t('\n')}) {
        const FontGlyph& glyph = font.GetGlyph(code);
        EXPECT_EQ(glyph.size.x, 0.0f) << code;
        EXPECT_EQ(glyph.size.y, 0.0f) << code;
        EXPECT_GT(glyph.uv[1].x, glyph.uv[0].x) << code << ": its bitmap keeps its place";
        for (const Vector2& uv : glyph.uv) {
            EXPECT_GE(uv.x, 0.0f);
            EXPECT_LE(uv.x, 1.0f);
            EXPECT_GE(uv.y, 0.0f);
            EXPECT_LE(uv.y, 1.0f);
        }
    }
    const FontGlyph g = font.GetGlyph('g'), dash = font.GetGlyph('-'), a = font.GetGlyph('A');
    // 'g' hangs below the line by 0.3 of its own height; '-' is raised so its top sits at 0.4 of
    // the line height and '\'' at 0.8.
    EXPECT_FLOAT_EQ(g.offset.y, -0.3f * g.size.y);
    EXPECT_FLOAT_EQ(dash.offset.y, 0.4f * font.lineHeight - dash.size.y);
    EXPECT_FLOAT_EQ(font.GetGlyph('\'').offset.y, 0.8f * font.lineHeight - font.GetGlyph('\'').size.y);
    EXPECT_EQ(a.offset.x, 0.0f);
    EXPECT_EQ(a.offset.y, 0.0f);
    for (const FontGlyph& glyph : {g, dash, a}) EXPECT_EQ(glyph.offset.x, 0.0f);

    const size_t before = font.glyphs.size();
    // The byte 0xE9 as a signed char is −23; an unknown code gets a zero-size entry added to
    // glyphs.
    const FontGlyph& unknown = font.GetGlyph(int16_t(static_cast<signed char>('\xE9')));  // a byte above 127
    EXPECT_EQ(unknown.size.x, 0.0f);
    EXPECT_EQ(unknown.uv[3].y, 0.0f);
    EXPECT_EQ(font.glyphs.size(), before + 1);

    Font copy(font);
    EXPECT_EQ(copy.atlas, font.atlas) << "copies share the atlas";
    // Assigning a font to itself keeps its glyphs.
    copy = copy;
    EXPECT_EQ(copy.glyphs.size(), font.glyphs.size());
}

TEST_F(FontTest, FontMipmapsSettingDecidesTheAtlasMipmaps) {
    struct Case {
        const char* value;
        uint8_t mipmaps;
        int32_t levels;
    };
    // "null" leaves the setting untouched; "0" turns mipmaps off, while "1" and "7" both turn them
    // on, with 2 levels and no read-write copy in every case.
    for (const Case& c : {Case{"null", 0, 2}, Case{"0", 0, 2}, Case{"1", 1, 2}, Case{"7", 1, 2}}) {
        if (std::string(c.value) != "null") Config::Set("fontMipmapsEnabled", c.value);
        const Font font(SansRaster());
        EXPECT_EQ(lastSettings().mipmaps, c.mipmaps) << "fontMipmapsEnabled " << c.value;
        EXPECT_EQ(lastSettings().maxMipLevels, c.levels) << "fontMipmapsEnabled " << c.value;
        EXPECT_EQ(lastSettings().readWrite, 0);
    }
    // The setting is put back to "0" so later tests start with mipmaps off.
    Config::Set("fontMipmapsEnabled", "0");
}

// ---- Copying FreeType's bitmaps ----------------------------------------------------------------

TEST_F(FontTest, GlyphCopyHonoursPitchAndPixelMode) {
    // A 3 x 2 picture: rows (10 20 30) and (40 50 60), top first.
    const std::vector<uint8_t> picture = {10, 20, 30, 40, 50, 60};
    // 8-bit rows padded to 8 bytes, down and up the buffer; 1-bit rows (msb first) padded to 2 bytes.
    uint8_t padded[16] = {10, 20, 30, 99, 99, 99, 99, 99, 40, 50, 60, 99, 99, 99, 99, 99};
    // upward holds the bottom row first, read with a negative pitch.
    uint8_t upward[16] = {40, 50, 60, 99, 99, 99, 99, 99, 10, 20, 30, 99, 99, 99, 99, 99};
    // Mono rows are 1 bit per pixel, high bit first: 101 gives 255 0 255 and 011 gives 0 255 255;
    // the 0xFF padding past 3 bits must be ignored.
    uint8_t mono[4] = {0b1010'0000, 0xFF, 0b0110'0000, 0xFF};
    struct Case {
        const char* what;
        uint8_t* buffer;
        int pitch;
        unsigned char mode;
        std::vector<uint8_t> expected;
    };
    for (const Case& c : {Case{"padded grey", padded, 8, FT_PIXEL_MODE_GRAY, picture},
                          Case{"upward grey", upward + 8, -8, FT_PIXEL_MODE_GRAY, picture},
                          Case{"mono", mono, 2, FT_PIXEL_MODE_MONO, {255, 0, 255, 0, 255, 255}}}) {
        FT_Bitmap source;
        FT_Bitmap_Init(&source);
        source.width = 3;
        source.rows = 2;
        source.pitch = c.pitch;
        source.pixel_mode = c.mode;
        // Grey bitmaps have 256 levels and mono bitmaps 2.
        source.num_grays = c.mode == FT_PIXEL_MODE_GRAY ? 256 : 2;
        // FreeType's buffer starts at the lowest address: for an upward flow that is the bottom row.
        source.buffer = c.pitch < 0 ? c.buffer - 8 : c.buffer;
        // scratch stays in scope for as long as view is read.
        std::vector<uint8_t> scratch;
        const GlyphPixels view = ViewGlyphBitmap(FontRasterizer::Library(), source, scratch);
        EXPECT_EQ(view.width, 3) << c.what;
        EXPECT_EQ(view.height, 2) << c.what;
        EXPECT_EQ(view.ToRows(), c.expected) << c.what;
        // The packer copies the rows with the view's pitch: the first glyph's top row is page row 1019.
        FontAtlasPacker packer;
        packer.Place(view);
        std::vector<uint8_t> placed;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column) placed.push_back(packer.PageByte(0, column, 1019 - row));
        EXPECT_EQ(placed, c.expected) << c.what;
        // Column 3 lies past the 3-pixel width and must stay 0.
        EXPECT_EQ(packer.PageByte(0, 3, 1019), 0) << c.what << ": nothing past the width";
    }
}

// ---- Faces that give no font -------------------------------------------------------------------

class FontLoadTest : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        Orv::RegisterMainThread();
    }
    void TearDown() override {
        Resources::Shutdown();
        FontFixture::TearDown();
    }
    /// Packs `packed/` into resources.grov and starts the resources with the override on.
    void Start() {
        fs::create_directories("packed");
        ASSERT_TRUE(GrovPack::PackFolder("packed", "resources.grov"));
        Resources::Init(true);
    }
    TempFolder temp{true};
};

TEST_F(FontLoadTest, LoadsFromThePackAndTheOverrideFolder) {
    const std::vector<uint8_t> sans = ReadBytes(kDejaVuSans);
    // A file ahead of the font puts the font at a nonzero offset inside the pack.
    PutFile("packed/before.txt", "bytes ahead of the font in the pack");
    PutFile("packed/fonts/sans.ttf", std::string(sans.begin(), sans.end()));
    PutFile("resources/fonts/disk.ttf", std::string(sans.begin(), sans.end()));
    Start();
    for (const char* path : {"fonts/sans.ttf", "fonts/disk.ttf"}) {
        const sptr<Font*> font = Resources::LoadFont(path);
        ASSERT_TRUE(font) << path;
        // 255 glyphs are codes 0..254.
        EXPECT_EQ(font->glyphs.size(), 255u) << path;
        // 102 pixels is the height of 'A' at 140 pixels, matching the raster test.
        EXPECT_EQ(font->capHeight * kPage, 102.0f) << path << " is rasterised at 140 pixels";
    }
}

TEST_F(FontLoadTest, UnusableFacesLogWhyAndGiveNoFont) {
    const std::vector<uint8_t> serifBold = ReadBytes(kDejaVuSerifBold);
    PutFile("packed/junk.ttf", "this is not a font file at all");
    PutFile("packed/empty.ttf", "");
    PutFile("packed/serif-bold.ttf", std::string(serifBold.begin(), serifBold.end()));
    PutFile("packed/Shaders/font.ttf", std::string(serifBold.begin(), serifBold.end()));
    Start();
    struct Case {
        const char* path;
        const char* error;
    };
    for (const Case& c : {Case{"junk.ttf", "Font Error."}, Case{"empty.ttf", "Font Error."},
                          Case{"missing.ttf", "Could not open file: 'missing.ttf'."},
                          // Its glyphs at 140 pixels run out of room at code 253.
                          Case{"serif-bold.ttf", "Ran out of atlas room in font."}}) {
        // Each failure returns no font, and its reason is the last logged error.
        EXPECT_FALSE(Resources::LoadFont(c.path)) << c.path;
        ASSERT_FALSE(LoggedErrors().empty()) << c.path;
        EXPECT_EQ(LoggedErrors().back(), c.error) << c.path;
    }
    // The shader folder is refused, with its popup, however the path spells it.
    for (const char* path : {"Shaders/font.ttf", "./Shaders/font.ttf"}) {
        // The popup's text goes to stderr, so stderr is captured to find it.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Resources::LoadFont(path)) << path;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("'Resources\\Shaders' folder is unsafe to read from"),
                  std::string::npos)
            << path;
    }
}

TEST_F(FontTest, OverflowFailsAtTheGlyphThatDoesNotFit) {
    const std::vector<uint8_t> bytes = ReadBytes(kDejaVuSerifBold);
    try {
        RasterizeFont(bytes.data(), uint32_t(bytes.size()), kLoadSize);
        // The raster call must throw; reaching FAIL means every glyph fitted.
        FAIL() << "DejaVu Serif Bold fits at 140 pixels";
    } catch (const FontError& error) {
        EXPECT_STREQ(error.what(), "Ran out of atlas room in font.");
    }
    // One glyph wider than a page never fits a row.
    FontAtlasPacker packer;
    GlyphPixels wide;
    // A glyph one pixel wider than a page cannot fit any row.
    wide.width = kPage + 1;
    wide.height = 1;
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the message, then rethrows so EXPECT_THROW still sees a
                // FontError.
                packer.Place(wide);
            } catch (const FontError& error) {
                EXPECT_STREQ(error.what(), "Font atlas likely doesn't have enough space to fit the font!");
                throw;
            }
        },
        FontError);
}

TEST_F(FontTest, FaceWithoutFreeTypeOrBytesIsFontError) {
    std::istringstream stream("not a font");
    EXPECT_THROW(Font(stream, 10, kLoadSize), FontError);
    // Null bytes with zero length are refused as a FontError.
    EXPECT_THROW(RasterizeFont(nullptr, 0, kLoadSize), FontError);
}

// ---- The grid font -----------------------------------------------------------------------------

TEST_F(FontTest, GridLayoutWrapsAtTheTextureEdge) {
    FontAtlasGrid grid;
    grid.AtlasTexture = sptr<Texture*>(new CpuTexture(50, 40));
    // In the 50-pixel-wide texture, 10-pixel cells fit five to a row, so '7' lands at x 20, y 12.
    grid.FillDigits(10, 12, 0, 0);
    for (char c = '0'; c <= '9'; ++c) {
        const int i = c - '0';
        EXPECT_EQ(grid.cells[uint8_t(c)].x, (i % 5) * 10) << c;
        EXPECT_EQ(grid.cells[uint8_t(c)].y, (i / 5) * 12) << c;
        EXPECT_EQ(grid.cells[uint8_t(c)].width, 10) << c;
    }
    // The expected x 16 and y 16 equal 2 × 8 and 1 × 16.
    grid.SetCharacter('A', 8, 16, 2, 1);
    EXPECT_EQ(grid.cells['A'].x, 16);
    EXPECT_EQ(grid.cells['A'].y, 16);
}

TEST_F(FontTest, GridFontGlyphsAreCellsOverTheTextureHeight) {
    FontAtlasGrid grid;
    grid.AtlasTexture = sptr<Texture*>(new CpuTexture(200, 100));
    grid.spaceWidthPixels = 6;
    grid.cells['A'] = {20, 10, 8, 20, {0.0f, 0.0f}};
    grid.cells['g'] = {40, 10, 8, 25, {0.0f, -5.0f}};
    grid.cells[' '] = {0, 0, 0, 10, {0.0f, 0.0f}};
    Font font(grid);
    EXPECT_FALSE(font.multiChannel);
    EXPECT_EQ(font.atlas, grid.AtlasTexture);
    // Against the 100-pixel-high texture, 'A' is 20/100 = 0.2 tall and the tallest cell, 'g', is
    // 25/100 = 0.25.
    EXPECT_FLOAT_EQ(font.capHeight, 0.2f);
    EXPECT_FLOAT_EQ(font.lineHeight, 0.25f);
    EXPECT_EQ(font.spaceWidth, 0.08f);
    EXPECT_EQ(font.letterSpacing, 0.02f);
    const FontGlyph& a = font.GetGlyph('A');
    EXPECT_EQ(a.channel, 5);
    EXPECT_FLOAT_EQ(a.size.x, 0.08f);
    EXPECT_FLOAT_EQ(a.size.y, 0.2f);
    // The uvs divide by the texture's size: 20/200 = 0.1 and 10/100 = 0.1 at one corner, (20 +
    // 8)/200 = 0.14 and (10 + 20)/100 = 0.3 at the other.
    EXPECT_FLOAT_EQ(a.uv[0].x, 0.1f);
    EXPECT_FLOAT_EQ(a.uv[0].y, 0.1f);
    EXPECT_FLOAT_EQ(a.uv[3].x, 0.14f);
    EXPECT_FLOAT_EQ(a.uv[3].y, 0.3f);
    // 'g' (103) comes after 'A': the line height so far is 0.25, times -5 / 25.
    EXPECT_FLOAT_EQ(font.GetGlyph('g').offset.y, -0.05f);
    // The space glyph's width is spaceWidthPixels over the texture's height: 6/100.
    EXPECT_FLOAT_EQ(font.GetGlyph(' ').size.x, 0.06f);
    // The grid font has an entry for each of the 256 byte codes.
    EXPECT_EQ(font.glyphs.size(), 256u);
}

/// 12 x 2 pixels, transparent but for ink in the bottom row at columns 1, 2 and 7 and in the
/// top row at column 8; column 0 and everything left of the texture have none.
sptr<Texture*> TrimmingTexture() {
    std::vector<uint8_t> rgba(12 * 2 * 4, 0);
    // Pixel i's alpha is byte i × 4 + 3; pixels 13, 14 and 19 are in the bottom row and pixel 8 is
    // in the top row.
    for (int x : {1, 2, 7}) rgba[size_t(12 + x) * 4 + 3] = 255;
    rgba[size_t(8) * 4 + 3] = 255;
    return sptr<Texture*>(new CpuTexture(12, 2, rgba));
}

TEST_F(FontTest, GridTrimmingDropsTransparentColumns) {
    struct Case {
        const char* label;
        FontAtlasGrid::Cell cell;
        int32_t x, width;  // after trimming
    };
    // For example, a cell at x 0 of width 4 covers columns 0..3, and its ink at columns 1 and 2
    // trims it to x 1, width 2.
    const Case cases[] = {
        {"ink in the middle columns", {0, 0, 4, 2, {}}, 1, 2},
        {"a cell without ink stays as it is", {4, 0, 3, 2, {}}, 4, 3},
        {"ink in the last column only", {4, 0, 4, 2, {}}, 7, 1},
        {"ink in the first and last columns", {7, 0, 2, 2, {}}, 7, 2},
        {"ink in the top row counts", {8, 0, 4, 2, {}}, 8, 1},
        {"wider than the texture: left alone", {0, 0, 13, 2, {}}, 0, 13},
        {"zero width", {1, 0, 0, 2, {}}, 1, 0},
        {"zero height", {1, 0, 4, 0, {}}, 1, 4},
        {"negative height", {1, 2, 4, -2, {}}, 1, 4},
        // The trim walks left from the cell's last column; a negative width puts that column
        // left of the cell, where it must not go.
        {"negative width, no ink to its left", {0, 0, -4, 2, {}}, 0, -4},
        {"negative width, ink to its left", {6, 0, -2, 2, {}}, 6, -2},
    };
    for (const Case& c : cases) {
        FontAtlasGrid grid;
        grid.AtlasTexture = TrimmingTexture();
        grid.cells['a'] = c.cell;
        // true keeps the texture's CPU copy after trimming.
        grid.AutoDetectRealCharacterDimensions(true);
        EXPECT_EQ(grid.cells['a'].x, c.x) << c.label;
        EXPECT_EQ(grid.cells['a'].width, c.width) << c.label;
        EXPECT_EQ(grid.cells['a'].y, c.cell.y) << c.label;
        EXPECT_EQ(grid.cells['a'].height, c.cell.height) << c.label;
    }
}

TEST_F(FontTest, GridTrimmingNeedsTheCpuCopyAndDropsItUnlessKept) {
    FontAtlasGrid grid;
    grid.AtlasTexture = TrimmingTexture();
    grid.cells['a'] = {0, 0, 4, 2, {}};
    grid.AutoDetectRealCharacterDimensions(true);
    EXPECT_TRUE(grid.AtlasTexture->IsReadWrite());

    grid.AutoDetectRealCharacterDimensions(false);
    EXPECT_FALSE(grid.AtlasTexture->IsReadWrite()) << "the CPU copy is dropped unless kept";
    grid.cells['a'] = {0, 0, 4, 2, {}};
    // Once the CPU copy is dropped, trimming cannot read pixels and leaves the cell unchanged.
    grid.AutoDetectRealCharacterDimensions(false);  // no CPU copy: a popup, nothing changes
    EXPECT_EQ(grid.cells['a'].width, 4);
}

}  // namespace
}  // namespace orv::test
