// PNG decoding and encoding, ours against libpng and libspng, on a 1400 x 800 RGB image: the
// size of a room screen. Every decoder makes a new 8-bit RGBA array, as the engine's textures
// take it.
// Compare the decode times as ratios (ours / peer); the encoders also report their file sizes.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/image/Png.h"

namespace {

constexpr uint32_t kWidth = 1400;
constexpr uint32_t kHeight = 800;

// Something like a room screen: flat tiles from a small palette, smooth gradients, and a band of
// fine detail, so the encoder's filters and the decoder's unfiltering all have work.
std::vector<uint8_t> MakeScreenRgb() {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    std::mt19937 rng(1234);
    uint8_t palette[32][3];
    for (auto& c : palette)
        for (uint8_t& v : c) v = uint8_t(rng());
    std::vector<uint8_t> tiles((kWidth / 20 + 1) * (kHeight / 20 + 1));
    for (uint8_t& t : tiles) t = uint8_t(rng() % 32);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            const uint8_t* tile = palette[tiles[(y / 20) * (kWidth / 20 + 1) + x / 20]];
            for (int c = 0; c < 3; ++c) {
                if (y >= 600 && y < 700) p[c] = uint8_t(tile[c] + (rng() & 15));   // detail band
                else if (x >= 1000) p[c] = uint8_t((x + y * (c + 1)) / 4);            // gradients
                else p[c] = tile[c];                                                  // flat tiles
            }
        }
    return rgb;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng with its defaults: adaptive filters per row, zlib level 6.
std::vector<uint8_t> LibpngEncodeRgb(const uint8_t* rgb) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng encode failed");
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kHeight; ++y) png_write_row(png, rgb + size_t(y) * kWidth * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Input {
    std::vector<uint8_t> rgb = MakeScreenRgb();
    std::vector<uint8_t> file = LibpngEncodeRgb(rgb.data());
};

const Input& TheInput() {
    static const Input input;
    return input;
}

struct MemoryReader {
    const uint8_t* data;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

void BM_DecodeOrv(benchmark::State& state) {
    const std::vector<uint8_t>& file = TheInput().file;
    const std::vector<uint8_t>& rgb = TheInput().rgb;
    const std::unique_ptr<orv::RawImage> check = orv::Png::DecodeMemory(file, "bench");
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
        if (std::memcmp(check->pixels + i * 4, &rgb[i * 3], 3) != 0 || check->pixels[i * 4 + 3] != 255) {
            state.SkipWithError("decoded pixels differ from the source");
            return;
        }
    for (auto _ : state) {
        std::unique_ptr<orv::RawImage> image = orv::Png::DecodeMemory(file, "bench");
        benchmark::DoNotOptimize(image->pixels);
    }
}

void BM_DecodeLibpng(benchmark::State& state) {
    const std::vector<uint8_t>& file = TheInput().file;
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(kWidth) * kHeight * 4]);
        MemoryReader reader{file.data(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng decode failed");
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_read_info(png, info);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        for (uint32_t y = 0; y < kHeight; ++y) png_read_row(png, rgba.get() + size_t(y) * kWidth * 4, nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(rgba.get());
    }
}

void BM_DecodeSpng(benchmark::State& state) {
    const std::vector<uint8_t>& file = TheInput().file;
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(kWidth) * kHeight * 4]);
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.data(), file.size());
        size_t size = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
        if (size != size_t(kWidth) * kHeight * 4 || spng_decode_image(ctx, rgba.get(), size, SPNG_FMT_RGBA8, 0) != 0)
            throw std::runtime_error("libspng decode failed");
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(rgba.get());
    }
}

void BM_EncodeOrv(benchmark::State& state) {
    const std::vector<uint8_t>& rgb = TheInput().rgb;
    orv::RawImage image(kWidth, kHeight, false);
    std::memcpy(image.pixels, rgb.data(), rgb.size());
    size_t bytes = 0;
    for (auto _ : state) bytes = orv::Png::Encode(image, false).size();
    state.counters["file_bytes"] = double(bytes);
}

void BM_EncodeLibpng(benchmark::State& state) {
    const std::vector<uint8_t>& rgb = TheInput().rgb;
    size_t bytes = 0;
    for (auto _ : state) bytes = LibpngEncodeRgb(rgb.data()).size();
    state.counters["file_bytes"] = double(bytes);
}

BENCHMARK(BM_DecodeOrv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOrv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
