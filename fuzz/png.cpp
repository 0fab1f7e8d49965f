// Feeds arbitrary bytes to the PNG decoder. Every input must end in an image or in a printed
// refusal, never in a crash, a hang or a huge allocation. Decoded images are encoded again and
// must decode to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/image/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::unique_ptr<orv::RawImage> image = orv::Png::DecodeMemory({data, size}, "fuzz");
    if (!image || image->byteSize > (size_t(1) << 22)) return 0;
    const std::vector<uint8_t> again = orv::Png::Encode(*image, image->fileHasAlpha != 0);
    const std::unique_ptr<orv::RawImage> back = orv::Png::DecodeMemory(again, "fuzz round trip");
    // Files without alpha decode to alpha 255, which the RGB encoding gives back as well.
    if (!back || back->byteSize != image->byteSize ||
        std::memcmp(back->pixels, image->pixels, image->byteSize) != 0)
        std::abort();
    return 0;
}
