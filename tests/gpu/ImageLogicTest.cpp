// Layout transition masks, mip counts and slot bitmaps, without a device.
#include <gtest/gtest.h>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/LayoutTransition.h"
#include "gpu/SlotBitmap.h"
#include "render/Texture.h"

namespace {

TEST(LayoutTransition, MasksFollowBothLayouts) {
    Orv::RegisterMainThread();
    const struct {
        VkImageLayout from, to;
        VkAccessFlags srcAccess;
        VkPipelineStageFlags srcStage;
        VkAccessFlags dstAccess;
        VkPipelineStageFlags dstStage;
    } cases[] = {
        {VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0, 0x1, 0x20, 0x80},
        {VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0x1000, 0x1000, 0x20, 0x80},
        {VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0x60, 0x8000, 0x180,
         0x8000},
        {VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0x180, 0x8000, 0x1000,
         0x1000},
        // Depth attachments use depth-stencil attachment access on both sides.
        {VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, 0, 0x1, 0x600, 0x8000},
        {VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0x600, 0x8000,
         0x20, 0x80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const vk::LayoutTransition t = vk::DescribeLayoutTransition(c.from, c.to);
        EXPECT_TRUE(t.supported);
        EXPECT_EQ(t.srcAccess, c.srcAccess);
        EXPECT_EQ(t.srcStage, c.srcStage);
        EXPECT_EQ(t.dstAccess, c.dstAccess);
        EXPECT_EQ(t.dstStage, c.dstStage);
    }
}

TEST(LayoutTransition, LayoutsOutsideTheTablesAreRefused) {
    Orv::RegisterMainThread();
    EXPECT_FALSE(vk::DescribeLayoutTransition(VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_UNDEFINED).supported);
    auto history = orv::Debug::CopyErrorHistory();
    ASSERT_EQ(history.Count(), 2u);
    EXPECT_EQ(history.At(0), "Unsupported layout transition src!");
    EXPECT_EQ(history.At(1), "Unsupported layout transition dst!");
}

TEST(MipCount, ChainLimitsAndBlitSupport) {
    const struct {
        uint32_t w, h;
        bool wanted, linearBlit;
        int32_t maxMipLevels;
        uint32_t levels;
    } cases[] = {
        {256, 64, true, true, -1, 9},    {256, 64, false, true, -1, 1},  {256, 256, true, true, 4, 9},
        {256, 256, true, true, 20, 9},   // a request past the chain is clamped
        {256, 256, false, true, 4, 4},   {256, 256, true, false, 4, 1},  // no linear blit: one level
        {1, 1, true, true, -1, 1},       {3, 5, true, true, -1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::Texture::ChooseMipCount(c.w, c.h, c.wanted, c.linearBlit, c.maxMipLevels), c.levels)
            << c.w << "x" << c.h << " wanted=" << c.wanted << " blit=" << c.linearBlit << " max=" << c.maxMipLevels;
}

TEST(SlotBitmap, TakesTheFirstFreeSlotFromTheMostSignificantBit) {
    orv::SlotBitmap slots;
    slots.SetWordCount(2);
    for (uint32_t i = 0; i < 32; ++i) ASSERT_EQ(slots.Take(), i);
    EXPECT_EQ(slots.Take(), std::nullopt);
    EXPECT_TRUE(slots.Clear(17));
    EXPECT_EQ(slots.Words()[1], 0xBFFF);  // slot 17 is bit 14 of word 1
    EXPECT_EQ(slots.Take(), 17u);
    EXPECT_FALSE(slots.Clear(32));
}

}  // namespace
