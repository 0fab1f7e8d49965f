// Scanline filters, pixel expansion and Adam7 geometry of the PNG codec.
#include <cstdlib>
#include <cstring>

#include "core/image/PngFormat.h"

namespace orv::Png {
namespace {

enum FilterType : uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

// The predictor of the PNG standard: whichever of left, above, upper-left is closest to
// left + above - upper-left, ties preferring left, then above.
inline uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return pb <= pc ? uint8_t(b) : uint8_t(c);
}

// bpp is a template argument so each loop compiles to straight code for its pixel size.
template <int bpp>
void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t n) {
    switch (filter) {
    case kSub:
        for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
        break;
    case kUp:
        for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
        break;
    case kAverage:
        for (size_t i = 0; i < bpp && i < n; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
        for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        break;
    case kPaeth:
        // With left and upper-left 0 the predictor is the byte above.
        for (size_t i = 0; i < bpp && i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
        for (size_t i = bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + PaethPredictor(row[i - bpp], prior[i], prior[i - bpp]));
        break;
    default:  // None, and unknown types: the bytes stay as they are.
        break;
    }
}

template <int channels>
void Expand(const uint8_t* src, uint8_t* dst, uint32_t count, size_t dstStep) {
    for (uint32_t i = 0; i < count; ++i, src += channels, dst += dstStep) {
        if constexpr (channels == 4) {
            std::memcpy(dst, src, 4);
        } else if constexpr (channels == 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        } else {
            // Grey goes to red alone: green and blue stay 0.
            dst[0] = src[0];
            dst[1] = 0;
            dst[2] = 0;
            dst[3] = channels == 2 ? src[1] : 255;
        }
    }
}

}  // namespace

int ChannelsOf(uint8_t colorType) {
    switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

uint64_t FilteredSize(uint32_t width, uint32_t height, int channels) {
    if (width == 0 || height == 0) return 0;  // an empty pass has no filter bytes either
    return uint64_t(height) * (1 + uint64_t(width) * uint64_t(channels));
}

std::array<InterlacePass, 7> Adam7Passes(uint32_t width, uint32_t height, int channels) {
    static constexpr uint32_t kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static constexpr uint32_t kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    std::array<InterlacePass, 7> passes;
    uint64_t offset = 0;
    for (int n = 0; n < 7; ++n) {
        InterlacePass& p = passes[n];
        p.x0 = kStart[n][0];
        p.y0 = kStart[n][1];
        p.dx = kStep[n][0];
        p.dy = kStep[n][1];
        p.width = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
        p.height = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
        p.byteSize = FilteredSize(p.width, p.height, channels);
        p.offset = offset;
        offset += p.byteSize;
    }
    return passes;
}

void UnfilterRow(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t rowBytes, int bpp) {
    switch (bpp) {
    case 1: Unfilter<1>(filter, row, prior, rowBytes); break;
    case 2: Unfilter<2>(filter, row, prior, rowBytes); break;
    case 3: Unfilter<3>(filter, row, prior, rowBytes); break;
    default: Unfilter<4>(filter, row, prior, rowBytes); break;
    }
}

void ExpandToRgba(const uint8_t* src, uint8_t* dst, uint32_t count, int channels, size_t dstStep) {
    switch (channels) {
    case 1: Expand<1>(src, dst, count, dstStep); break;
    case 2: Expand<2>(src, dst, count, dstStep); break;
    case 3: Expand<3>(src, dst, count, dstStep); break;
    default: Expand<4>(src, dst, count, dstStep); break;
    }
}

}  // namespace orv::Png
