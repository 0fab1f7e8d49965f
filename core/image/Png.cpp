// The codec's small helpers: its message line, row flipping and colour conversion.
#include "core/image/Png.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/image/PngFormat.h"

namespace orv::Png {

void Say(std::string_view line) {
    // One locked write per line, so lines from worker threads do not interleave.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void FlipVertical(RawImage& image) {
    const size_t rowBytes = size_t(image.width) * image.channels;
    std::vector<uint8_t> swap(rowBytes);
    for (int32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = image.pixels + size_t(top) * rowBytes;
        uint8_t* b = image.pixels + size_t(bottom) * rowBytes;
        std::memcpy(swap.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, swap.data(), rowBytes);
    }
}

int64_t BytesToColors(const uint8_t* bytes, Color* colors, uint32_t width, uint32_t height) {
    const int64_t count = int64_t(width) * height;
    for (int64_t i = 0; i < count; ++i, bytes += 4)
        colors[i] = Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
    return count;
}

namespace {
// x 255 truncated toward zero; out-of-range values clamp instead of overflowing the byte.
uint8_t ToByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // also NaN
    return scaled >= 255.0f ? 255 : uint8_t(scaled);
}
}  // namespace

int64_t ColorsToBytes(const Color* colors, uint8_t* bytes, uint32_t width, uint32_t height) {
    const int64_t count = int64_t(width) * height;
    for (int64_t i = 0; i < count; ++i, bytes += 4) {
        bytes[0] = ToByte(colors[i].r);
        bytes[1] = ToByte(colors[i].g);
        bytes[2] = ToByte(colors[i].b);
        bytes[3] = ToByte(colors[i].a);
    }
    return count;
}

}  // namespace orv::Png
