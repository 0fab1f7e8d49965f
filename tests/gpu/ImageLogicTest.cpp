// Layout transition masks and slot bitmaps, without a device.
#include <gtest/gtest.h>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/LayoutTransition.h"
#include "gpu/memory/SlotBitmap.h"

namespace {

// Each row gives the access and stage masks expected on both sides of one transition, as raw flag
// values.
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
        // Labels any failure with the layout pair.
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const vk::LayoutTransition t = vk::DescribeLayoutTransition(c.from, c.to);
        EXPECT_TRUE(t.supported);
        EXPECT_EQ(t.srcAccess, c.srcAccess);
        EXPECT_EQ(t.srcStage, c.srcStage);
        EXPECT_EQ(t.dstAccess, c.dstAccess);
        EXPECT_EQ(t.dstStage, c.dstStage);
    }
}

// PRESENT_SRC_KHR has no source entry and UNDEFINED no destination entry, so both sides are
// reported, source first.
TEST(LayoutTransition, LayoutsOutsideTheTablesAreRefused) {
    Orv::RegisterMainThread();
    EXPECT_FALSE(vk::DescribeLayoutTransition(VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_UNDEFINED).supported);
    auto history = orv::Debug::CopyErrorHistory();
    // Exactly two errors, so the history must hold nothing from before this test.
    ASSERT_EQ(history.Count(), 2u);
    EXPECT_EQ(history.At(0), "Unsupported layout transition src!");
    EXPECT_EQ(history.At(1), "Unsupported layout transition dst!");
}

TEST(SlotBitmap, TakesTheFirstFreeSlotFromTheMostSignificantBit) {
    orv::SlotBitmap slots;
    // Two words give 32 slots, 16 bits per word.
    slots.SetWordCount(2);
    // A fresh bitmap hands out slots 0 to 31 in order, then nullopt once all are taken.
    for (uint32_t i = 0; i < 32; ++i) ASSERT_EQ(slots.Take(), i);
    EXPECT_EQ(slots.Take(), std::nullopt);
    EXPECT_TRUE(slots.Clear(17));
    // 0xBFFF is all 16 bits of word 1 set except bit 14, the freed slot.
    EXPECT_EQ(slots.Words()[1], 0xBFFF);  // slot 17 is bit 14 of word 1
    EXPECT_EQ(slots.Take(), 17u);
    // Slot 32 is past the 32 slots, so Clear refuses it.
    EXPECT_FALSE(slots.Clear(32));
}

}  // namespace
