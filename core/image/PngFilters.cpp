// Scanline filters, pixel expansion and Adam7 geometry of the PNG codec.
#include <cstdlib>
#include <cstring>

#include "core/image/PngFormat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Colour rows are unfiltered straight into the RGBA image: the row above is read back from the
// image (4-byte pixels, whatever the file's pixel size), so no unfiltered copy of the file's
// row is kept and no separate expansion pass runs. Sub, Average and Paeth carry a dependency
// from each pixel to the next, so the work runs one whole pixel at a time in 16-bit lanes.

inline __m128i ToLanes(uint32_t v) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128()); }

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The last 3-byte pixel of a file row may end its buffer: no byte past it is read.
inline uint32_t Load24(const uint8_t* p) {
    uint16_t low;
    std::memcpy(&low, p, 2);
    return uint32_t(low) | uint32_t(p[2]) << 16;
}

inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// Lanes hold 0..255 between pixels, so adding and masking to 8 bits is the modulo-256 sum.
inline __m128i AddBytes(__m128i x, __m128i y) { return _mm_and_si128(_mm_add_epi16(x, y), _mm_set1_epi16(0xFF)); }

// The Paeth predictor in every lane: left unless pa > pb or pa > pc; then above unless
// pb > pc; then upper-left (ties prefer left, then above). Everything that does not depend on
// `left` is outside the chain from one pixel to the next.
inline __m128i Paeth(__m128i left, __m128i above, __m128i upperLeft) {
    const __m128i toAbove = _mm_sub_epi16(above, upperLeft);
    const __m128i toLeft = _mm_sub_epi16(left, upperLeft);
    const __m128i pa = Abs16(toAbove);
    const __m128i pb = Abs16(toLeft);
    const __m128i pc = Abs16(_mm_add_epi16(toAbove, toLeft));
    const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notAbove = _mm_cmpgt_epi16(pb, pc);
    const __m128i aboveOrCorner = _mm_xor_si128(above, _mm_and_si128(notAbove, _mm_xor_si128(above, upperLeft)));
    return _mm_xor_si128(left, _mm_and_si128(notLeft, _mm_xor_si128(left, aboveOrCorner)));
}

// Unfilters `rows` (1 or 2) consecutive rows of one filter type, one step at a time. Two rows run
// as a wavefront in one register, the first row's pixel k in lanes 0-3 beside the second row's
// pixel k - 1 in lanes 4-7: the second row's above and upper-left pixels are the first row's last
// two results, so both chains advance together and a latency-bound filter does twice the work
// per step.
template <int bpp, uint8_t filter, int rows>
struct RowRun {
    const uint8_t* raw;    // the first row's bytes, after its filter byte
    const uint8_t* prior;  // the row above the first, RGBA at `step`
    uint8_t* out;
    uint8_t* outSecond;
    uint32_t width;
    size_t step;
    __m128i left = _mm_setzero_si128();
    __m128i upperLeft = _mm_setzero_si128();

    uint32_t Steps() const { return width + (rows - 1); }

