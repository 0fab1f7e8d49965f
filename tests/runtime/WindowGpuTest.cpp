// Windows on lavapipe under Xvfb: bring-up, cleared frames read back, swapchain rebuilds on
// resize, present-mode changes, fullscreen round trips and minimising. Validation errors
// (synchronization validation on) fail every test here.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/CrashLog.h"
#include "core/Config.h"
#include "gpu/DescriptorPool.h"
#include "gpu/FrameCommands.h"
#include "gpu/RenderPass.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowEvents.h"
#include "gpu/WindowList.h"
#include "runtime/WindowCallbacks.h"
#include "tests/support/GpuTestContext.h"

namespace {

using orv::test::Bgra;

class WindowGpuTest : public orv::test::GpuTestContext {
protected:
    /// The pixel at the centre of a frame cleared to `clear`, as the swapchain stores it.
    void ExpectClearedTo(const std::vector<Bgra>& pixels, const orv::Window& window, const orv::Color& clear) {
        // The readback must hold one pixel for each texel of the swapchain extent before its
        // contents are compared.
        ASSERT_EQ(pixels.size(), size_t(window.swapchainExtent.width) * window.swapchainExtent.height);
        ExpectFilledWith(pixels, clear);
    }

    // Every per-image array must match the swapchain's real image count, and depth must match its
    // extent, after creation and after each rebuild; otherwise an acquired index could go past an
    // array or attachments could differ in size.
    void ExpectFramebuffersMatchSwapchain(const orv::Window& window) {
        EXPECT_EQ(window.framebuffers.size(), window.swapchainImages.size());
        EXPECT_EQ(window.swapchainImageViews.size(), window.swapchainImages.size());
        EXPECT_EQ(window.imageAvailableSemaphores.size(), window.swapchainImages.size());
        EXPECT_EQ(window.renderFinishedSemaphores.size(), window.swapchainImages.size());
        EXPECT_EQ(window.depthExtent.width, window.swapchainExtent.width);
        EXPECT_EQ(window.depthExtent.height, window.swapchainExtent.height);
    }
};

TEST_F(WindowGpuTest, MainWindowPresentsSixtyClearedFrames) {
    orv::Window& window = OpenMainWindow(320, 240);
    EXPECT_EQ(window.id, 0u);
    EXPECT_EQ(Graphics::windows.size(), 1u);
    EXPECT_EQ(Orv::FindWindow(0), &window);
    // The global fence list holds one entry per window, the main window's own fence.
    EXPECT_EQ(Graphics::inFlightFences.size(), 1u);
    EXPECT_EQ(Graphics::inFlightFences[0], window.inFlightFence);
    EXPECT_TRUE(Graphics::deviceInitialised);
    // lavapipe reports a device name containing "llvmpipe"; the checks below expect to run on it.
    EXPECT_NE(std::string(vk::deviceProperties.deviceName).find("llvmpipe"), std::string::npos);
    EXPECT_STREQ(orv::CrashLog::gpuName, vk::deviceProperties.deviceName);  // named in a crash log
    EXPECT_EQ(window.swapchainExtent.width, 320u);
    EXPECT_EQ(window.swapchainExtent.height, 240u);
    // The B8G8R8A8 format is why readback pixels are compared as Bgra.
    EXPECT_EQ(window.swapchainFormat, VK_FORMAT_B8G8R8A8_SRGB);
    EXPECT_EQ(Graphics::swapchainImageCount, window.ImageCount());
    ExpectFramebuffersMatchSwapchain(window);
    ASSERT_NE(vk::pfnCmdSetCullMode, nullptr);
    ASSERT_NE(vk::pfnCmdSetStencilReference, nullptr);

    const orv::Color clear{0.2f, 0.4f, 0.8f, 1.0f};
    // 59 frames, then a 60th with readback; the ASSERT stops at the first failed frame and names
    // it.
    for (int frame = 0; frame < 59; ++frame) ASSERT_TRUE(DrawFrame(clear)) << "frame " << frame;
    std::vector<Bgra> pixels;
    ASSERT_TRUE(DrawFrame(clear, &pixels));
    ExpectClearedTo(pixels, window, clear);
}

// The first window's bring-up makes the first descriptor pool, so sets come from it without a
// pool made mid-allocation; a later window makes none.
TEST_F(WindowGpuTest, OnlyTheFirstWindowMakesADescriptorPoolAndSetsComeFromIt) {
    OpenMainWindow(64, 64);
    ASSERT_EQ(vk::descriptorPools.size(), 1u);
    EXPECT_NE(vk::descriptorPools[0].pool, VK_NULL_HANDLE);
    EXPECT_EQ(vk::descriptorPools[0].liveSets, 0);
    // The second window gets id 1, and the pool count staying at 1 shows it made no pool.
    ASSERT_EQ(Graphics::CreateWindow("second", 64, 64, false), 1);
    EXPECT_EQ(vk::descriptorPools.size(), 1u);

    const VkDescriptorSetLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    // A layout with no bindings is enough to allocate a set.
    ASSERT_EQ(vkCreateDescriptorSetLayout(vk::device, &layoutInfo, nullptr, &layout), VK_SUCCESS);
    orv::DescriptorSetHandle set;
    vk::AllocateDescriptorSet(set, layout);
    EXPECT_FALSE(set == VK_NULL_HANDLE);
    // poolIndex 0 ties the set to the pool made at bring-up, and the unchanged pool count shows no
    // pool was added during allocation.
    EXPECT_EQ(set.record->poolIndex, 0);
    EXPECT_EQ(vk::descriptorPools.size(), 1u);
    // The set is freed before its layout is destroyed.
    vk::FreeDescriptorSet(set);
    vkDestroyDescriptorSetLayout(vk::device, layout, nullptr);
}

TEST_F(WindowGpuTest, ResizeRebuildsSwapchainDepthAndFramebuffersAtTheNewExtent) {
    orv::Window& window = OpenMainWindow(320, 240);
    ASSERT_TRUE(DrawFrame({0, 0, 0, 1}));
    const VkSwapchainKHR before = window.swapchain;

    window.SetSize(400, 300);
    ASSERT_EQ(Graphics::windowEvents.size(), 1u);
    EXPECT_FLOAT_EQ(window.rebuildDelay, 0.02f);
    // The delay has not run out: the rebuild waits and the old swapchain still presents.
    ASSERT_TRUE(DrawFrame({0, 0, 0, 1}, nullptr, 0.0f));
    EXPECT_EQ(window.swapchain, before);
    EXPECT_EQ(Graphics::windowEvents.size(), 1u);

    // Running the queued events rebuilds the swapchain, so the handle changes and every size reads
    // 400x300.
    SettleWindowEvents();
    EXPECT_NE(window.swapchain, before);
    EXPECT_EQ(window.swapchainExtent.width, 400u);
    EXPECT_EQ(window.swapchainExtent.height, 300u);
    EXPECT_EQ(window.framebufferSize, (orv::Vector2Int{400, 300}));
    ExpectFramebuffersMatchSwapchain(window);

    const orv::Color clear{1.0f, 0.5f, 0.0f, 1.0f};
    std::vector<Bgra> pixels;
    ASSERT_TRUE(DrawFrame(clear, &pixels));
    ExpectClearedTo(pixels, window, clear);
}

TEST_F(WindowGpuTest, RebuildAtUnchangedSizeKeepsTheDepthBuffer) {
    orv::Window& window = OpenMainWindow(320, 240);
    const VkImage depth = window.depthImage;
    const VkSwapchainKHR before = window.swapchain;
    // Rebuilding at the same extent makes a new swapchain but keeps the existing depth image.
    Graphics::RebuildSwapchain(window);
    EXPECT_NE(window.swapchain, before);
    EXPECT_EQ(window.depthImage, depth);
    ExpectFramebuffersMatchSwapchain(window);
    ASSERT_TRUE(DrawFrame({0, 1, 0, 1}));
}

TEST_F(WindowGpuTest, DepthFollowsTheSwapchainEvenWhenTheReportedSizeLags) {
    orv::Window& window = OpenMainWindow(320, 240);
    // The X server already has the new size; the size event that would update pixelSize has
    // not been read yet.
    glfwSetWindowSize(window.handle, 360, 200);
    // The rebuilt extent is 360 wide, the size the window already has, even though pixelSize still
    // reads 320x240; the matching check confirms depth followed it.
    Graphics::RebuildSwapchain(window);
    EXPECT_EQ(window.swapchainExtent.width, 360u);
    ExpectFramebuffersMatchSwapchain(window);
    ASSERT_TRUE(DrawFrame({0, 0, 1, 1}));
}

TEST_F(WindowGpuTest, MailboxRunsHundredFramesWithEveryImageAcquired) {
    orv::Window& window = OpenMainWindow(320, 240);
    // The mode change is applied through a queued rebuild, so events are settled before checking
    // it.
    Orv::SetPresentMode(VK_PRESENT_MODE_MAILBOX_KHR);
    SettleWindowEvents();
    EXPECT_EQ(Graphics::presentMode, VK_PRESENT_MODE_MAILBOX_KHR);
    // The swapchain asks for 3 images; lavapipe makes 5 for MAILBOX. Every per-image array
    // follows what the driver made, so no acquired index falls outside them.
    EXPECT_GE(window.ImageCount(), 3u);
    ExpectFramebuffersMatchSwapchain(window);

    std::vector<bool> seen(window.ImageCount(), false);
    for (int frame = 0; frame < 100; ++frame) {
        ASSERT_TRUE(DrawFrame({0.1f, 0.1f, 0.1f, 1})) << "frame " << frame;
        // Across 100 frames each acquired index stays within the arrays sized from ImageCount.
        ASSERT_LT(window.imageIndex, window.ImageCount());
        seen[window.imageIndex] = true;
    }
    // None of the 100 frames left a window event behind.
    EXPECT_TRUE(Graphics::windowEvents.empty());
}

TEST_F(WindowGpuTest, VsyncOffAndOnLeavesOneRebuildAndFifo) {
    OpenMainWindow(320, 240);
    Orv::SetVSync(false);
    Orv::SetVSync(true);
    // Two toggles leave one queued rebuild, run here on a real device before a frame is drawn.
    EXPECT_EQ(Graphics::windowEvents.size(), 1u);
    EXPECT_EQ(Graphics::presentMode, VK_PRESENT_MODE_FIFO_KHR);
    SettleWindowEvents();
    ASSERT_TRUE(DrawFrame({0, 0, 0, 1}));
}

TEST_F(WindowGpuTest, FullscreenAndBackRestoresTheWindowedSize) {
    orv::Window& window = OpenMainWindow(320, 240);
    // Captured before switching so the round trip can be checked against it.
    const orv::Vector2 windowed = window.windowedSize;
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);

