/*
 * Helpers for GPU tests that drive the engine's own gpu layer. SetUp clears engine and config
 * state and installs the failing validation hook; a test then opens the main window, records into
 * the single frame command buffer through DrawFrame and reads results back through host-visible
 * HostBuffers. Buffer and image readbacks copy on the GPU behind a transfer-to-host barrier, while
 * pooled buffers are read through a mapping of their pool's memory. The frame readback buffer,
 * zero buffer and white texture are made lazily and owned by the context. ResetEngineState frees
 * them before the device shuts down, and TearDown runs it before comparing the validation count.
 */
#include "tests/support/GpuTestContext.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/Config.h"
#include "core/EngineState.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "gpu/DescriptorPool.h"
#include "gpu/FrameCommands.h"
#include "gpu/Image.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/RenderPass.h"
#include "gpu/ShaderModules.h"
#include "gpu/SingleTimeCommands.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowEvents.h"
#include "gpu/WindowFrame.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "gpu/memory/FrameTransfers.h"
#include "gpu/memory/Buffer.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/memory/MemoryPool.h"
#include "gpu/memory/PoolAllocator.h"
#include "gpu/memory/Uploads.h"
#include "tests/support/GpuTestHarness.h"

namespace orv::test {

namespace {

// Makes the transfer writes recorded before it visible to host reads, so mapping the destination
// after the commands complete shows the copied bytes.
void HostReadBarrier(VkCommandBuffer cmd) {
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0, nullptr, 0,
                         nullptr);
}

/// A colour barrier on one level; the stages are left wide, tests are not about speed.
void LevelBarrier(VkCommandBuffer cmd, VkImage image, uint32_t level, VkImageLayout from, VkImageLayout to,
                  VkAccessFlags srcAccess, VkAccessFlags dstAccess) {
    vk::RecordImageBarrier(cmd, image, VK_IMAGE_ASPECT_COLOR_BIT, level, 1, from, to, srcAccess, dstAccess,
                           VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
}

}  // namespace

// The sRGB transfer function: values up to 0.0031308 are scaled by 12.92, larger ones follow the
// 1/2.4 power curve. For 0.5 it gives 1.055·0.7492 − 0.055 ≈ 0.7354, times 255 ≈ 187.5, rounded to
// 188; 0 gives 0 and 1 gives 255.
int SrgbByte(float linear) {
    const float encoded = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(encoded * 255.0f));
}

