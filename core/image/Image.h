#pragma once
#include <cstdint>
#include <memory>

#include "core/image/RawImage.h"

namespace orv {

/// The CPU image record the resource loaders hand around: pixels as `channels` channels of
/// `bytesPerChannel` bytes each, rows in the order they were decoded. A texture built from an
/// image takes its array over (and the loader then clears ownsPixels); everything that touches
/// the GPU lives with the texture, not here.
class Image {
public:
    /// Takes over a decoded raw image: its array, its ownership of the array and its sizes.
    explicit Image(std::unique_ptr<RawImage> raw);
    /// Allocates width x height x channels x bytesPerChannel bytes, cleared when `zeroFill`.
    Image(uint32_t width, uint32_t height, uint8_t channels, uint8_t bytesPerChannel, bool zeroFill);
    /// A deep copy that owns its own pixels.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    ~Image();

    /// Logs a notice that the per-pixel alpha scan is not built and answers true.
    bool UsesAlpha() const;

    /// A new 3-channel image: a copy of a 3-channel image, or the r, g, b bytes of a 4-channel,
    /// 1-byte-per-channel image. Anything else logs why and gives a zero-filled 3-channel image.
    std::unique_ptr<Image> As3Channel() const;

    /// Width in pixels.
    uint32_t width = 0;
    /// Height in pixels.
    uint32_t height = 0;
    /// Channels per pixel: 3 or 4.
    uint8_t channels = 4;
    /// Bytes per channel (1 for everything the engine builds).
    uint8_t bytesPerChannel = 1;
    /// Whether the pixels carry alpha (channels is 4).
    uint8_t alpha = 1;
    /// Whether the destructor frees `pixels`.
    uint8_t ownsPixels = 1;
    /// Bytes in `pixels`: width x height x channels x bytesPerChannel.
    uint64_t byteSize = 0;
    /// The pixel array (new[]-allocated), or null for an empty image.
    uint8_t* pixels = nullptr;
};

}  // namespace orv
