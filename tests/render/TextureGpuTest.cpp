// Device textures on lavapipe: upload with mips, the default texture, oversized textures,
// CPU sampling and image layout tracking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "gpu/DeferredDestruction.h"
#include "gpu/FrameCommands.h"
#include "gpu/Image.h"
#include "gpu/SingleTimeCommands.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/memory/Uploads.h"
#include "render/Texture.h"
#include "tests/support/GpuTestContext.h"

namespace {

using GpuMemoryTest = orv::test::GpuWindowContext;

/// The newest logged error, empty when none was logged.
std::string LastError() {
    // Reads the last entry of the logged error history; an empty history gives an empty string, so
    // callers compare against text directly.
    const auto history = orv::Debug::CopyErrorHistory();
    return history.Count() ? history.At(history.Count() - 1) : std::string();
}

/// RGBA8 pixels of a gradient: red along x, green along y.
std::vector<uint8_t> Gradient(uint32_t width, uint32_t height) {
    // Widened to size_t before multiplying, so width * height * 4 is computed without 32-bit
    // overflow.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            // Channels are simple functions of the coordinates: pixel (1, 1) is red 1, green 4,
            // blue 2. The casts keep the low byte, so green wraps once y reaches 64.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = static_cast<uint8_t>((x + y) & 0xFF);
            p[3] = 255;
        }
    return pixels;
}

/// The next level of an RGBA8 image by a 2x2 (or 2x1) box filter, rounded.
std::vector<uint8_t> BoxDown(const std::vector<uint8_t>& src, uint32_t w, uint32_t h) {
    // Each side halves, but a side already at 1 stays at 1: 256 x 64 goes 8 x 2, 4 x 1, 2 x 1, 1 x
    // 1, matching a mip chain on a non-square image.
    const uint32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    std::vector<uint8_t> out(size_t(nw) * nh * 4);
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0, n = 0;
                // A side of 1 is sampled once, so a 4 x 1 level averages 2 texels (n = 2), not 4.
                for (uint32_t dy = 0; dy < (h > 1 ? 2u : 1u); ++dy)
                    for (uint32_t dx = 0; dx < (w > 1 ? 2u : 1u); ++dx, ++n)
                        sum += src[((size_t(y) * 2 + dy) * w + x * 2 + dx) * 4 + c];
                // Adding n / 2 before dividing rounds to nearest: sum 5 over 4 gives 1, sum 6 over
                // 4 gives 2.
                out[(size_t(y) * nw + x) * 4 + c] = static_cast<uint8_t>((sum + n / 2) / n);
            }
    return out;
}

// Copies the pixels into a new[] array, the raw-pointer form the Texture constructor at 130 takes.
uint8_t* Copy(const std::vector<uint8_t>& pixels) {
    auto* bytes = new uint8_t[pixels.size()];
    std::copy(pixels.begin(), pixels.end(), bytes);
    return bytes;
}

std::unique_ptr<orv::Texture> MakeTexture(uint32_t w, uint32_t h, const orv::TextureSettings& settings) {
    return std::make_unique<orv::Texture>(Copy(Gradient(w, h)), w, h, nullptr, nullptr, &settings);
}

