/*
 * Fixture that opens engine windows with Vulkan validation on, draws cleared frames through the
 * engine's own acquire, render-pass and present functions, and can copy the presented swapchain
 * image into host memory. SetUp resets engine state and Config, turns validation on and adds
 * transfer-source use to swapchain images so the copy is legal. Tests call OpenMainWindow first,
 * then DrawFrame or SettleWindowEvents. A frame with pixels records the copy after the render pass
 * in the same command buffer, then waits for the frame before mapping. TearDown frees the readback
 * buffer, all windows and the device, and fails the test if the process-wide validation error
 * count rose.
 */
#pragma once
// A fixture that opens engine windows on lavapipe with validation (errors fail the test),
// draws cleared frames through the engine's frame functions and reads swapchain pixels back.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/Color.h"
#include "core/Config.h"
#include "core/EngineState.h"
#include "gpu/GpuMemory.h"
#include "gpu/Image.h"
#include "gpu/FrameCommands.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowEvents.h"
#include "gpu/WindowFrame.h"
#include "gpu/WindowList.h"
#include "tests/support/GpuTestHarness.h"

namespace orv::test {

/// One pixel of a B8G8R8A8 swapchain image.
struct Bgra {
    // Field order matches the byte order of a B8G8R8A8 pixel, so a row of 4-byte pixels can be
    // memcpy'd straight from the readback buffer.
    uint8_t b, g, r, a;
};

/// The byte an sRGB attachment stores for a linear value in [0, 1].
inline int SrgbByte(float linear) {
    // The sRGB encode: linear 0.5 gives 1.055 × 0.5^(1/2.4) − 0.055 ≈ 0.7354, times 255 ≈ 187.5,
    // rounded to 188; values up to 0.0031308 use the linear segment, e.g. 0.002 → 0.0258 × 255 ≈
    // 7.
    const float encoded = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(encoded * 255.0f));
}

class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An earlier test's device teardown marked the engine terminated.
        Orv::ResetEngineStateForTests();
        Orv::RegisterMainThread();
        // Recording the count here lets TearDown blame only errors raised during this test.
        validationErrorsBefore = ValidationErrorCount();  // the count is process-wide
        Config::ResetForTests();
        Config::Set("vulkanValidationLayers", "1");
        vk::SetValidationMessageHook(ReportValidationMessage);
        // TRANSFER_SRC is what lets RecordReadback copy from the swapchain image; without it the
        // copy would be invalid usage.
        vk::swapchainImageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
        Graphics::SetDefaults();
    }

    void TearDown() override {
        // The readback buffer belongs to vk::device, so it is freed before ShutdownDevice below.
        if (readback.buffer) {
            vkDestroyBuffer(vk::device, readback.buffer, nullptr);
            vkFreeMemory(vk::device, readback.memory, nullptr);
        }
        while (!Graphics::windows.empty()) Graphics::DestroyWindow(Graphics::windows.back());
        vk::ShutdownDevice();
        // Queued events and the id counter are cleared so the next test's windows start from a
        // clean list.
        Graphics::windowEvents.clear();
        Graphics::nextWindowId = 0;
        glfwTerminate();
        EXPECT_EQ(ValidationErrorCount(), validationErrorsBefore);
    }

    /// Opens the main window and the frame command buffer.
    orv::Window& OpenMainWindow(int width, int height) {
        const int index = Graphics::CreateWindow("orv test", width, height, false);
        // CreateCommandPools is handed Graphics::mainWindow, so the window opened here must be the
        // first, index 0.
        EXPECT_EQ(index, 0);
        EXPECT_TRUE(vk::CreateCommandPools(Graphics::mainWindow));
        EXPECT_TRUE(vk::AllocateFrameCommandBuffers());
        return *Graphics::mainWindow;
    }

    /// Polls events, runs the window event queue (after `elapsed` seconds of frame time), then
    /// clears and presents one frame. With `pixels`, the presented image is read back. `before`
    /// records into the frame's command buffer ahead of the render pass, `inPass` inside it.
    /// Returns whether the frame was drawn.
    using Recorder = std::function<void(VkCommandBuffer)>;
    bool DrawFrame(const orv::Color& clear, std::vector<Bgra>* pixels = nullptr, float elapsed = 0.0f,
                   const Recorder& before = nullptr, const Recorder& inPass = nullptr) {
        glfwPollEvents();
        orv::Window& window = *Graphics::mainWindow;
        orv::Window::FrameTick(window, elapsed);
        Graphics::ProcessWindowEvents();
        // Waiting for the previous use of this window's frame comes before acquiring, since the
        // single frame command buffer is reset and reused just below; a failed acquire or submit
        // returns false with nothing read back.
        vk::WaitForWindowFrame(window);
        vk::WindowFrame frame;
        if (!vk::AcquireWindowImage(window, frame)) return false;
        VkCommandBuffer cmd = vk::frameCommandBuffer;
        vkResetCommandBuffer(cmd, 0);
        vk::BeginCommandBuffer(cmd);
        if (before) before(cmd);
        vk::BeginWindowRenderPass(frame, cmd, clear);
        if (inPass) inPass(cmd);
        vkCmdEndRenderPass(cmd);
        // RecordReadback transitions from PRESENT_SRC_KHR, the layout it expects the render pass
        // to leave, so it must come after vkCmdEndRenderPass.
        if (pixels) RecordReadback(window, cmd);
        vk::EndCommandBuffer(cmd);
        if (!vk::SubmitAndPresent(frame, cmd)) return false;
        if (pixels) {
            // The second wait makes sure the copy has finished before the host maps the buffer; a
            // 64×64 extent gives 4096 pixels, 16384 bytes.
            vk::WaitForWindowFrame(window);
            const size_t count = size_t(window.swapchainExtent.width) * window.swapchainExtent.height;
            pixels->resize(count);
            void* mapped = nullptr;
            vkMapMemory(vk::device, readback.memory, 0, VK_WHOLE_SIZE, 0, &mapped);
            std::memcpy(pixels->data(), mapped, count * sizeof(Bgra));
            vkUnmapMemory(vk::device, readback.memory);
        }
        return true;
    }

    /// Draws frames of 0.05 s until the window system has delivered the size events of what
    /// was just requested and no window event is left (bounded).
    void SettleWindowEvents(int maxFrames = 20) {
        // At least four frames run even when the event queue is empty, because size events arrive
        // from the window system a few frames late; with the default 20, at most 20 × 0.05 s = 1 s
        // of frame time passes.
        constexpr int kMinimumFrames = 4;
        for (int i = 0; i < maxFrames && (i < kMinimumFrames || !Graphics::windowEvents.empty()); ++i)
            DrawFrame({0, 0, 0, 1}, nullptr, 0.05f);
    }

