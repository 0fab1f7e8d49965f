// PNG decoding and encoding, ours against libpng and libspng, on 1400 x 800 RGB and RGBA images:
// the size of a room screen. Every decoder makes a new 8-bit RGBA array, as the engine's
// textures take it. The argument is the file's channel count (3 RGB, 4 RGBA).
// Compare the decode times as ratios (ours / peer). BM_DecodeFloor inflates the same IDAT bytes
// with libdeflate alone: no decoder can beat it, so ours / floor is the overhead left. The
// encoders also report their file sizes.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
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
constexpr uint32_t kTile = 20;

// Something like a room screen: flat tiles from a small palette, a wall of smooth gradients, a
// band of noisy detail and, with alpha, see-through holes and a soft shadow edge, so the
// encoder's filters and the decoder's unfiltering all have work.
std::vector<uint8_t> MakeScreen(int channels) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * channels);
    std::mt19937 rng(1234);
    uint8_t palette[32][4];
    for (auto& c : palette)
        for (uint8_t& v : c) v = uint8_t(rng());
    const uint32_t tilesAcross = kWidth / kTile + 1;
    std::vector<uint8_t> tiles(tilesAcross * (kHeight / kTile + 1));
    for (uint8_t& t : tiles) t = uint8_t(rng() % 32);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kWidth + x) * channels];
            const uint8_t tileIndex = tiles[(y / kTile) * tilesAcross + x / kTile];
            const uint8_t* tile = palette[tileIndex];
            const bool detail = y >= 600 && y < 700;
            for (int c = 0; c < 3; ++c) {
                if (detail) p[c] = uint8_t(tile[c] + (rng() & 15));
                else if (x >= 1000) p[c] = uint8_t((x + y * (c + 1)) / 4);
                else p[c] = tile[c];
            }
            if (channels == 4) {
                if (detail) p[3] = uint8_t(224 + (rng() & 31));
                else if (x >= 1000) p[3] = uint8_t(std::min<uint32_t>(255, (x - 1000) * 255 / 120));  // shadow edge
                else p[3] = tileIndex < 4 ? 0 : 255;                                                   // holes
            }
        }
    return pixels;
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng with its defaults: adaptive filters per row, zlib level 6.
std::vector<uint8_t> LibpngEncode(const uint8_t* pixels, int channels) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng encode failed");
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kHeight; ++y) png_write_row(png, pixels + size_t(y) * kWidth * channels);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The IDAT payloads of a well-formed file, joined.
std::vector<uint8_t> JoinIdat(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> idat;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = ReadU32(&file[at]);
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            idat.insert(idat.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        at += 12 + length;
    }
    return idat;
}

struct Input {
    explicit Input(int c) : channels(c), pixels(MakeScreen(c)), file(LibpngEncode(pixels.data(), c)), idat(JoinIdat(file)) {}
    int channels;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> file;
    std::vector<uint8_t> idat;
};

const Input& TheInput(int channels) {
    static const Input rgb(3), rgba(4);
    return channels == 4 ? rgba : rgb;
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

bool SameAsSource(const orv::RawImage& image, const Input& input) {
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
        const uint8_t* src = &input.pixels[i * input.channels];
        const uint8_t* got = image.pixels + i * 4;
        if (std::memcmp(got, src, 3) != 0 || got[3] != (input.channels == 4 ? src[3] : 255)) return false;
    }
    return true;
}

void BM_DecodeOrv(benchmark::State& state) {
    const Input& input = TheInput(int(state.range(0)));
    const std::unique_ptr<orv::RawImage> check = orv::Png::DecodeMemory(input.file, "bench");
    if (!check || !SameAsSource(*check, input)) {
        state.SkipWithError("decoded pixels differ from the source");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<orv::RawImage> image = orv::Png::DecodeMemory(input.file, "bench");
        benchmark::DoNotOptimize(image->pixels);
    }
}

void BM_DecodeLibpng(benchmark::State& state) {
    const Input& input = TheInput(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(kWidth) * kHeight * 4]);
        MemoryReader reader{input.file.data(), 0};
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
    const Input& input = TheInput(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(kWidth) * kHeight * 4]);
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, input.file.data(), input.file.size());
        size_t size = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
        if (size != size_t(kWidth) * kHeight * 4 || spng_decode_image(ctx, rgba.get(), size, SPNG_FMT_RGBA8, 0) != 0)
            throw std::runtime_error("libspng decode failed");
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(rgba.get());
    }
}

// The floor: the joined IDAT bytes inflated by libdeflate into a buffer made once, nothing else.
void BM_DecodeFloor(benchmark::State& state) {
    const Input& input = TheInput(int(state.range(0)));
    const size_t filtered = size_t(kHeight) * (1 + size_t(kWidth) * input.channels);
    std::unique_ptr<uint8_t[]> out(new uint8_t[filtered]);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        // The raw deflate stream between the 2-byte zlib header and the Adler-32 trailer.
        size_t produced = 0;
        if (libdeflate_deflate_decompress(d, input.idat.data() + 2, input.idat.size() - 2, out.get(), filtered,
                                          &produced) != LIBDEFLATE_SUCCESS ||
            produced != filtered) {
            state.SkipWithError("libdeflate could not inflate the IDAT stream");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    libdeflate_free_decompressor(d);
}

void BM_EncodeOrv(benchmark::State& state) {
    const Input& input = TheInput(int(state.range(0)));
    orv::RawImage image(kWidth, kHeight, input.channels == 4);
    std::memcpy(image.pixels, input.pixels.data(), input.pixels.size());
    size_t bytes = 0;
    for (auto _ : state) bytes = orv::Png::Encode(image, input.channels == 4).size();
    state.counters["file_bytes"] = double(bytes);
}

void BM_EncodeLibpng(benchmark::State& state) {
    const Input& input = TheInput(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) bytes = LibpngEncode(input.pixels.data(), input.channels).size();
    state.counters["file_bytes"] = double(bytes);
}

BENCHMARK(BM_DecodeOrv)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibpng)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSpng)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFloor)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOrv)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibpng)->ArgName("channels")->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
