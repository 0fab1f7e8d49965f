// Surface format, present mode, extent and image-count choices on injected surfaces.
#include <gtest/gtest.h>

#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/Swapchain.h"
#include "gpu/SwapchainChoice.h"

namespace {

class SwapchainChoice : public testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        // presentMode is global and ChoosePresentMode can write it, so each test starts from FIFO.
        Graphics::presentMode = VK_PRESENT_MODE_FIFO_KHR;
    }
    static bool LastErrorIs(const std::string& text) {
        const auto history = orv::Debug::CopyErrorHistory();
        // Only the newest entry of the error history counts, so older errors neither help nor
        // hinder the check.
        return history.Count() > 0 && history.At(history.Count() - 1) == text;
    }
};

TEST_F(SwapchainChoice, SurfaceFormatPrefersSrgbBgra) {
    const VkSurfaceFormatKHR unorm{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR srgb{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR srgbOtherSpace{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT};
    const VkSurfaceFormatKHR rgba{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};

    // The exact pair, B8G8R8A8_SRGB with sRGB nonlinear, wins even though it is offered second.
    EXPECT_EQ(vk::ChooseSurfaceFormat({unorm, srgb}).format, VK_FORMAT_B8G8R8A8_SRGB);
    // Without the exact pair, the first offered pair.
    const VkSurfaceFormatKHR chosen = vk::ChooseSurfaceFormat({srgbOtherSpace, rgba});
    // srgbOtherSpace has the preferred format but another colour space, so it is taken only
    // because it comes first.
    EXPECT_EQ(chosen.format, srgbOtherSpace.format);
    EXPECT_EQ(chosen.colorSpace, srgbOtherSpace.colorSpace);
    EXPECT_EQ(vk::ChooseSurfaceFormat({rgba, unorm}).format, VK_FORMAT_R8G8B8A8_UNORM);
}

TEST_F(SwapchainChoice, PresentModeFollowsTheRequestOrFallsBackToFifo) {
    const std::vector<VkPresentModeKHR> all{VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                            VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_FIFO_RELAXED_KHR};
    const std::vector<VkPresentModeKHR> fifoOnly{VK_PRESENT_MODE_FIFO_KHR};

    Graphics::presentMode = VK_PRESENT_MODE_MAILBOX_KHR;
    EXPECT_EQ(vk::ChoosePresentMode(all, false), VK_PRESENT_MODE_MAILBOX_KHR);
    // With the secondary flag, IMMEDIATE is chosen even though MAILBOX is requested and offered.
    EXPECT_EQ(vk::ChoosePresentMode(all, true), VK_PRESENT_MODE_IMMEDIATE_KHR);  // secondary windows never wait

    // A secondary window's fallback leaves the main window's request alone.
    EXPECT_EQ(vk::ChoosePresentMode(fifoOnly, true), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_TRUE(LastErrorIs("present mode not supported"));
    EXPECT_EQ(Graphics::presentMode, VK_PRESENT_MODE_MAILBOX_KHR);

    // For the main window the FIFO fallback is written back into Graphics::presentMode, unlike the
    // secondary case above.
    EXPECT_EQ(vk::ChoosePresentMode(fifoOnly, false), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(Graphics::presentMode, VK_PRESENT_MODE_FIFO_KHR);
}

TEST_F(SwapchainChoice, ExtentIsTheSurfacesUnlessItLeavesItToUs) {
    VkSurfaceCapabilitiesKHR caps{};
    caps.currentExtent = {800, 600};
    caps.minImageExtent = {1, 1};
    caps.maxImageExtent = {4096, 4096};
    // A currentExtent other than UINT32_MAX is used as is, ignoring the 1024x768 window size.
    EXPECT_EQ(vk::ChooseSwapExtent(caps, 1024, 768).width, 800u);

    // UINT32_MAX leaves the size to the caller. The window size is then clamped per axis between
    // minImageExtent and maxImageExtent.
    caps.currentExtent = {UINT32_MAX, UINT32_MAX};
    caps.minImageExtent = {64, 48};
    caps.maxImageExtent = {1920, 1080};
    const struct {
        int width, height;
        uint32_t expectWidth, expectHeight;
    } cases[] = {{1024, 768, 1024, 768}, {4000, 3000, 1920, 1080}, {10, 0, 64, 48}, {-5, 500, 64, 500}};
    for (const auto& c : cases) {
        const VkExtent2D extent = vk::ChooseSwapExtent(caps, c.width, c.height);
        EXPECT_EQ(extent.width, c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(extent.height, c.expectHeight) << c.width << "x" << c.height;
    }
}

TEST_F(SwapchainChoice, ImageCountIsAtLeastTwoAndWithinTheMaximum) {
    const struct {
        uint32_t min, max, expected;
    } cases[] = {{1, 0, 2}, {3, 0, 3}, {2, 2, 2}, {1, 1, 1}, {5, 4, 4}, {2, 8, 2}};
    for (const auto& c : cases) {
        VkSurfaceCapabilitiesKHR caps{};
        caps.minImageCount = c.min;
        caps.maxImageCount = c.max;
        EXPECT_EQ(vk::ChooseImageCount(caps), c.expected) << "min " << c.min << " max " << c.max;
    }
}

TEST_F(SwapchainChoice, PresentModeNames) {
    EXPECT_STREQ(vk::PresentModeName(2), "FIFO_KHR");
    EXPECT_STREQ(vk::PresentModeName(1), "MAILBOX_KHR");
    EXPECT_STREQ(vk::PresentModeName(3), "FIFO_RELAXED_KHR");
    EXPECT_STREQ(vk::PresentModeName(0), "IMMEDIATE_KHR");
    // Names are looked up by raw enum value; a value outside the four listed modes gives
    // "Unknown".
    EXPECT_STREQ(vk::PresentModeName(1000111000), "Unknown");
}

}  // namespace
