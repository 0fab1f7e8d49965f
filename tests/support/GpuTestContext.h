#pragma once
// The context GPU tests speak through: the engine's gpu layer on lavapipe with validation (an
// error fails the test), the main window's swapchain as the render target, a white texture and a
// zero buffer to bind, a frame drawn once and read back, buffers and image levels read back, and
// the reset of engine state after every test, all on the engine's own gpu/ calls.
//
//     class TintGpuTest : public orv::test::GpuTestContext {};
//     TEST_F(TintGpuTest, HalfGreyEverywhere) {
//         OpenMainWindow(64, 64);
//         ZeroBuffer().Fill(0.5f);
//         const std::vector<Bgra> frame = DrawOnce({1, 0, 0, 1}, [&](VkCommandBuffer cmd) { ... });
//         ExpectFilledWith(frame, {0.5f, 0.5f, 0.5f, 1.0f});
//     }
//
// Main thread only, like the engine calls beneath it.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Color.h"
#include "gpu/DedicatedImage.h"

namespace orv {
class Window;
}
namespace vk {
class Buffer;
}

namespace orv::test {

/// One pixel of a B8G8R8A8 swapchain image.
struct Bgra {
    uint8_t b, g, r, a;
};

/// The byte an sRGB attachment stores for a linear value in [0, 1].
int SrgbByte(float linear);

/// A host-visible, host-coherent buffer: a copy destination to read back, or a buffer whose
/// contents a test writes from the CPU. Destroyed with the object.
class HostBuffer {
public:
    HostBuffer(uint64_t size, VkBufferUsageFlags usage);
    ~HostBuffer();
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;

    /// The first `size` bytes.
    std::vector<uint8_t> Read(uint64_t size) const;
    /// Every float of the buffer set to `value`.
    void Fill(float value);

    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t size = 0;  ///< bytes
};

/// A 1×1 RGBA8 image cleared to white and left in SHADER_READ_ONLY_OPTIMAL, with a view and a
/// default sampler.
struct WhiteTexture {
    vk::DedicatedImage image;
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
};

class GpuTestContext : public ::testing::Test {
public:
    /// Bytes of the zero buffer.
    static constexpr uint64_t kZeroBufferSize = 65536;

    /// Validation on (errors fail the test), a readable swapchain, the graphics defaults.
    void SetUp() override;
    /// ResetEngineState, then fails the test on any validation error it caused.
    void TearDown() override;

    /// Everything the gpu layer made in a test, undone in one place: pipelines, shader modules,
    /// descriptor pools, the context's own objects, windows, the device, the window event queue.
    /// Safe whatever the test made; fixtures of higher layers reset their own state first.
    void ResetEngineState();

    /// Opens the main window (bringing the device and the memory system up) and the frame
    /// command buffer.
    orv::Window& OpenMainWindow(int width, int height);

    /// Records into the frame's command buffer; inside or ahead of the render pass.
    using Recorder = std::function<void(VkCommandBuffer)>;
    /// Polls events, runs the window event queue (after `elapsed` seconds of frame time), then
    /// clears and presents one frame. With `pixels`, the presented image is read back. `before`
    /// records ahead of the render pass, `inPass` inside it. Returns whether it was drawn.
    bool DrawFrame(const orv::Color& clear, std::vector<Bgra>* pixels = nullptr, float elapsed = 0.0f,
                   const Recorder& before = nullptr, const Recorder& inPass = nullptr);
    /// One frame cleared to `clear` with `inPass` recorded inside the render pass, read back;
    /// empty (and a test failure) when it could not be drawn.
    std::vector<Bgra> DrawOnce(const orv::Color& clear, const Recorder& inPass = nullptr);
    /// Sets every dynamic state the engine's pipelines declare, for a draw over the whole
    /// `extent` without culling, depth or stencil.
    static void SetDrawState(VkCommandBuffer cmd, VkExtent2D extent);
    /// Draws frames of 0.05 s until the window system has delivered the size events of what
    /// was just requested and no window event is left (bounded).
    void SettleWindowEvents(int maxFrames = 20);
    /// The first, middle and last pixels of a read-back frame are `linear` as an sRGB target
    /// stores it (within 2 per channel; alpha is not checked).
    static void ExpectFilledWith(const std::vector<Bgra>& pixels, const orv::Color& linear);

    /// One frame begin's transfers; the staging signal is consumed as a frame submission would.
    void RunFrame();
    /// `size` bytes of `source` from `offset`, copied on the GPU into host memory.
    std::vector<uint8_t> ReadBack(VkBuffer source, uint64_t offset, uint64_t size);
    /// The bytes of a pooled engine buffer once the queued uploads ran, read through a mapping of
    /// its pool's memory: vertex and index buffers are no copy source, and lavapipe's memory is
    /// all host-visible. Empty when the buffer has no pool memory or it cannot be mapped.
    std::vector<uint8_t> ReadPooled(const vk::Buffer& buffer);
    /// Level `level` (RGBA8, `width` × `height`) of an image left in SHADER_READ_ONLY_OPTIMAL.
    std::vector<uint8_t> ReadImageLevel(VkImage image, uint32_t level, uint32_t width, uint32_t height);

    /// The picture the main window presented last (RGBA, rows from the top), also saved as
    /// "<name>.png" under the build tree's "test-pictures" folder for a look when a probe fails;
    /// empty, with a test failure, when it cannot be read.
    std::vector<uint8_t> ReadPresentedPicture(const std::string& name);
    /// Saves `width` × `height` RGBA pixels as "<name>.png" in that folder; nothing when the
    /// sizes do not match.
    static void SavePicture(const std::string& name, const std::vector<uint8_t>& rgba, uint32_t width,
                            uint32_t height);

    /// A zeroed host-visible buffer of kZeroBufferSize bytes, usable as uniform, storage and
    /// vertex buffer; made on first use (after OpenMainWindow).
    HostBuffer& ZeroBuffer();
    /// The white texture; made on first use (after OpenMainWindow).
    const WhiteTexture& White();

private:
    uint32_t validationErrorsBefore = 0;  ///< process-wide count when the test began
    void RecordReadback(orv::Window& window, VkCommandBuffer cmd);
    void DestroyOwnObjects();

    std::unique_ptr<HostBuffer> frameReadback;
    std::unique_ptr<HostBuffer> zeroBuffer;
    std::unique_ptr<WhiteTexture> white;
};

/// The context with a 64×64 main window open: the device and the memory system are up.
class GpuWindowContext : public GpuTestContext {
public:
    void SetUp() override {
        GpuTestContext::SetUp();
        OpenMainWindow(64, 64);
    }
};

}  // namespace orv::test
