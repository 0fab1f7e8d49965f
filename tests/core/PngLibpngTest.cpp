// The PNG codec against libpng: libpng's files decode to the same pixels, and libpng reads ours.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <tuple>

#include "LibpngReference.h"
#include "core/image/Png.h"

namespace orv {
namespace {

using test::ReferenceImage;

// The RGBA pixel our decoder makes of one sample group: grey lands in red alone.
void ExpectedRgba(const ReferenceImage& image, size_t pixel, uint8_t rgba[4]) {
    // A missing alpha channel becomes 255. With two channels the second sample is alpha, so the
    // group {90, 40} becomes {90, 0, 0, 40}, and four channels are copied as they are.
    const int channels = test::ReferenceChannels(image.colorType);
    const uint8_t* s = image.samples.data() + pixel * channels;
    switch (channels) {
    case 1: rgba[0] = s[0], rgba[1] = 0, rgba[2] = 0, rgba[3] = 255; break;
    case 2: rgba[0] = s[0], rgba[1] = 0, rgba[2] = 0, rgba[3] = s[1]; break;
    case 3: rgba[0] = s[0], rgba[1] = s[1], rgba[2] = s[2], rgba[3] = 255; break;
    default: std::copy(s, s + 4, rgba); break;
    }
}

// Compares every pixel, stopping at the first difference so a broken row reports once.
void ExpectSamePixels(const ReferenceImage& reference, const RawImage& decoded) {
    // An ASSERT in a void helper returns only from the helper, but the calling test is still
    // marked as failed.
    ASSERT_EQ(decoded.width, int32_t(reference.width));
    ASSERT_EQ(decoded.height, int32_t(reference.height));
    ASSERT_EQ(decoded.channels, 4);
    const size_t count = size_t(reference.width) * reference.height;
    for (size_t i = 0; i < count; ++i) {
        uint8_t want[4];
        ExpectedRgba(reference, i, want);
        const uint8_t* got = decoded.pixels + i * 4;
        if (!std::equal(want, want + 4, got)) {
            // The flat index is turned back into a column and a row: with width 9, index 20 is (2,
            // 2).
            ADD_FAILURE() << "pixel (" << i % reference.width << ", " << i / reference.width << "): got "
                          << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << "," << int(got[3])
                          << " want " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]) << ","
                          << int(want[3]);
            return;
        }
    }
}

struct Size {
    uint32_t width, height;
};

// Sizes around the Adam7 cell (passes empty below 5 pixels) and a room screen's size.
const Size kSizes[] = {{1, 1}, {1, 9}, {2, 3}, {3, 2}, {4, 4}, {5, 5}, {7, 1}, {8, 8}, {9, 13}, {33, 17}, {64, 3}, {1400, 800}};
// Only these four 8-bit colour types are crossed with the sizes, with and without interlacing.
const int kColorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};

std::string SizeName(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// Builds names such as type2_plain_9x13, where the number is libpng's value for the colour type.
std::string DecodeCaseName(const testing::TestParamInfo<std::tuple<int, bool, Size>>& info) {
    return "type" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_adam7_" : "_plain_") +
           SizeName(std::get<2>(info.param));
}

std::string EncodeCaseName(const testing::TestParamInfo<std::tuple<bool, Size>>& info) {
    return (std::get<0>(info.param) ? "rgba_" : "rgb_") + SizeName(std::get<1>(info.param));
}

class LibpngFilesDecode : public testing::TestWithParam<std::tuple<int, bool, Size>> {};

TEST_P(LibpngFilesDecode, ToTheSamePixelsWithEveryFilter) {
    const auto [colorType, interlaced, size] = GetParam();
    // The seed width * 31 + height gives each size its own pixels; for example, 9 x 13 gets 292.
    const ReferenceImage image = test::MakeRandomImage(size.width, size.height, colorType, size.width * 31 + size.height);
    // libpng's own choice per row, then each filter type forced on every row.
    const int filterModes[] = {PNG_ALL_FILTERS, PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
    for (int filters : filterModes) {
        SCOPED_TRACE("filters " + std::to_string(filters));
        const std::vector<uint8_t> file = test::EncodeWithLibpng(image, interlaced, filters);
        // Decoding the same pixels under each forced filter runs every unfiltering path of the
        // decoder.
        const std::unique_ptr<RawImage> decoded = Png::DecodeMemory(file, "reference");
        ASSERT_NE(decoded, nullptr);
        ExpectSamePixels(image, *decoded);
        // The alpha bit of the colour type decides fileHasAlpha, so grey + alpha counts as having
        // alpha.
        EXPECT_EQ(decoded->fileHasAlpha, (colorType & PNG_COLOR_MASK_ALPHA) ? 1 : 0);
        // Only 1400 x 800 (1,120,000 pixels) passes this bound, so it is decoded with libpng's own
        // per-row choice alone.
        if (size.width * size.height > 100000) break;  // the large image once is enough
    }
}

INSTANTIATE_TEST_SUITE_P(AllColorTypes, LibpngFilesDecode,
                         testing::Combine(testing::ValuesIn(kColorTypes), testing::Bool(), testing::ValuesIn(kSizes)),
                         DecodeCaseName);

class OurFilesInLibpng : public testing::TestWithParam<std::tuple<bool, Size>> {};

TEST_P(OurFilesInLibpng, DecodeToTheImageWeWrote) {
    const auto [writeAlpha, size] = GetParam();
    // Random RGBA with a fixed seed goes straight into the RawImage's four-byte pixels.
    const ReferenceImage rgba = test::MakeRandomImage(size.width, size.height, PNG_COLOR_TYPE_RGB_ALPHA, 7);
    RawImage image(int32_t(size.width), int32_t(size.height), true);
    std::copy(rgba.samples.begin(), rgba.samples.end(), image.pixels);

    ReferenceImage read;
    // With writeAlpha false the encoder must write RGB, so libpng has to report three samples per
    // pixel.
    ASSERT_TRUE(test::DecodeWithLibpng(Png::Encode(image, writeAlpha), read));
    ASSERT_EQ(read.colorType, writeAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    ASSERT_EQ(read.width, size.width);
    ASSERT_EQ(read.height, size.height);
    const size_t count = size_t(size.width) * size.height;
    const size_t channels = writeAlpha ? 4 : 3;
    // Each pixel that was read is matched against the first `channels` bytes of the four-byte
    // source pixel, which skips the source's alpha when it was not written.
    for (size_t i = 0; i < count; ++i)
        ASSERT_TRUE(std::equal(read.samples.begin() + i * channels, read.samples.begin() + (i + 1) * channels,
                               rgba.samples.begin() + i * 4))
            << "pixel " << i;
}

// 1 x 1 is the smallest image and 17 x 5 has odd sides. 1400 x 800 of random RGBA barely
// compresses, so its stream spans many IDAT chunks.
INSTANTIATE_TEST_SUITE_P(RgbAndRgba, OurFilesInLibpng,
                         testing::Combine(testing::Bool(), testing::Values(Size{1, 1}, Size{17, 5}, Size{1400, 800})),
                         EncodeCaseName);

}  // namespace
}  // namespace orv