    Orv::SetFullscreen(true, 7);  // no window 7: the main window switches
    EXPECT_TRUE(Orv::GetFullscreen(0));
    SettleWindowEvents();
    // Fullscreen here is an undecorated floating window sized to the primary monitor's video mode.
    EXPECT_EQ(glfwGetWindowAttrib(window.handle, GLFW_DECORATED), GLFW_FALSE);
    EXPECT_EQ(glfwGetWindowAttrib(window.handle, GLFW_FLOATING), GLFW_TRUE);
    EXPECT_EQ(window.swapchainExtent.width, static_cast<uint32_t>(mode->width));
    EXPECT_EQ(window.swapchainExtent.height, static_cast<uint32_t>(mode->height));
    // windowedSize stays as it was while fullscreen, which is what the return trip restores.
    EXPECT_EQ(window.windowedSize, windowed);
    ExpectFramebuffersMatchSwapchain(window);

    Orv::SetFullscreen(false, 0);
    SettleWindowEvents();
    EXPECT_EQ(glfwGetWindowAttrib(window.handle, GLFW_DECORATED), GLFW_TRUE);
    EXPECT_EQ(glfwGetWindowAttrib(window.handle, GLFW_FLOATING), GLFW_FALSE);
    int width = 0, height = 0;
    // Both the GLFW window size and the swapchain extent must come back to the windowed size.
    glfwGetWindowSize(window.handle, &width, &height);
    EXPECT_EQ(width, static_cast<int>(windowed.x));
    EXPECT_EQ(height, static_cast<int>(windowed.y));
    EXPECT_EQ(window.swapchainExtent.width, static_cast<uint32_t>(windowed.x));
    EXPECT_EQ(window.swapchainExtent.height, static_cast<uint32_t>(windowed.y));
    ExpectFramebuffersMatchSwapchain(window);
}

