// RawImage pixel addressing and Image's ownership and channel reduction.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/image/Image.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

// Four by two RGBA pixels take 32 bytes, and rows are stored bottom up. Pixel (0, 0) sits in the
// last array row at ((2 - 1 - 0) * 4 + 0) * 4 = 16, and (3, 1) sits at ((2 - 1 - 1) * 4 + 3) * 4 =
// 12.
TEST(RawImage, AddressesRowsBottomUp) {
    RawImage image(4, 2, true);
    EXPECT_EQ(image.byteSize, 32u);
    EXPECT_EQ(image.GetPixelOffset(0, 0), 16u);  // first pixel of the last array row
    EXPECT_EQ(image.GetPixelOffset(3, 1), 12u);
    // One past either edge, and −1 on either axis, must throw from both the offset lookup and the
    // pixel write.
    for (auto [x, y] : {std::pair{4, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_THROW(image.GetPixelOffset(x, y), std::runtime_error);
        EXPECT_THROW(image.SetPixel(x, y, {1, 2, 3, 4}), std::runtime_error);
    }
}

// A 3-channel image takes only the first three of the four given values. Pixel 1 of the row starts
// at byte 3, so bytes 3 to 5 become 1, 2, 3, and the 4 is dropped.
TEST(RawImage, SetPixelWritesAlphaOnlyWhenTheImageHasIt) {
    RawImage rgb(2, 1, false);
    // The array is zeroed first so that the untouched pixel 0 can be checked as zeros.
    std::fill_n(rgb.pixels, rgb.byteSize, 0);
    rgb.SetPixel(1, 0, {1, 2, 3, 4});
    EXPECT_EQ(Bytes(rgb.pixels, rgb.pixels + rgb.byteSize), (Bytes{0, 0, 0, 1, 2, 3}));

    RawImage rgba(1, 2, true);
    // In a one-by-two image, pixel (0, 0) is the bottom row, which is stored second, at bytes 4 to
    // 7.
    rgba.SetPixel(0, 0, {5, 6, 7, 8});
    EXPECT_EQ(Bytes(rgba.pixels + 4, rgba.pixels + 8), (Bytes{5, 6, 7, 8}));
}

// The image adopts the raw image's pixel pointer instead of copying it, takes its dimensions, and
// records that it now owns the array.
TEST(Image, TakesOverARawImagesArray) {
    auto raw = std::make_unique<RawImage>(3, 2, true);
    const uint8_t* array = raw->pixels;
    const Image image(std::move(raw));
    EXPECT_EQ(image.pixels, array);
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.channels, 4);
    EXPECT_EQ(image.bytesPerChannel, 1);
    EXPECT_EQ(image.byteSize, 24u);
    EXPECT_TRUE(image.ownsPixels);  // freed once, by the image (the sanitizer build checks)
}

// A copy gets its own array holding the same bytes, so each image owns and frees a separate
// buffer.
TEST(Image, CopiesOwnTheirPixels) {
    Image source(2, 2, 4, 1, true);
    source.pixels[5] = 42;
    const Image copy(source);
    EXPECT_NE(copy.pixels, source.pixels);
    EXPECT_TRUE(copy.ownsPixels);
    EXPECT_EQ(Bytes(copy.pixels, copy.pixels + copy.byteSize), Bytes(source.pixels, source.pixels + source.byteSize));
}

// Dropping alpha keeps the first three bytes of each 4-byte pixel, here 10, 20, 30 and 50, 60, 70.
TEST(Image, As3ChannelDropsAlphaOrExplainsWhyItCannot) {
    Orv::RegisterMainThread();
    Image rgba(2, 1, 4, 1, false);
    std::copy_n(Bytes{10, 20, 30, 40, 50, 60, 70, 80}.begin(), 8, rgba.pixels);
    const auto rgb = rgba.As3Channel();
    EXPECT_EQ(rgb->channels, 3);
    EXPECT_FALSE(rgb->alpha);
    EXPECT_EQ(Bytes(rgb->pixels, rgb->pixels + rgb->byteSize), (Bytes{10, 20, 30, 50, 60, 70}));
    const auto again = rgb->As3Channel();  // a 3-channel image is copied
    EXPECT_NE(again->pixels, rgb->pixels);
    EXPECT_EQ(Bytes(again->pixels, again->pixels + again->byteSize), (Bytes{10, 20, 30, 50, 60, 70}));

    // Two layouts that are refused, 2-byte channels and 2-channel pixels, each paired with the
    // error text it logs.
    struct Refused {
        uint8_t channels, bytesPerChannel;
        const char* message;
    };
    for (const Refused& r : {Refused{4, 2, "Image->As3Channel() only works if the channel stride is 1."},
                             Refused{2, 1, "Image->As3Channel() only works if the source Image is 4 channel."}}) {
        Image odd(2, 1, r.channels, r.bytesPerChannel, false);
        std::fill_n(odd.pixels, odd.byteSize, 9);
        // A refused source does not throw; it yields a zero-filled 3-channel image of the same
        // size, 2 pixels × 3 bytes = 6 zeros, even though the source held 9s.
        const auto zero = odd.As3Channel();
        EXPECT_EQ(zero->channels, 3);
        EXPECT_EQ(Bytes(zero->pixels, zero->pixels + zero->byteSize), Bytes(6, 0));
        // The refusal is logged as an error, so the newest error-history entry must be that case's
        // message.
        const auto history = Debug::CopyErrorHistory();
        ASSERT_GT(history.Count(), 0u);
        EXPECT_EQ(history.At(history.Count() - 1), r.message);
    }
}

}  // namespace
}  // namespace orv