    inline void Step(uint32_t k) {
        const uint8_t* rawSecond = raw + size_t(width) * bpp + 1;  // the next row, after its filter byte
        // For 3-byte pixels the fourth lane is junk until the store sets alpha to 255.
        constexpr uint64_t alpha = bpp == 3 ? 0xFF000000FF000000ull : 0;
        // The row-end pixel of a file row goes through Load24: nothing past it is read.
        const bool inFirst = rows == 1 || k < width;
        __m128i x = ToLanes(!inFirst ? 0 : bpp == 4 || k + 1 < width ? Load32(raw + k * bpp) : Load24(raw + k * bpp));
        __m128i above = ToLanes(inFirst ? Load32(prior + k * step) : 0);
        if constexpr (rows == 2) {
            const uint32_t i = k - 1;  // the second row's pixel
            const uint32_t second = k == 0 ? 0 : bpp == 4 || k < width ? Load32(rawSecond + i * bpp) : Load24(rawSecond + i * bpp);
            x = _mm_unpacklo_epi64(x, ToLanes(second));
            above = _mm_unpacklo_epi64(above, left);  // the first row's pixel k - 1
        }
        __m128i value;
        if constexpr (filter == kSub) value = AddBytes(x, left);
        else if constexpr (filter == kUp) value = AddBytes(x, above);
        else if constexpr (filter == kAverage) value = AddBytes(x, _mm_srli_epi16(_mm_add_epi16(left, above), 1));
        else if constexpr (filter == kPaeth) value = AddBytes(x, Paeth(left, above, upperLeft));
        else value = x;
        const uint64_t pixels = uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(value, value))) | alpha;
        if (inFirst) std::memcpy(out + k * step, &pixels, 4);
        if (rows == 2 && k > 0) std::memcpy(outSecond + (k - 1) * step, reinterpret_cast<const uint8_t*>(&pixels) + 4, 4);
        left = value;
        upperLeft = above;
    }
};

// Unfilters 1 to 4 consecutive rows of one filter type. Four rows run as two wavefronts in one
// loop, the second two steps behind the first: it reads the first's second row as its row above,
// already stored, and the two chains overlap in the processor.
template <int bpp, uint8_t filter>
void UnfilterPixels(const uint8_t* line, const uint8_t* prior, uint8_t* const* out, int rowCount, uint32_t width,
                    size_t step) {
    const size_t stride = size_t(width) * bpp + 1;
    if (rowCount == 1) {
        RowRun<bpp, filter, 1> run{line + 1, prior, out[0], nullptr, width, step};
        for (uint32_t k = 0; k < run.Steps(); ++k) run.Step(k);
        return;
    }
    RowRun<bpp, filter, 2> first{line + 1, prior, out[0], out[1], width, step};
    if (rowCount < 4) {
        for (uint32_t k = 0; k < first.Steps(); ++k) first.Step(k);
        if (rowCount == 3) UnfilterPixels<bpp, filter>(line + 2 * stride, out[1], out + 2, 1, width, step);
        return;
    }
    RowRun<bpp, filter, 2> second{line + 2 * stride + 1, out[1], out[2], out[3], width, step};
    constexpr uint32_t kLag = 2;
    const uint32_t steps = first.Steps();
    for (uint32_t k = 0; k < kLag; ++k) first.Step(k);
    for (uint32_t k = kLag; k < steps; ++k) {
        first.Step(k);
        second.Step(k - kLag);
    }
    for (uint32_t k = steps - kLag; k < steps; ++k) second.Step(k);
}

template <int bpp>
void UnfilterPixels(const uint8_t* line, const uint8_t* prior, uint8_t* const* out, int rowCount, uint32_t width,
                    size_t step) {
    switch (line[0]) {
    case kSub: UnfilterPixels<bpp, kSub>(line, prior, out, rowCount, width, step); break;
    case kUp: UnfilterPixels<bpp, kUp>(line, prior, out, rowCount, width, step); break;
    case kAverage: UnfilterPixels<bpp, kAverage>(line, prior, out, rowCount, width, step); break;
    case kPaeth: UnfilterPixels<bpp, kPaeth>(line, prior, out, rowCount, width, step); break;
    default: UnfilterPixels<bpp, kNone>(line, prior, out, rowCount, width, step); break;  // unknown types too
    }
}
#endif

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

bool UnfilterRowsToRgba(const uint8_t* line, const uint8_t* priorRgba, uint8_t* const* outRgba, int rowCount,
                        uint32_t width, int channels, size_t pixelStep) {
#if defined(__SSE2__)
    if (channels == 3) UnfilterPixels<3>(line, priorRgba, outRgba, rowCount, width, pixelStep);
    else if (channels == 4) UnfilterPixels<4>(line, priorRgba, outRgba, rowCount, width, pixelStep);
    return channels >= 3;
#else
    return false;
#endif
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