private:
    // Process-wide validation error count taken in SetUp.
    uint32_t validationErrorsBefore = 0;

    struct Readback {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkDeviceSize size = 0;
    } readback;

    // The buffer only grows: after a 128×128 read (65536 bytes) a 64×64 read (16384 bytes) reuses
    // it, and a larger request destroys and recreates it.
    void EnsureReadbackBuffer(VkDeviceSize size) {
        if (readback.size >= size) return;
        if (readback.buffer) {
            vkDestroyBuffer(vk::device, readback.buffer, nullptr);
            vkFreeMemory(vk::device, readback.memory, nullptr);
        }
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = size;
        info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        vkCreateBuffer(vk::device, &info, nullptr, &readback.buffer);
        VkMemoryRequirements requirements;
        vkGetBufferMemoryRequirements(vk::device, readback.buffer, &requirements);
        VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        allocation.allocationSize = requirements.size;
        // Host-visible and coherent memory lets DrawFrame map and read without an explicit
        // invalidate.
        allocation.memoryTypeIndex = static_cast<uint32_t>(vk::FindMemoryType(
            requirements.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT));
        vkAllocateMemory(vk::device, &allocation, nullptr, &readback.memory);
        vkBindBufferMemory(vk::device, readback.buffer, readback.memory, 0);
        readback.size = size;
    }

    // Reorders the arguments into RecordImageBarrier's order (access masks before stages) and
    // covers the color aspect from level 0 with a count of 1.
    static void Transition(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to,
                           VkPipelineStageFlags srcStage, VkAccessFlags srcAccess, VkPipelineStageFlags dstStage,
                           VkAccessFlags dstAccess) {
        vk::RecordImageBarrier(cmd, image, VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, from, to, srcAccess, dstAccess, srcStage,
                               dstStage);
    }

    void RecordReadback(orv::Window& window, VkCommandBuffer cmd) {
        const VkExtent2D extent = window.swapchainExtent;
        EnsureReadbackBuffer(VkDeviceSize(extent.width) * extent.height * 4);
        VkImage image = window.swapchainImages[window.imageIndex];
        // The copy's transfer read waits for the render pass's color attachment writes.
        Transition(cmd, image, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                   VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                   VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {extent.width, extent.height, 1};
        vkCmdCopyImageToBuffer(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback.buffer, 1, &region);
        // The image goes back to PRESENT_SRC_KHR so SubmitAndPresent hands it over in the layout
        // presentation uses; nothing later reads it on the GPU, hence no access masks.
        Transition(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                   VK_PIPELINE_STAGE_TRANSFER_BIT, 0, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0);
        // Makes the transfer write to the buffer visible to host reads done after DrawFrame's
        // wait.
        VkBufferMemoryBarrier toHost{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
        toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
        toHost.srcQueueFamilyIndex = toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toHost.buffer = readback.buffer;
        toHost.size = VK_WHOLE_SIZE;
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1,
                             &toHost, 0, nullptr);
    }
};

}  // namespace orv::test
