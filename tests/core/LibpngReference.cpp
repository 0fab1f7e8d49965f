/*
 * Wraps libpng as a reference codec for the PNG tests. It builds deterministic sample images,
 * encodes them into an in-memory file, and decodes files back into rows of 8-bit samples. Both
 * codec calls route libpng's I/O through callbacks on a std::vector: the writer appends to it, and
 * the reader advances a cursor. Both rely on libpng's setjmp error path, which frees the libpng
 * structs and then reports failure, by an exception on encode and by false on decode.
 */
#include "LibpngReference.h"

#include <png.h>

#include <cstring>
#include <random>
#include <stdexcept>

namespace orv::test {
namespace {

// Reading state passed to libpng as its I/O pointer: the file, and the offset of the next unread
// byte.
struct ReadCursor {
    const std::vector<uint8_t>* file;
    size_t at;
};

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A request past the end goes through png_error, which longjmps back to the setjmp in
// DecodeWithLibpng, so a truncated file ends in false instead of a read beyond the vector.
void ReadFromVector(png_structp png, png_bytep data, png_size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cursor->at + length > cursor->file->size()) png_error(png, "read past the end");
    std::memcpy(data, cursor->file->data() + cursor->at, length);
    cursor->at += length;
}

}  // namespace

// Gray, gray-alpha and RGB map to 1, 2 and 3 samples; every other value, not only RGBA, is counted
// as 4.
int ReferenceChannels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
    }
}

ReferenceImage MakeRandomImage(uint32_t width, uint32_t height, int colorType, uint32_t seed) {
    ReferenceImage image{width, height, colorType, {}};
    const int channels = ReferenceChannels(colorType);
    image.samples.resize(size_t(width) * height * channels);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < height; ++y) {
        // Bands cycle every 21 rows: rows 0–6 are noise, 7–13 a gradient with two bits of noise,
        // and 14–20 flat steps that change every 16 pixels. For example, row 15 gives (15 / 7) % 3
        // = 2, a flat row.
        const uint32_t band = (y / 7) % 3;  // noise, gradient and flat bands of 7 rows
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                uint8_t& s = image.samples[(size_t(y) * width + x) * channels + c];
                // Each assignment keeps only the low byte of its value, so gradient sums past 255
                // wrap around.
                if (band == 0) s = uint8_t(rng());
                else if (band == 1) s = uint8_t(x * (c + 1) + y * 3 + (rng() & 3));
                else s = uint8_t(40 * c + (x / 16) * 9);
            }
    }
    return image;
}

std::vector<uint8_t> EncodeWithLibpng(const ReferenceImage& image, bool interlaced, int filters) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back to this point, and the write structs are destroyed
    // before the exception leaves.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not encode the test image");
    }
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    // Bit depth is fixed at 8, matching the one byte per sample in ReferenceImage.
    png_set_IHDR(png, info, image.width, image.height, 8, image.colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The mask limits which per-row filter types libpng may choose from while writing.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_write_info(png, info);
    const size_t stride = size_t(image.width) * ReferenceChannels(image.colorType);
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.samples.data() + y * stride);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool DecodeWithLibpng(const std::vector<uint8_t>& file, ReferenceImage& out) {
    ReadCursor cursor{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On any libpng error the read structs are freed and the file is reported as refused.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &cursor, ReadFromVector);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.colorType = png_get_color_type(png, info);
    // Enables libpng's Adam7 handling so png_read_image returns full rows for interlaced files; it
    // has to come before png_read_update_info.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size is taken after the update, so it reflects the file's own channels and bit
    // depth; no expansion is requested, so samples stay as stored.
    const size_t stride = png_get_rowbytes(png, info);
    out.samples.assign(stride * out.height, 0);
    std::vector<png_bytep> rows(out.height);
    for (uint32_t y = 0; y < out.height; ++y) rows[y] = out.samples.data() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace orv::test
