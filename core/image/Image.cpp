/*
 * Holds CPU pixel arrays and tracks whether this object frees them: the raw-image constructor
 * takes the array and clears the raw image's flag, while the sizing and copy constructors allocate
 * with new[] and keep the default ownsPixels of 1.
 */
#include "core/image/Image.h"

#include <cstring>

#include "core/Log.h"

namespace orv {

// raw->channels is taken as bytes per pixel: with alpha and a value of 8 it gives 2 bytes per
// channel.
Image::Image(std::unique_ptr<RawImage> raw)
    : width(uint32_t(raw->width)),
      height(uint32_t(raw->height)),
      channels(raw->alpha ? 4 : 3),
      bytesPerChannel(uint8_t(raw->channels / (raw->alpha ? 4 : 3))),
      alpha(raw->alpha),
      ownsPixels(raw->ownsPixels),
      byteSize(raw->byteSize),
      pixels(raw->pixels) {
    // Leaves this image as the one that frees the array.
    raw->ownsPixels = 0;
}

Image::Image(uint32_t width, uint32_t height, uint8_t channels, uint8_t bytesPerChannel, bool zeroFill)
    : width(width),
      height(height),
      channels(channels),
      bytesPerChannel(bytesPerChannel),
      alpha(channels == 4 ? 1 : 0),
      byteSize(uint64_t(width) * height * channels * bytesPerChannel) {
    pixels = zeroFill ? new uint8_t[byteSize]() : new uint8_t[byteSize];
}

Image::Image(const Image& other)
    : width(other.width),
      height(other.height),
      channels(other.channels),
      bytesPerChannel(other.bytesPerChannel),
      alpha(other.alpha),
      byteSize(other.byteSize),
      pixels(new uint8_t[other.byteSize]) {
    // A zero-size image still gets an array; only the copy is skipped.
    if (byteSize != 0) std::memcpy(pixels, other.pixels, byteSize);
}

Image::~Image() {
    if (ownsPixels) delete[] pixels;
}

bool Image::UsesAlpha() const {
    LogError("Image::UsesAlpha() code is commented out as it tacks on a couple kilobytes to the exe size (hehe)");
    return true;
}

std::unique_ptr<Image> Image::As3Channel() const {
    if (channels == 3) return std::make_unique<Image>(*this);
    if (channels != 4) {
        LogError("Image->As3Channel() only works if the source Image is 4 channel.");
        return std::make_unique<Image>(width, height, 3, 1, true);
    }
    if (bytesPerChannel != 1) {
        LogError("Image->As3Channel() only works if the channel stride is 1.");
        return std::make_unique<Image>(width, height, 3, 1, true);
    }
    auto result = std::make_unique<Image>(width, height, 3, 1, false);
    // Copies the first three bytes of each 4-byte pixel, dropping alpha: pixel i goes from byte 4i
    // to byte 3i.
    const uint64_t pixelCount = uint64_t(width) * height;
    for (uint64_t i = 0; i < pixelCount; ++i) std::memcpy(result->pixels + i * 3, pixels + i * 4, 3);
    return result;
}

}  // namespace orv