TEST_F(GpuMemoryTest, GradientUploadsWithEveryMipLevelNearABoxFilter) {
    auto texture = MakeTexture(256, 64, {});
    // The chain runs down from the longest side: 256 halves eight times to 1, giving 9 levels.
    ASSERT_EQ(texture->mipLevels, 9u);
    EXPECT_NE(texture->pendingUpload, nullptr);
    // The first frame runs the queued upload, after which pendingUpload is cleared.
    RunFrame();
    EXPECT_EQ(texture->pendingUpload, nullptr);
    EXPECT_EQ(vk::staging.used, 0u);  // the next frame's buffer writes start at the front again

    std::vector<uint8_t> expected = Gradient(256, 64);
    uint32_t w = 256, h = 64;
    // Every level is read back and compared per channel with a CPU box filter; a difference of 2
    // is allowed for rounding in the GPU's downsampling.
    for (uint32_t level = 0; level < 9; ++level) {
        SCOPED_TRACE(level);
        const std::vector<uint8_t> actual = ReadImageLevel(texture->image, level, w, h);
        ASSERT_EQ(actual.size(), expected.size());
        int worst = 0;
        for (size_t i = 0; i < actual.size(); ++i) worst = std::max(worst, std::abs(actual[i] - expected[i]));
        EXPECT_LE(worst, 2);
        // The next reference comes from the previous reference, not from the GPU level, so a GPU
        // error cannot hide in the expected values.
        expected = BoxDown(expected, w, h);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    texture.reset();
    // One more frame after the reset lets destruction queued for frame boundaries finish before
    // the fixture tears the device down.
    RunFrame();
}

TEST_F(GpuMemoryTest, MipmapsCanBeSwitchedOffByConfig) {
    // With mipmaps off there is no downsampling, so level 0 must equal the source byte for byte.
    Config::Set("mipmapsEnabled", "0");
    auto texture = MakeTexture(256, 64, {});
    EXPECT_EQ(texture->mipLevels, 1u);
    RunFrame();
    EXPECT_EQ(ReadImageLevel(texture->image, 0, 256, 64), Gradient(256, 64));
    texture.reset();
    RunFrame();
}

TEST_F(GpuMemoryTest, DefaultTextureIsOneWhitePixel) {
    RunFrame();  // afterwards nothing signals the staging semaphore: the upload must not wait on it
    orv::Texture::Init();
    orv::Texture* white = orv::Texture::defaultTexture.Get();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->mipLevels, 1u);
    // The default texture's upload runs on this frame; reading before it would see undefined
    // contents.
    RunFrame();
    EXPECT_EQ(ReadImageLevel(white->image, 0, 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
    orv::Texture::Shutdown();
    RunFrame();
}

TEST_F(GpuMemoryTest, OversizedTexturesShowTheDefaultTextureInstead) {
    orv::Texture::Init();
    const orv::Texture& white = *orv::Texture::defaultTexture.Get();
    // The first case is one past the device's image limit; the second stays inside it but needs 64
    // MiB.
    const uint32_t maxSide = vk::deviceProperties.limits.maxImageDimension2D;
    const struct {
        uint32_t w, h;
    } cases[] = {{maxSide + 1, 1}, {4096, 4096}};  // past the image limit; 64 MiB, past the transfer buffer
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        // The () zero-initialises the pixel array, so no uninitialised bytes are passed.
        orv::Texture texture(new uint8_t[size_t(c.w) * c.h * 4](), c.w, c.h, nullptr, nullptr, nullptr);
        // A refused texture gets no image of its own and borrows the default texture's view and
        // sampler.
        EXPECT_EQ(texture.image, VK_NULL_HANDLE);
        EXPECT_EQ(texture.view, white.view);
        EXPECT_EQ(texture.sampler, white.sampler);
        EXPECT_FALSE(texture.created);
    }
    RunFrame();
    // Shutdown comes after the loop because each refused texture pointed at the default texture's
    // view.
    orv::Texture::Shutdown();
    RunFrame();
}

TEST_F(GpuMemoryTest, SamplingReadsTheCpuCopyOnlyWhenKept) {
    orv::TextureSettings keep;
    // readWrite keeps a CPU copy of the pixels, which Sample reads.
    keep.readWrite = 1;
    auto kept = MakeTexture(3, 3, keep);
    const orv::Color centre = kept->Sample({0.5f, 0.5f});  // pixel (1, 1): red 1, green 4, blue 2
    // Each byte maps to 0..1 by multiplying with 1/255.
    EXPECT_FLOAT_EQ(centre.r, 1 * 0.003921569f);
    EXPECT_FLOAT_EQ(centre.g, 4 * 0.003921569f);
    EXPECT_FLOAT_EQ(centre.b, 2 * 0.003921569f);

    auto dropped = MakeTexture(3, 3, {});
    // The copy is gone before any frame has run, so it is dropped at construction, not after the
    // upload.
    EXPECT_EQ(dropped->pixels, nullptr);
    const orv::Color black = dropped->Sample({0.5f, 0.5f});
    // Sampling without the CPU copy logs this error and returns opaque black.
    EXPECT_EQ(LastError(),
              "Tried to sample a readWrite disabled texture!");
    EXPECT_EQ(black.r + black.g + black.b, 0.0f);
    EXPECT_EQ(black.a, 1.0f);
    // DisableReadWrite drops the kept copy afterwards as well.
    kept->DisableReadWrite();
    EXPECT_EQ(kept->pixels, nullptr);
    kept.reset();
    dropped.reset();
    RunFrame();
}

TEST_F(GpuMemoryTest, ImagesRememberTheirLayoutAcrossTransitions) {
    vk::Image image(16, 16, 1, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_TILING_OPTIMAL,
                    VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                    VK_IMAGE_ASPECT_COLOR_BIT, nullptr, true);
    ASSERT_NE(image.image, VK_NULL_HANDLE);
    EXPECT_FALSE(image.allocation.IsNone());
    VkCommandBuffer cmd = vk::BeginSingleTimeCommands();
    // The image tracks its layout in image.layout, so each transition starts from the recorded old
    // layout.
    image.TransitionLayout(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, cmd);
    image.TransitionLayout(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, cmd);  // nothing: already there
    const VkClearColorValue colour{{0.25f, 0.5f, 0.75f, 1.0f}};
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(cmd, image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1, &range);
    // From the tracked layout, so the cleared contents survive (validation checks the old layout).
    image.TransitionLayout(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, cmd);
    // Submitting here completes the clear and transitions before the readback.
    vk::EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
    EXPECT_EQ(image.layout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    // Byte 1 is the first texel's green; 0.5 of 255 is 127.5, expected as 128.
    EXPECT_EQ(ReadImageLevel(image.image, 0, 16, 16)[1], 128);

    // Moving leaves the source with a null handle, so only one object owns the image.
    vk::Image moved = std::move(image);
    EXPECT_EQ(image.image, VK_NULL_HANDLE);
    moved.Release();
    // After Release the object equals a default-constructed Image.
    EXPECT_EQ(moved, vk::Image());
    RunFrame();
}

}  // namespace