// A failed vkCreateBuffer is only a non-fatal test failure; construction still goes on to allocate
// and bind.
HostBuffer::HostBuffer(uint64_t bytes, VkBufferUsageFlags usage) : size(bytes) {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = bytes;
    info.usage = usage;
    EXPECT_EQ(vkCreateBuffer(vk::device, &info, nullptr, &buffer), VK_SUCCESS);
    vk::AllocateBufferMemory(buffer, memory,
                             VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    // Bound at offset 0, so the mappings in Read and Fill start at the buffer's first byte.
    vkBindBufferMemory(vk::device, buffer, memory, 0);
}

HostBuffer::~HostBuffer() {
    vkDestroyBuffer(vk::device, buffer, nullptr);
    vk::FreeMemory(vk::device, memory, nullptr);
}

// Maps just the first `bytes` bytes, copies them out and unmaps. The memory is host-coherent, so
// no invalidate is needed to see device writes once the GPU work has finished.
std::vector<uint8_t> HostBuffer::Read(uint64_t bytes) const {
    std::vector<uint8_t> out(bytes);
    void* mapped = nullptr;
    vkMapMemory(vk::device, memory, 0, bytes, 0, &mapped);
    std::memcpy(out.data(), mapped, bytes);
    vkUnmapMemory(vk::device, memory);
    return out;
}

void HostBuffer::Fill(float value) {
    void* mapped = nullptr;
    vkMapMemory(vk::device, memory, 0, size, 0, &mapped);
    // Writes size / sizeof(float) floats, so the zero buffer's 65536 bytes take 16384 of them;
    // trailing bytes short of a whole float are left as they were.
    std::fill_n(static_cast<float*>(mapped), size / sizeof(float), value);
    vkUnmapMemory(vk::device, memory);
}

// Engine state and Config are reset before validation is switched on. The hook and the swapchain
// usage are set here because the device and swapchain are only made later, in OpenMainWindow.
void GpuTestContext::SetUp() {
    // An earlier test's device teardown marked the engine terminated.
    Orv::ResetEngineStateForTests();
    Orv::RegisterMainThread();
    validationErrorsBefore = ValidationErrorCount();  // the count is process-wide
    Config::ResetForTests();
    Config::Set("vulkanValidationLayers", "1");
    vk::SetValidationMessageHook(ReportValidationMessage);
    vk::swapchainImageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
    Graphics::SetDefaults();
}

// ResetEngineState runs first, so validation errors raised while tearing down are counted against
// this test.
void GpuTestContext::TearDown() {
    ResetEngineState();
    EXPECT_EQ(ValidationErrorCount(), validationErrorsBefore);
}

void GpuTestContext::ResetEngineState() {
    if (vk::device) {
        // Waits idle so nothing destroyed below is still in use by the GPU.
        vkDeviceWaitIdle(vk::device);
        Graphics::ClearPipelines();
        Graphics::DestroyShaderModules();
        vk::FlushDescriptorWrites();  // writes still queued for the destroyed pipelines' sets are dropped
        vk::DestroyDescriptorPools();
        // The context's own buffers and white texture are freed while the device still exists,
        // ahead of ShutdownDevice below.
        DestroyOwnObjects();
    }
    orv::Pipeline::descriptorDefaults = nullptr;
    Graphics::shaderFileSource = {};
    vk::acquireNextImage = &vkAcquireNextImageKHR;  // a test may have forged the acquire
    while (!Graphics::windows.empty()) Graphics::DestroyWindow(Graphics::windows.back());
    // Every window is destroyed first, so the device shuts down with no window left.
    vk::ShutdownDevice();
    Graphics::windowEvents.clear();
    Graphics::nextWindowId = 0;
    glfwTerminate();
}

void GpuTestContext::DestroyOwnObjects() {
    frameReadback.reset();
    zeroBuffer.reset();
    if (white) {
        vkDestroySampler(vk::device, white->sampler, nullptr);
        vkDestroyImageView(vk::device, white->view, nullptr);
        vk::DestroyDedicatedImage(white->image);
        white.reset();
    }
}

// Expects to be the first window opened in this test. The command pools must exist before the
// frame command buffers are allocated.
orv::Window& GpuTestContext::OpenMainWindow(int width, int height) {
    const int index = Graphics::CreateWindow("orv test", width, height, false);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(vk::CreateCommandPools(Graphics::mainWindow));
    EXPECT_TRUE(vk::AllocateFrameCommandBuffers());
    return *Graphics::mainWindow;
}

bool GpuTestContext::DrawFrame(const orv::Color& clear, std::vector<Bgra>* pixels, float elapsed,
                               const Recorder& before, const Recorder& inPass) {
    glfwPollEvents();
    orv::Window& window = *Graphics::mainWindow;
    orv::Window::FrameTick(window, elapsed);
    Graphics::ProcessWindowEvents();
    // Waits for the window's previous frame, since the single frame command buffer is reset and
    // reused below.
    vk::WaitForWindowFrame(window);
    vk::WindowFrame frame;
    // A failed acquire returns false before anything is recorded.
    if (!vk::AcquireWindowImage(window, frame)) return false;
    VkCommandBuffer cmd = vk::frameCommandBuffer;
    vkResetCommandBuffer(cmd, 0);
    vk::BeginCommandBuffer(cmd);
    if (before) before(cmd);
    vk::BeginWindowRenderPass(frame, cmd, clear);
    if (inPass) inPass(cmd);
    vkCmdEndRenderPass(cmd);
    // The swapchain image copy is recorded after the render pass ends, in the same command buffer,
    // so it reads what this frame drew.
    if (pixels) RecordReadback(window, cmd);
    vk::EndCommandBuffer(cmd);
    if (!vk::SubmitAndPresent(frame, cmd)) return false;
    if (pixels) {
        // A second wait, this time for this frame's own submission, so the copy has finished
        // before the host reads the buffer.
        vk::WaitForWindowFrame(window);
        // A 64×64 swapchain gives 4096 pixels, or 16384 bytes. The readback buffer may be larger,
        // but only this many bytes are read.
        const size_t count = size_t(window.swapchainExtent.width) * window.swapchainExtent.height;
        const std::vector<uint8_t> bytes = frameReadback->Read(count * sizeof(Bgra));
        pixels->resize(count);
        std::memcpy(pixels->data(), bytes.data(), bytes.size());
    }
    return true;
}

std::vector<Bgra> GpuTestContext::DrawOnce(const orv::Color& clear, const Recorder& inPass) {
    std::vector<Bgra> pixels;
    EXPECT_TRUE(DrawFrame(clear, &pixels, 0.0f, nullptr, inPass)) << "the frame was not drawn";
    return pixels;
}

void GpuTestContext::SettleWindowEvents(int maxFrames) {
    constexpr int kMinimumFrames = 4;
    // At least four frames are drawn, then more while events stay queued, never more than
    // maxFrames. With the default 20, an empty queue stops after frame 4 and a queue that never
    // drains stops after frame 20.
    for (int i = 0; i < maxFrames && (i < kMinimumFrames || !Graphics::windowEvents.empty()); ++i)
        DrawFrame({0, 0, 0, 1}, nullptr, 0.05f);
}

void GpuTestContext::ExpectFilledWith(const std::vector<Bgra>& pixels, const orv::Color& linear) {
    ASSERT_FALSE(pixels.empty());
    // Checks the first, middle and last index: for 4096 pixels these are 0, 2048 and 4095, and for
    // a one-pixel frame all three are 0.
    for (size_t at : {size_t(0), pixels.size() / 2, pixels.size() - 1}) {
        EXPECT_NEAR(pixels[at].r, SrgbByte(linear.r), 2) << "pixel " << at;
        EXPECT_NEAR(pixels[at].g, SrgbByte(linear.g), 2) << "pixel " << at;
        EXPECT_NEAR(pixels[at].b, SrgbByte(linear.b), 2) << "pixel " << at;
    }
}

void GpuTestContext::SetDrawState(VkCommandBuffer cmd, VkExtent2D extent) {
    const VkViewport viewport{0.0f, 0.0f, float(extent.width), float(extent.height), 0.0f, 1.0f};
    const VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    vk::pfnCmdSetFrontFace(cmd, VK_FRONT_FACE_COUNTER_CLOCKWISE);
    vk::pfnCmdSetCullMode(cmd, VK_CULL_MODE_NONE);
    vk::pfnCmdSetDepthCompareOp(cmd, VK_COMPARE_OP_ALWAYS);
    vk::pfnCmdSetDepthWriteEnable(cmd, VK_FALSE);
    // Stencil ops are all KEEP and its masks zero, so nothing is stencil-tested or written. Depth
    // compares ALWAYS with writes off.
    vk::pfnCmdSetStencilOp(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP,
                           VK_STENCIL_OP_KEEP, VK_COMPARE_OP_ALWAYS);
    vk::pfnCmdSetStencilWriteMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
    vk::pfnCmdSetStencilCompareMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
    vk::pfnCmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
    vk::pfnCmdSetStencilTestEnable(cmd, VK_FALSE);
}

void GpuTestContext::RecordReadback(orv::Window& window, VkCommandBuffer cmd) {
    const VkExtent2D extent = window.swapchainExtent;
    const uint64_t size = uint64_t(extent.width) * extent.height * sizeof(Bgra);
    // The buffer is remade only when it is too small, so later frames of the same or a smaller
    // size reuse it; a 64×64 window needs 16384 bytes.
    if (!frameReadback || frameReadback->size < size)
        frameReadback = std::make_unique<HostBuffer>(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    vk::RecordWindowImageCopy(cmd, window, frameReadback->buffer);
}

void GpuTestContext::RunFrame() {
    vk::FlushFrameTransfers();
    vk::SubmitStagingSignalWait();
}

std::vector<uint8_t> GpuTestContext::ReadBack(VkBuffer source, uint64_t offset, uint64_t size) {
    // A temporary buffer exactly `size` bytes long; the copy lands at its offset 0, and the buffer
    // is destroyed on return after Read has copied the bytes out.
    HostBuffer host(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    VkCommandBuffer cmd = vk::BeginSingleTimeCommands();
    const VkBufferCopy region{offset, 0, size};
    vkCmdCopyBuffer(cmd, source, host.buffer, 1, &region);
    HostReadBarrier(cmd);
    vk::EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
    return host.Read(size);
}

std::vector<uint8_t> GpuTestContext::ReadPooled(const vk::Buffer& buffer) {
    // RunFrame submits the queued uploads, and the idle wait makes sure they finished before the
    // pool's memory is read.
    RunFrame();
    vkDeviceWaitIdle(vk::device);
    const vk::MemoryAllocation& allocation = buffer.Resource()->allocation;
    vk::MemoryPool* pool = vk::poolAllocator->PoolOf(allocation);
    if (!pool) return {};
    void* mapped = nullptr;
    // The mapping starts at the allocation's offset inside the pool's memory and spans the
    // buffer's size, so byte 0 of the result is byte 0 of the buffer.
    if (vkMapMemory(vk::device, pool->memory, pool->Offset(allocation), buffer.Size(), 0, &mapped) != VK_SUCCESS)
        return {};
    std::vector<uint8_t> bytes(buffer.Size());
    std::memcpy(bytes.data(), mapped, bytes.size());
    vkUnmapMemory(vk::device, pool->memory);
    return bytes;
}

std::vector<uint8_t> GpuTestContext::ReadPresentedPicture(const std::string& name) {
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(vk::ReadPresentedImage(*Graphics::mainWindow, rgba)) << name;
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    SavePicture(name, rgba, extent.width, extent.height);
    return rgba;
}

void GpuTestContext::SavePicture(const std::string& name, const std::vector<uint8_t>& rgba, uint32_t width,
                                 uint32_t height) {
    // Requires four bytes a pixel: a 64×64 picture must be exactly 16384 bytes, otherwise nothing
    // is written.
    if (rgba.empty() || rgba.size() != size_t(width) * height * 4) return;
    const std::filesystem::path folder = std::filesystem::path(ORV_BINARY_DIR) / "test-pictures";
    std::filesystem::create_directories(folder);
    auto* pixels = new uint8_t[rgba.size()];
    std::memcpy(pixels, rgba.data(), rgba.size());
    orv::Png::WriteFile(orv::RawImage(int32_t(width), int32_t(height), true, pixels), folder / (name + ".png"), false);
}

std::vector<uint8_t> GpuTestContext::ReadImageLevel(VkImage image, uint32_t level, uint32_t width, uint32_t height) {
    // Four bytes a texel, tightly packed because the copy region leaves row length and image
    // height at 0. `width` and `height` must be the level's own size, for example 16×16 for level
    // 2 of a 64×64 image.
    const uint64_t size = uint64_t(width) * height * 4;
    HostBuffer host(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    VkCommandBuffer cmd = vk::BeginSingleTimeCommands();
    // The level goes from shader-read to transfer-source and, after the copy, back again, so the
    // image stays usable for sampling.
    LevelBarrier(cmd, image, level, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, 0,
                 VK_ACCESS_TRANSFER_READ_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
    region.imageExtent = {width, height, 1};
    vkCmdCopyImageToBuffer(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, host.buffer, 1, &region);
    LevelBarrier(cmd, image, level, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                 VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT);
    HostReadBarrier(cmd);
    vk::EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
    return host.Read(size);
}

HostBuffer& GpuTestContext::ZeroBuffer() {
    // Made lazily, so it needs the device that OpenMainWindow brings up. Later calls return the
    // same buffer, including whatever a test wrote into it with Fill.
    if (!zeroBuffer) {
        zeroBuffer = std::make_unique<HostBuffer>(kZeroBufferSize, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT |
                                                                       VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                                                                       VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
        zeroBuffer->Fill(0.0f);
    }
    return *zeroBuffer;
}

const WhiteTexture& GpuTestContext::White() {
    if (white) return *white;
    white = std::make_unique<WhiteTexture>();
    EXPECT_TRUE(vk::CreateDedicatedImage(1, 1, VK_FORMAT_R8G8B8A8_UNORM,
                                         VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                         VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, white->image));
    white->view = vk::CreateImageView(white->image.image, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    // A value-initialised sampler info leaves every field zero: nearest filtering, repeat
    // addressing and no anisotropy.
    const VkSamplerCreateInfo samplerInfo{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    EXPECT_EQ(vkCreateSampler(vk::device, &samplerInfo, nullptr, &white->sampler), VK_SUCCESS);

    VkCommandBuffer cmd = vk::BeginSingleTimeCommands();
    // Starts from UNDEFINED because the fresh image has no contents to keep. It moves to
    // TRANSFER_DST for the clear, then to SHADER_READ_ONLY so tests can sample it straight away.
    LevelBarrier(cmd, white->image.image, 0, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                 VK_ACCESS_TRANSFER_WRITE_BIT);
    const VkClearColorValue colour{{1.0f, 1.0f, 1.0f, 1.0f}};
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(cmd, white->image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1, &range);
    LevelBarrier(cmd, white->image.image, 0, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                 VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT);
    vk::EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
    return *white;
}

}  // namespace orv::test
