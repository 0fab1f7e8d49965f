#pragma once
#include <cstddef>
#include <cstdint>

namespace orv {

/// A bare decoded pixel array: 4 bytes per pixel (r, g, b, a) with alpha, else 3 (r, g, b).
/// Rows are stored bottom-up for the pixel accessors: picture row 0 is the last row of the
/// array. The PNG decoder fills the array in file order, so the file's top row comes first.
class RawImage {
public:
    /// One pixel as four bytes.
    struct Pixel {
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        uint8_t a = 255;

        constexpr Pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}
    };

    /// An image of `width` x `height` pixels, 4 channels with `alpha`, else 3. It takes over
    /// `pixels` (allocated with new[]) and always owns its array; with null it allocates one of
    /// byteSize bytes, contents not cleared. Negative sizes count as 0.
    RawImage(int32_t width, int32_t height, bool alpha, uint8_t* pixels = nullptr);
    ~RawImage();
    RawImage(const RawImage&) = delete;
    RawImage& operator=(const RawImage&) = delete;

    /// Writes r, g, b, and a when the image has alpha, at pixel (x, y). y counts from the
    /// image's bottom row: the pixel array holds the top row first (see GetPixelOffset).
    /// A position outside the image takes the fatal path.
    void SetPixel(int32_t x, int32_t y, const Pixel& pixel);

    /// Byte offset of pixel (x, y): ((height - y - 1) x width + x) x channels. A position
    /// outside the image takes the fatal path with "Pixel position out of range".
    size_t GetPixelOffset(int32_t x, int32_t y) const;

    /// Width in pixels.
    int32_t width = 0;
    /// Height in pixels.
    int32_t height = 0;
    /// Bytes in `pixels`: width x height x channels (64-bit: 65535 x 65535 x 4 exceeds 32 bits).
    uint64_t byteSize = 0;
    /// The pixel array, freed by the destructor when ownsPixels is set.
    uint8_t* pixels = nullptr;
    /// Whether the destructor frees `pixels`; cleared by whoever takes the array over.
    uint8_t ownsPixels = 1;
    /// Bytes per pixel: 4 with alpha, 3 without.
    uint8_t channels = 4;
    /// Whether the pixels carry an alpha byte.
    uint8_t alpha = 1;
    /// Whether the file the image was decoded from had an alpha channel (set by the PNG decoder).
    uint8_t fileHasAlpha = 0;
};

}  // namespace orv
