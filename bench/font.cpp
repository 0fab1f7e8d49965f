// Font rasterisation at load time: DejaVu Sans (".engine/Zedevar.ttf") at the loader's 140
// pixels, codes 0 to 254 rendered and packed into the atlas pages (no texture), against a plain
// FreeType loop that opens the same face, renders the same codes and copies each bitmap once.
// Compare the times as a ratio (ours / FreeType loop).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "ui/Font.h"
#include "ui/FontRasterizer.h"

namespace {

constexpr unsigned kPixels = 140;

const std::vector<uint8_t>& FontBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void BM_FontRasterizeAndPack(benchmark::State& state) {
    orv::FontRasterizer::Init();
    const std::vector<uint8_t>& bytes = FontBytes();
    for (auto _ : state) {
        orv::FontRaster raster = orv::RasterizeFont(bytes.data(), uint32_t(bytes.size()), float(kPixels));
        benchmark::DoNotOptimize(raster.glyphs.size());
    }
}
BENCHMARK(BM_FontRasterizeAndPack)->Unit(benchmark::kMillisecond);

void BM_FreeTypeLoop(benchmark::State& state) {
    orv::FontRasterizer::Init();
    FT_Library library = orv::FontRasterizer::Library();
    const std::vector<uint8_t>& bytes = FontBytes();
    std::vector<uint8_t> copy;
    for (auto _ : state) {
        FT_Face face = nullptr;
        FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
        FT_Set_Pixel_Sizes(face, kPixels, kPixels);
        for (unsigned code = 0; code < 255; ++code) {
            if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            copy.resize(size_t(bitmap.width) * bitmap.rows);
            for (unsigned row = 0; row < bitmap.rows; ++row)
                std::memcpy(copy.data() + size_t(row) * bitmap.width, bitmap.buffer + ptrdiff_t(row) * bitmap.pitch,
                            bitmap.width);
            benchmark::DoNotOptimize(copy.data());
        }
        FT_Done_Face(face);
    }
}
BENCHMARK(BM_FreeTypeLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
