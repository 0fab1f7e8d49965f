// Texture rules without a device: how many mip levels a texture gets.
#include <gtest/gtest.h>

#include <string>

#include "core/EngineState.h"
#include "core/Log.h"
#include "render/Texture.h"

namespace {

constexpr const char* kNoLinearBlit = "texture image format does not support linear blitting! disable mipmaps.";

TEST(MipCount, ChainLimitsAndBlitSupport) {
    Orv::RegisterMainThread();
    const struct {
        uint32_t w, h;
        bool wanted, linearBlit;
        int32_t maxMipLevels;
        uint32_t levels;
        const char* error;  // the error logged, "" for none
    } cases[] = {
        {256, 64, true, true, -1, 9, ""},    {256, 64, false, true, -1, 1, ""},  {256, 256, true, true, 4, 9, ""},
        {256, 256, true, true, 20, 9, ""},   // a request past the chain is clamped
        {256, 256, false, true, 4, 1, ""},   // without mipmaps the level setting changes nothing
        {256, 256, true, false, 4, 1, kNoLinearBlit},  // mipmaps asked for, no linear blit: one level, said so
        {256, 64, true, false, -1, 1, kNoLinearBlit},
        {256, 256, false, false, -1, 1, ""},  // nothing asked for, nothing to refuse
        {1, 1, true, true, -1, 1, ""},       {3, 5, true, true, -1, 3, ""},
    };
    for (const auto& c : cases) {
        orv::ResetLogForTests();
        EXPECT_EQ(orv::Texture::ChooseMipCount(c.w, c.h, c.wanted, c.linearBlit, c.maxMipLevels), c.levels)
            << c.w << "x" << c.h << " wanted=" << c.wanted << " blit=" << c.linearBlit << " max=" << c.maxMipLevels;
        const auto errors = orv::Debug::CopyErrorHistory();
        EXPECT_EQ(errors.Count() ? errors.At(errors.Count() - 1) : std::string(), c.error)
            << c.w << "x" << c.h << " wanted=" << c.wanted << " blit=" << c.linearBlit;
        EXPECT_LE(errors.Count(), 1u) << "one message per texture";
    }
}

}  // namespace