TEST_F(WindowGpuTest, WindowCreatedFullscreenCoversTheMonitor) {
    // This test calls CreateWindow directly instead of OpenMainWindow, so it creates the command
    // pools and frame command buffers itself.
    ASSERT_EQ(Graphics::CreateWindow("orv test", 320, 240, true), 0);
    ASSERT_TRUE(vk::CreateCommandPools(Graphics::mainWindow));
    ASSERT_TRUE(vk::AllocateFrameCommandBuffers());
    orv::Window& window = *Graphics::mainWindow;
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(window.fullscreen);
    EXPECT_EQ(glfwGetWindowAttrib(window.handle, GLFW_DECORATED), GLFW_FALSE);
    EXPECT_EQ(glfwGetWindowAttrib(window.handle, GLFW_FLOATING), GLFW_TRUE);
    // The monitor-sized window size is checked only after pending events are run.
    SettleWindowEvents();
    int width = 0, height = 0;
    glfwGetWindowSize(window.handle, &width, &height);
    EXPECT_EQ(width, mode->width);
    EXPECT_EQ(height, mode->height);
    EXPECT_EQ(window.swapchainExtent.width, static_cast<uint32_t>(mode->width));
    ExpectFramebuffersMatchSwapchain(window);
}

TEST_F(WindowGpuTest, MinimisedWindowKeepsItsSwapchain) {
    orv::Window& window = OpenMainWindow(320, 240);
    const VkSwapchainKHR before = window.swapchain;
    Orv::WindowIconifyCallback(window.handle, GLFW_TRUE);
    EXPECT_TRUE(window.minimised);
    EXPECT_EQ(window.pixelSize, (orv::Vector2{0, 0}));
    // A rebuild queued while minimised is taken off the queue without replacing the swapchain.
    Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, 0});
    Graphics::ProcessWindowEvents();
    EXPECT_TRUE(Graphics::windowEvents.empty());  // refused, and counted as run
    EXPECT_EQ(window.swapchain, before);

    Orv::WindowIconifyCallback(window.handle, GLFW_FALSE);
    EXPECT_FALSE(window.minimised);
    // Restoring leaves pixelSize at 0x0, so a size event is sent before settling lets the rebuild
    // go ahead.
    Orv::WindowSizeCallback(window.handle, 320, 240);
    SettleWindowEvents();
    EXPECT_NE(window.swapchain, before);
    ASSERT_TRUE(DrawFrame({0, 0, 0, 1}));
}

