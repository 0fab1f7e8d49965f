/*
 * Builds and writes a bare pixel array whose accessors count rows from the bottom. The constructor
 * sizes or adopts the array, GetPixelOffset maps a position to a byte offset, and SetPixel writes
 * through it.
 */
#include "core/image/RawImage.h"

#include <algorithm>

#include "core/Fatal.h"

namespace orv {

RawImage::RawImage(int32_t width, int32_t height, bool alpha, uint8_t* pixels)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      pixels(pixels),
      channels(alpha ? 4 : 3),
      alpha(alpha ? 1 : 0) {
    // Uses the clamped members, not the parameters, so a negative size gives 0 bytes.
    byteSize = uint64_t(this->width) * uint64_t(this->height) * channels;
    if (this->pixels == nullptr) this->pixels = new uint8_t[byteSize];
}

RawImage::~RawImage() {
    if (ownsPixels) delete[] pixels;
}

size_t RawImage::GetPixelOffset(int32_t x, int32_t y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) FatalError("Pixel position out of range");
    // Example: width 4, height 3, 3 channels, (1, 0) gives ((3 - 0 - 1) x 4 + 1) x 3 = 27.
    return (size_t(height - y - 1) * size_t(width) + size_t(x)) * channels;
}

void RawImage::SetPixel(int32_t x, int32_t y, const Pixel& pixel) {
    uint8_t* p = pixels + GetPixelOffset(x, y);
    p[0] = pixel.r;
    p[1] = pixel.g;
    p[2] = pixel.b;
    if (alpha) p[3] = pixel.a;
}

}  // namespace orv
