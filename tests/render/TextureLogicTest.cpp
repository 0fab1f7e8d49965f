// Texture rules without a device: how many mip levels a texture gets.
#include <gtest/gtest.h>

#include "render/Texture.h"

namespace {

TEST(MipCount, ChainLimitsAndBlitSupport) {
    const struct {
        uint32_t w, h;
        bool wanted, linearBlit;
        int32_t maxMipLevels;
        uint32_t levels;
    } cases[] = {
        {256, 64, true, true, -1, 9},    {256, 64, false, true, -1, 1},  {256, 256, true, true, 4, 9},
        {256, 256, true, true, 20, 9},   // a request past the chain is clamped
        {256, 256, false, true, 4, 1},   // without mipmaps the level setting changes nothing
        {256, 256, true, false, 4, 1},   // no linear blit: one level
        {1, 1, true, true, -1, 1},       {3, 5, true, true, -1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::Texture::ChooseMipCount(c.w, c.h, c.wanted, c.linearBlit, c.maxMipLevels), c.levels)
            << c.w << "x" << c.h << " wanted=" << c.wanted << " blit=" << c.linearBlit << " max=" << c.maxMipLevels;
}

}  // namespace
