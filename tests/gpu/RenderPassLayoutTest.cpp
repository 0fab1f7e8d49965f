// Render pass layouts: attachments, layouts, subpasses and the dependencies between them.
#include <gtest/gtest.h>

#include <cstring>

#include "gpu/RenderPass.h"

namespace {

// Colour and depth formats and load ops shared by every described pass.
constexpr VkFormat kColour = VK_FORMAT_B8G8R8A8_SRGB;
constexpr VkFormat kDepth = VK_FORMAT_D32_SFLOAT_S8_UINT;
constexpr VkAttachmentLoadOp kClear = VK_ATTACHMENT_LOAD_OP_CLEAR;
constexpr VkAttachmentLoadOp kLoad = VK_ATTACHMENT_LOAD_OP_LOAD;

// After the formats and load ops, the three flags as these tests use them choose a depth pre-pass
// subpass, a shader-readable final layout instead of a presentable one, and whether a depth
// attachment is included.
TEST(RenderPassLayout, MainPassClearsBothAndEndsReadyToPresent) {
    const vk::RenderPassLayout main = vk::DescribeRenderPass(kColour, kDepth, kClear, kClear, false, false, true);
    ASSERT_EQ(main.attachments.size(), 2u);
    const VkAttachmentDescription& colour = main.attachments[0];
    EXPECT_EQ(colour.format, kColour);
    EXPECT_EQ(colour.storeOp, VK_ATTACHMENT_STORE_OP_STORE);
    // Clearing ignores earlier contents, so both attachments start from the undefined layout.
    EXPECT_EQ(colour.initialLayout, VK_IMAGE_LAYOUT_UNDEFINED);
    EXPECT_EQ(colour.finalLayout, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    const VkAttachmentDescription& depth = main.attachments[1];
    EXPECT_EQ(depth.format, kDepth);
    EXPECT_EQ(depth.stencilLoadOp, VK_ATTACHMENT_LOAD_OP_CLEAR);
    EXPECT_EQ(depth.initialLayout, VK_IMAGE_LAYOUT_UNDEFINED);
    EXPECT_EQ(depth.finalLayout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
    ASSERT_EQ(main.subpasses.size(), 1u);
    EXPECT_TRUE(main.subpasses[0].colour);
    EXPECT_TRUE(main.subpasses[0].depth);
    ASSERT_EQ(main.dependencies.size(), 1u);
    EXPECT_EQ(main.dependencies[0].srcSubpass, VK_SUBPASS_EXTERNAL);
    EXPECT_EQ(main.dependencies[0].dstSubpass, 0u);
    // Colour and depth-stencil attachment reads and writes.
    EXPECT_EQ(main.dependencies[0].dstAccessMask, 0x780u);
}

// With load ops the attachments start in the layouts such a pass leaves them in: shader-read-only
// colour and attachment-optimal depth.
TEST(RenderPassLayout, LoadingKeepsThePreviousLayouts) {
    const vk::RenderPassLayout target = vk::DescribeRenderPass(kColour, kDepth, kLoad, kLoad, false, true, true);
    EXPECT_EQ(target.attachments[0].initialLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(target.attachments[0].finalLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(target.attachments[1].initialLayout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
}

// A pass that follows another on the same attachments waits for its writes before it
// transitions, loads or writes them again; the dependency is one for every pass, since render
// passes that differ in it are incompatible.
TEST(RenderPassLayout, APassWaitsForThePreviousPassesWritesWithOneDependencyForAll) {
    const vk::RenderPassLayout clearing = vk::DescribeRenderPass(kColour, kDepth, kClear, kClear, false, false, true);
    const vk::RenderPassLayout loading = vk::DescribeRenderPass(kColour, kDepth, kLoad, kClear, false, false, true);
    for (const vk::RenderPassLayout* layout : {&clearing, &loading}) {
        const VkSubpassDependency& external = layout->dependencies[0];
        EXPECT_TRUE(external.srcAccessMask & VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
        EXPECT_TRUE(external.srcAccessMask & VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT);
        EXPECT_TRUE(external.srcStageMask & VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT);
    }
    // The dependency structs are compared byte for byte, so every field, masks and flags included,
    // must match between the clearing and loading passes.
    EXPECT_EQ(std::memcmp(&clearing.dependencies[0], &loading.dependencies[0], sizeof(VkSubpassDependency)), 0);
    // The shared dependency still covers colour attachment reads, which a pass that loads its
    // colour needs.
    EXPECT_TRUE(loading.dependencies[0].dstAccessMask & VK_ACCESS_COLOR_ATTACHMENT_READ_BIT);
}

TEST(RenderPassLayout, WithoutDepthThereIsOneAttachment) {
    // The last flag false drops the depth attachment and the subpass's depth reference.
    const vk::RenderPassLayout blit = vk::DescribeRenderPass(kColour, kDepth, kClear, kClear, false, true, false);
    EXPECT_EQ(blit.attachments.size(), 1u);
    ASSERT_EQ(blit.subpasses.size(), 1u);
    EXPECT_FALSE(blit.subpasses[0].depth);
}

// The first subpass writes depth only; the dependency from it to the colour subpass orders its
// late fragment test depth writes before the early fragment test depth reads.
TEST(RenderPassLayout, DepthPrepassOrdersItsDepthWritesBeforeTheColourSubpassTests) {
    const vk::RenderPassLayout prepass = vk::DescribeRenderPass(kColour, kDepth, kClear, kClear, true, true, true);
    ASSERT_EQ(prepass.subpasses.size(), 2u);
    EXPECT_FALSE(prepass.subpasses[0].colour);
    EXPECT_TRUE(prepass.subpasses[0].depth);
    EXPECT_TRUE(prepass.subpasses[1].colour);
    EXPECT_TRUE(prepass.subpasses[1].depth);

    const VkSubpassDependency* between = nullptr;
    // Scans for the dependency from subpass 0 to subpass 1, keeping the last match.
    for (const VkSubpassDependency& dependency : prepass.dependencies)
        if (dependency.srcSubpass == 0 && dependency.dstSubpass == 1) between = &dependency;
    ASSERT_NE(between, nullptr);
    EXPECT_TRUE(between->srcStageMask & VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT);
    EXPECT_TRUE(between->srcAccessMask & VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT);
    EXPECT_TRUE(between->dstStageMask & VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT);
    EXPECT_TRUE(between->dstAccessMask & VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT);

    // A depth pre-pass needs its depth attachment even when asked for none.
    EXPECT_EQ(vk::DescribeRenderPass(kColour, kDepth, kClear, kClear, true, true, false).attachments.size(), 2u);
}

}  // namespace