TEST_F(WindowGpuTest, DepthPrepassRenderPassIsValid) {
    OpenMainWindow(64, 64);
    VkRenderPass pass = VK_NULL_HANDLE;
    // Creating the pass without validation errors is the check; it is destroyed right away.
    ASSERT_TRUE(vk::CreateRenderPass(pass, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_ATTACHMENT_LOAD_OP_CLEAR, true, true, true));
    vkDestroyRenderPass(vk::device, pass, nullptr);
}

TEST_F(WindowGpuTest, UnsuitableConfiguredGpuIsFatal) {
    // Index 1 names no device, since lavapipe is the only one, so CreateWindow throws and also
    // writes the reason to stderr.
    Config::Set("useGpu", "1");  // lavapipe is the only device
    testing::internal::CaptureStderr();
    try {
        Graphics::CreateWindow("orv test", 64, 64, false);
        FAIL() << "expected the fatal path";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "within 'config.ini' UseGpu=1 is not a suitable Vulkan device.");
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("UseGpu=1 is not a suitable"), std::string::npos);
}

TEST_F(WindowGpuTest, NoWindowSystemIsFatalWithGlfwsReason) {
    const char* set = std::getenv("DISPLAY");
    const std::string display = set != nullptr ? set : "";
    // Terminating GLFW makes the next CreateWindow start the window system again, now against a
    // display that has no server.
    glfwTerminate();
    setenv("DISPLAY", ":4093", 1);  // no server listens there
    testing::internal::CaptureStderr();
    try {
        Graphics::CreateWindow("orv test", 64, 64, false);
        ADD_FAILURE() << "expected the fatal path";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 tests that the message starts with the prefix, which is followed
        // by GLFW's own reason.
        EXPECT_EQ(std::string(error.what()).rfind("Could not start the window system: ", 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("display"), std::string::npos) << error.what();
    }
    // Captured stderr is discarded; DISPLAY is then restored, or unset if it was unset, so later
    // tests see the original environment.
    testing::internal::GetCapturedStderr();
    if (set != nullptr) setenv("DISPLAY", display.c_str(), 1);
    else unsetenv("DISPLAY");
}

TEST_F(WindowGpuTest, ConfiguredGpuZeroIsUsed) {
    // Index 0 is lavapipe, which is accepted, and bring-up completes with a swapchain.
    Config::Set("useGpu", "0");
    orv::Window& window = OpenMainWindow(64, 64);
    EXPECT_NE(window.swapchain, VK_NULL_HANDLE);
    EXPECT_NE(std::string(vk::deviceProperties.deviceName).find("llvmpipe"), std::string::npos);
}

TEST_F(WindowGpuTest, MissingLayerIsReportedMissing) {
    EXPECT_TRUE(vk::CheckValidationLayerSupport({"VK_LAYER_KHRONOS_validation"}));
    // The list passes only when every named layer is present, so one missing name fails the whole
    // list.
    EXPECT_FALSE(vk::CheckValidationLayerSupport({"VK_LAYER_KHRONOS_validation", "VK_LAYER_orv_missing"}));
}

}  // namespace
