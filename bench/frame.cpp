// Frame overhead, in one engine run: the engine's empty frame (main loop, window tick, the frame
// stages, one camera clearing the window and presenting) against a bare GLFW + Vulkan loop that
// only clears and presents, on windows of the same size and the same present mode, the bare
// loop's frames in blocks between blocks of engine frames; then the recording of 1,000 and
// 10,000 draws by the frame renderer against a plain Vulkan loop recording the same commands.
// Needs a display (bench.sh runs it under Xvfb when there is none).
#include <benchmark/benchmark.h>

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/EngineState.h"
#include "gpu/CommandRecorder.h"
#include "gpu/FrameCommands.h"
#include "gpu/LayoutTransition.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "scene/Camera.h"
#include "scene/Object3D.h"
#include "gpu/Swapchain.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/FramePacing.h"

namespace {

// Two windows side by side on the 1280 x 720 Xvfb screen: an overlapped window would present
// only its visible part, which flatters whichever loop is covered.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Engine frames run before the bare loop opens. The same number of bare frames is then run once,
// untimed, before the first timed block starts.
constexpr int kWarmupFrames = 60;
// Timed in blocks of kBlockFrames, so 1000 / 50 = 20 engine blocks alternate with 20 bare blocks.
constexpr int kMeasuredFrames = 1000;  // per side
// Both loops present without waiting for a vertical blank, so the frame work is what is timed.
constexpr VkPresentModeKHR kPresentMode = VK_PRESENT_MODE_IMMEDIATE_KHR;

using Clock = std::chrono::steady_clock;
using orv::sptr;

// ---- The peer: bare GLFW + Vulkan ------------------------------------------------------------

struct BareLoop {
    GLFWwindow* window = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDevice gpu = VK_NULL_HANDLE;
    // Index of the queue family used for both the device queue and the command pool. Open never
    // changes it from 0.
    uint32_t family = 0;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    // The swapchain images, the render pass attachment and the image views all use this one
    // format.
    VkFormat format = VK_FORMAT_B8G8R8A8_SRGB;
    VkExtent2D extent{};
    std::vector<VkImageView> views;
    std::vector<VkFramebuffer> framebuffers;
    // One pair of semaphores per swapchain image, created alongside each image's view and
    // framebuffer. All four vectors therefore share the image count and are indexed the same way.
    std::vector<VkSemaphore> acquired, rendered;
    VkRenderPass pass = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    // A single fence guards the single command buffer. It is created signalled so the first
    // Frame's wait returns at once.
    VkFence fence = VK_NULL_HANDLE;
    // Index into acquired for the next vkAcquireNextImageKHR. It starts at 0 and then follows the
    // last acquired image index.
    uint32_t nextAcquire = 0;

    /// Opens its window and device; the engine has initialised GLFW already.
    bool Open() {
        // Hints persist in GLFW, so this also applies to any window created after this one.
        // Without it, the window would get an OpenGL context and no Vulkan surface could be made
        // on it.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfwCreateWindow(kWidth, kHeight, "bare loop", nullptr, nullptr);
        if (!window) return false;
        glfwSetWindowPos(window, kWidth, 0);  // beside the engine's window at the origin
        uint32_t extensionCount = 0;
        // These are the instance extensions GLFW needs for glfwCreateWindowSurface. They are
        // passed to the instance unchanged.
        const char** extensions = glfwGetRequiredInstanceExtensions(&extensionCount);
        VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
        app.apiVersion = VK_API_VERSION_1_1;
        VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
        instanceInfo.pApplicationInfo = &app;
        instanceInfo.enabledExtensionCount = extensionCount;
        instanceInfo.ppEnabledExtensionNames = extensions;
        if (vkCreateInstance(&instanceInfo, nullptr, &instance) != VK_SUCCESS) return false;
        if (glfwCreateWindowSurface(instance, window, nullptr, &surface) != VK_SUCCESS) return false;
        // A count of 1 makes the enumeration fill at most one handle, so the first device reported
        // is the one used.
        uint32_t gpuCount = 1;
        vkEnumeratePhysicalDevices(instance, &gpuCount, &gpu);
        const float priority = 1.0f;
        VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        queueInfo.queueFamilyIndex = family;
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;
        const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
        VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
        deviceInfo.queueCreateInfoCount = 1;
        deviceInfo.pQueueCreateInfos = &queueInfo;
        deviceInfo.enabledExtensionCount = 1;
        deviceInfo.ppEnabledExtensionNames = &swapchainExtension;
        if (vkCreateDevice(gpu, &deviceInfo, nullptr, &device) != VK_SUCCESS) return false;
        vkGetDeviceQueue(device, family, 0, &queue);
        // The swapchain pieces are built before the command pool and fence. If the swapchain step
        // fails, the frame objects are never created, and the destructor still runs on whatever
        // exists.
        return CreateSwapchain() && CreateFrameObjects();
    }

    // Besides the swapchain, this builds the render pass and, for each swapchain image, a view, a
    // framebuffer and two semaphores.
    bool CreateSwapchain() {
        VkSurfaceCapabilitiesKHR caps;
        vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gpu, surface, &caps);
        // The swapchain takes the surface's current size, so the window's 640 x 360 becomes the
        // extent of its framebuffers and render area.
        extent = caps.currentExtent;
        VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
        info.surface = surface;
        info.minImageCount = std::max(caps.minImageCount, 2u);  // as many images as the engine asks for
        info.imageFormat = format;
        info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
        info.imageExtent = extent;
        info.imageArrayLayers = 1;
        info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        // Using the surface's current transform and opaque alpha asks the presentation engine for
        // no extra composition work.
        info.preTransform = caps.currentTransform;
        info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
        info.presentMode = kPresentMode;
        info.clipped = VK_TRUE;
        if (vkCreateSwapchainKHR(device, &info, nullptr, &swapchain) != VK_SUCCESS) return false;
        uint32_t count = 0;
        vkGetSwapchainImagesKHR(device, swapchain, &count, nullptr);
        std::vector<VkImage> images(count);
        vkGetSwapchainImagesKHR(device, swapchain, &count, images.data());

        // initialLayout stays zero, which is VK_IMAGE_LAYOUT_UNDEFINED. Old contents are
        // discarded, which suits a clear on load. The pass ends in the present layout, so no
        // separate barrier is needed before vkQueuePresentKHR.
        VkAttachmentDescription colour{};
        colour.format = format;
        colour.samples = VK_SAMPLE_COUNT_1_BIT;
        colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        colour.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
        VkSubpassDescription subpass{};
        subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
        subpass.colorAttachmentCount = 1;
        subpass.pColorAttachments = &reference;
        // An external dependency at the colour output stage, the same stage Frame waits on for the
        // acquire semaphore. It makes the pass's layout transition and clear wait until the image
        // has actually been acquired.
        VkSubpassDependency dependency{VK_SUBPASS_EXTERNAL, 0, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                                       VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0,
                                       VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, 0};
        VkRenderPassCreateInfo passInfo{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
        passInfo.attachmentCount = 1;
        passInfo.pAttachments = &colour;
        passInfo.subpassCount = 1;
        passInfo.pSubpasses = &subpass;
        passInfo.dependencyCount = 1;
        passInfo.pDependencies = &dependency;
        if (vkCreateRenderPass(device, &passInfo, nullptr, &pass) != VK_SUCCESS) return false;

        // Each image's view and framebuffer are pushed in the swapchain's image order. This lets
        // Frame index framebuffers and rendered directly by the acquired image index.
        for (VkImage image : images) {
            VkImageViewCreateInfo viewInfo{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
            viewInfo.image = image;
            viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
            viewInfo.format = format;
            viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            VkImageView view;
            vkCreateImageView(device, &viewInfo, nullptr, &view);
            views.push_back(view);
            VkFramebufferCreateInfo fbInfo{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
            fbInfo.renderPass = pass;
            fbInfo.attachmentCount = 1;
            fbInfo.pAttachments = &view;
            fbInfo.width = extent.width;
            fbInfo.height = extent.height;
            fbInfo.layers = 1;
            VkFramebuffer framebuffer;
            vkCreateFramebuffer(device, &fbInfo, nullptr, &framebuffer);
            framebuffers.push_back(framebuffer);
            const VkSemaphoreCreateInfo semaphoreInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
            VkSemaphore a, r;
            vkCreateSemaphore(device, &semaphoreInfo, nullptr, &a);
            vkCreateSemaphore(device, &semaphoreInfo, nullptr, &r);
            acquired.push_back(a);
            rendered.push_back(r);
        }
        return true;
    }

    // The pool allows resetting single buffers because Frame re-records the one command buffer
    // every frame with vkResetCommandBuffer.
    bool CreateFrameObjects() {
        VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        poolInfo.queueFamilyIndex = family;
        vkCreateCommandPool(device, &poolInfo, nullptr, &pool);
        VkCommandBufferAllocateInfo allocation{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        allocation.commandPool = pool;
        allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocation.commandBufferCount = 1;
        vkAllocateCommandBuffers(device, &allocation, &commands);
        VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        return vkCreateFence(device, &fenceInfo, nullptr, &fence) == VK_SUCCESS;
    }

    // With one command buffer and one fence, each frame's CPU work waits for the previous frame's
    // GPU work. Only the clear pass is recorded, with no draws.
    void Frame() {
        glfwPollEvents();
        vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
        // The acquire semaphore must be chosen before the image index is known, so the index comes
        // from the previous frame's image.
        const uint32_t semaphore = nextAcquire;
        uint32_t image = 0;
        // Only negative results, such as out-of-date errors, skip the frame. Positive ones like
        // VK_SUBOPTIMAL_KHR still render and present.
        if (vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, acquired[semaphore], VK_NULL_HANDLE, &image) < 0)
            return;
        // Example: the first frame acquires with acquired[0] and gets image 2, so the next frame
        // acquires with acquired[2].
        nextAcquire = image;  // this image's semaphore is free once its frame was waited for
        vkResetCommandBuffer(commands, 0);
        const VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        vkBeginCommandBuffer(commands, &begin);
        VkClearValue clear{};
        clear.color = {{0.0f, 0.0f, 0.0f, 1.0f}};
        VkRenderPassBeginInfo passBegin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
        passBegin.renderPass = pass;
        passBegin.framebuffer = framebuffers[image];
        passBegin.renderArea = {{0, 0}, extent};
        passBegin.clearValueCount = 1;
        passBegin.pClearValues = &clear;
        vkCmdBeginRenderPass(commands, &passBegin, VK_SUBPASS_CONTENTS_INLINE);
        vkCmdEndRenderPass(commands);
        vkEndCommandBuffer(commands);
        const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &acquired[semaphore];
        submit.pWaitDstStageMask = &waitStage;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands;
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &rendered[image];
        // The fence is reset only here, just before the submit that signals it again. An early
        // return after a failed acquire therefore leaves it signalled, and the next Frame's wait
        // does not block forever.
        vkResetFences(device, 1, &fence);
        vkQueueSubmit(queue, 1, &submit, fence);
        VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &rendered[image];
        present.swapchainCount = 1;
        present.pSwapchains = &swapchain;
        present.pImageIndices = &image;
        // Presentation waits for rendered[image], which the submit above signals when the clear
        // has finished.
        vkQueuePresentKHR(queue, &present);
    }

    /// Leaves the window system to the engine, which owns it.
    ~BareLoop() {
        // Members created after a failure stay VK_NULL_HANDLE, and Vulkan's destroy calls accept
        // null handles. Waiting idle first ensures no submitted frame still uses what is destroyed
        // next.
        if (device) {
            vkDeviceWaitIdle(device);
            vkDestroyFence(device, fence, nullptr);
            vkDestroyCommandPool(device, pool, nullptr);
            for (VkFramebuffer framebuffer : framebuffers) vkDestroyFramebuffer(device, framebuffer, nullptr);
            for (VkImageView view : views) vkDestroyImageView(device, view, nullptr);
            for (VkSemaphore semaphore : acquired) vkDestroySemaphore(device, semaphore, nullptr);
            for (VkSemaphore semaphore : rendered) vkDestroySemaphore(device, semaphore, nullptr);
            vkDestroyRenderPass(device, pass, nullptr);
            vkDestroySwapchainKHR(device, swapchain, nullptr);
            vkDestroyDevice(device, nullptr);
        }
        // The surface must go before the instance it was created from. GLFW itself is not
        // terminated here.
        if (surface) vkDestroySurfaceKHR(instance, surface, nullptr);
        if (instance) vkDestroyInstance(instance, nullptr);
        if (window) glfwDestroyWindow(window);
    }
};

// ---- Draw recording: the frame renderer against a plain Vulkan loop -------------------------
// N cubes (one material, each its own transform) drawn by one window camera. Ours: the camera's
// recording (caches, dynamic state, descriptor sets per draw). The peer: the command stream ours
// produced, captured once and replayed by a loop of plain vkCmd calls. Both record into the
// same kind of command buffer, which is never submitted; CPU time per recording.

// One command of the captured stream.
struct Command {
    // One kind per CommandRecorder override below. Replay turns each kind back into the matching
    // vkCmd call.
    enum Kind : uint8_t {
        BeginPass, NextSubpass, EndPass, Viewport, Scissor, Pipeline, Push, Cull, Front, DepthWrite, Compare,
        StencilTest, StencilOp, WriteMask, CompareMask, Reference, Sets, Vertices, Indices, Draw, Copy, Barrier
    } kind;
    // General-purpose scalars whose meaning depends on kind. StencilOp uses a=fail, b=pass,
    // c=depth fail, d=compare. Barrier uses source stage/access then destination stage/access.
    // Draw uses a=index count, b=instances. Sets uses a=first set.
    uint32_t a = 0, b = 0, c = 0, d = 0;
    // Handles stored as 64-bit integers. Copy reuses them as handle = source buffer and layout =
    // target buffer.
    uint64_t handle = 0, layout = 0;
    std::vector<VkDescriptorSet> sets;
    std::vector<uint32_t> offsets;
    VkRenderPassBeginInfo pass{};
    // Copies of up to two clear values. This lets the stream keep them after the caller's array is
    // gone.
    VkClearValue clears[2]{};
    VkViewport viewport{};
    VkRect2D scissor{};
    std::vector<uint8_t> bytes;
    VkBufferCopy copy{};
};

// A recorder that only appends each call to stream. Running the renderer into it once yields the
// exact command sequence that Replay repeats.
class CaptureRecorder final : public vk::CommandRecorder {
public:
    std::vector<Command> stream;

    void BeginRenderPass(const VkRenderPassBeginInfo& info) override {
        Command& c = Add(Command::BeginPass);
        // The copied struct still points at the caller's clear values. Replay re-points
        // pClearValues at clears before use.
        c.pass = info;
        // Only the first two clear values are kept. A pass with more would replay with just those
        // two.
        for (uint32_t i = 0; i < info.clearValueCount && i < 2; ++i) c.clears[i] = info.pClearValues[i];
    }
    void NextSubpass() override { Add(Command::NextSubpass); }
    void EndRenderPass() override { Add(Command::EndPass); }
    void SetViewport(const VkViewport& v) override { Add(Command::Viewport).viewport = v; }
    void SetScissor(const VkRect2D& s) override { Add(Command::Scissor).scissor = s; }
    void BindPipeline(VkPipeline p) override { Add(Command::Pipeline).handle = uint64_t(p); }
    void PushConstants(VkPipelineLayout layout, uint32_t bytes, const void* data) override {
        Command& c = Add(Command::Push);
        c.layout = uint64_t(layout);
        // The push constant data is copied byte for byte, so Replay needs no pointer into the
        // renderer's memory.
        c.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    }
    void SetCullMode(uint32_t v) override { Add(Command::Cull).a = v; }
    void SetFrontFace(uint32_t v) override { Add(Command::Front).a = v; }
    void SetDepthWriteEnable(bool v) override { Add(Command::DepthWrite).a = v; }
    void SetDepthCompareOp(uint32_t v) override { Add(Command::Compare).a = v; }
    void SetStencilTestEnable(bool v) override { Add(Command::StencilTest).a = v; }
    void SetStencilOp(uint32_t f, uint32_t p, uint32_t df, uint32_t op) override {
        Command& c = Add(Command::StencilOp);
        c.a = f, c.b = p, c.c = df, c.d = op;
    }
    void SetStencilWriteMask(uint32_t v) override { Add(Command::WriteMask).a = v; }
    void SetStencilCompareMask(uint32_t v) override { Add(Command::CompareMask).a = v; }
    void SetStencilReference(uint32_t v) override { Add(Command::Reference).a = v; }
    void BindDescriptorSets(VkPipelineLayout layout, uint32_t first, uint32_t count, const VkDescriptorSet* sets,
                            uint32_t dynamicCount, const uint32_t* offsets) override {
        Command& c = Add(Command::Sets);
        c.layout = uint64_t(layout);
        c.a = first;
        c.sets.assign(sets, sets + count);
        // Offsets are copied only when there are dynamic ones. Otherwise the vector stays empty
        // and Replay passes a count of 0.
        if (dynamicCount) c.offsets.assign(offsets, offsets + dynamicCount);
    }
    void BindVertexBuffer(VkBuffer b) override { Add(Command::Vertices).handle = uint64_t(b); }
    void BindIndexBuffer(VkBuffer b) override { Add(Command::Indices).handle = uint64_t(b); }
    void DrawIndexed(uint32_t count, uint32_t instances) override {
        Command& c = Add(Command::Draw);
        c.a = count, c.b = instances;
    }
    void CopyBuffer(VkBuffer s, VkBuffer t, const VkBufferCopy& r) override {
        Command& c = Add(Command::Copy);
        c.handle = uint64_t(s), c.layout = uint64_t(t), c.copy = r;
    }
    void MemoryBarrier(VkPipelineStageFlags ss, VkAccessFlags sa, VkPipelineStageFlags ds, VkAccessFlags da) override {
        Command& c = Add(Command::Barrier);
        c.a = ss, c.b = sa, c.c = ds, c.d = da;
    }

private:
    // The returned reference is valid only until the next push_back. Each override finishes
    // filling its command before adding another.
    Command& Add(Command::Kind kind) {
        stream.push_back(Command{kind});
        return stream.back();
    }
};

// The peer: the captured stream as plain Vulkan calls.
void Replay(VkCommandBuffer cmd, const std::vector<Command>& stream) {
    // Each command is replayed with fixed values where the recorder interface carries none: push
    // constants at offset 0 for vertex and fragment stages, vertex binding 0 at offset 0, 32-bit
    // indices, both stencil faces, and first index, vertex offset and first instance 0.
    for (const Command& c : stream) {
        switch (c.kind) {
            case Command::BeginPass: {
                VkRenderPassBeginInfo info = c.pass;
                // Points the begin info at this command's stored clears instead of the pointer
                // captured from the caller.
                info.pClearValues = c.clears;
                vkCmdBeginRenderPass(cmd, &info, VK_SUBPASS_CONTENTS_INLINE);
                break;
            }
            case Command::NextSubpass: vkCmdNextSubpass(cmd, VK_SUBPASS_CONTENTS_INLINE); break;
            case Command::EndPass: vkCmdEndRenderPass(cmd); break;
            case Command::Viewport: vkCmdSetViewport(cmd, 0, 1, &c.viewport); break;
            case Command::Scissor: vkCmdSetScissor(cmd, 0, 1, &c.scissor); break;
            case Command::Pipeline:
                vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, reinterpret_cast<VkPipeline>(c.handle));
                break;
            case Command::Push:
                vkCmdPushConstants(cmd, reinterpret_cast<VkPipelineLayout>(c.layout),
                                   VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                                   uint32_t(c.bytes.size()), c.bytes.data());
                break;
            // These dynamic-state calls go through the function pointers in vk rather than direct
            // vkCmd entry points.
            case Command::Cull: vk::pfnCmdSetCullMode(cmd, c.a); break;
            case Command::Front: vk::pfnCmdSetFrontFace(cmd, VkFrontFace(c.a)); break;
            case Command::DepthWrite: vk::pfnCmdSetDepthWriteEnable(cmd, c.a); break;
            case Command::Compare: vk::pfnCmdSetDepthCompareOp(cmd, VkCompareOp(c.a)); break;
            case Command::StencilTest: vk::pfnCmdSetStencilTestEnable(cmd, c.a); break;
            case Command::StencilOp:
                vk::pfnCmdSetStencilOp(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, VkStencilOp(c.a), VkStencilOp(c.b),
                                       VkStencilOp(c.c), VkCompareOp(c.d));
                break;
            case Command::WriteMask: vk::pfnCmdSetStencilWriteMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, c.a); break;
            case Command::CompareMask: vk::pfnCmdSetStencilCompareMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, c.a); break;
            case Command::Reference: vk::pfnCmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, c.a); break;
            case Command::Sets:
                vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, reinterpret_cast<VkPipelineLayout>(c.layout),
                                        c.a, uint32_t(c.sets.size()), c.sets.data(), uint32_t(c.offsets.size()),
                                        c.offsets.data());
                break;
            case Command::Vertices: {
                const VkBuffer buffer = reinterpret_cast<VkBuffer>(c.handle);
                const VkDeviceSize offset = 0;
                vkCmdBindVertexBuffers(cmd, 0, 1, &buffer, &offset);
                break;
            }
            case Command::Indices:
                vkCmdBindIndexBuffer(cmd, reinterpret_cast<VkBuffer>(c.handle), 0, VK_INDEX_TYPE_UINT32);
                break;
            case Command::Draw: vkCmdDrawIndexed(cmd, c.a, c.b, 0, 0, 0); break;
            case Command::Copy:
                vkCmdCopyBuffer(cmd, reinterpret_cast<VkBuffer>(c.handle), reinterpret_cast<VkBuffer>(c.layout), 1, &c.copy);
                break;
            case Command::Barrier: vk::RecordMemoryBarrier(cmd, c.a, c.b, c.c, c.d); break;
        }
    }
}

// ---- One engine run, interleaved ----------------------------------------------------------------
// The engine runs its main loop; from its frame callback the bare loop's window draws blocks of
// frames in between blocks of engine frames, so both see the same load on a shared machine.

constexpr int kBlockFrames = 50;
// 20 blocks of 5 give 100 timed recordings per side for each draw count.
constexpr int kRecordingBlocks = 20;
constexpr int kRecordingsPerBlock = 5;
// Each entry is one recording phase. BM_RecordDrawsVsPlainVulkan's arguments must match these
// values to find their results.
constexpr int kDrawCounts[] = {1000, 10000};

// One recording comparison.
struct RecordingResult {
    double oursSeconds = 0.0, peerSeconds = 0.0;  // kRecordingBlocks x kRecordingsPerBlock each
    // Length of the captured stream, reported as the commands counter.
    size_t commands = 0;
};

// Global state shared by the frame callback and the benchmarks, since the callback takes no
// arguments and the engine runs only once.
struct Measure {
    BareLoop* bare = nullptr;
    int frames = 0;                  // engine frames seen
    Clock::time_point blockStart;    // start of the current block of engine frames
    double engineSeconds = 0.0, bareSeconds = 0.0;
    int engineFrames = 0, bareFrames = 0;
    bool failed = false;
    bool ran = false;
    sptr<orv::Camera*> camera;       // the one camera of every frame
    size_t recordingPhase = 0;       // index into kDrawCounts
    // Callbacks seen in the current recording phase. 0 means the phase has not built its cubes
    // yet.
    int phaseFrames = 0;
    std::vector<sptr<orv::Object3D*>> cubes;
    RecordingResult recordings[std::size(kDrawCounts)];
} measure;

// The camera's target, as the renderer records it for a window.
VkRender::CameraTarget WindowTarget() {
    // Targets the main window's first framebuffer and its swapchain extent, the same for every
    // recording.
    orv::Window& window = *Graphics::mainWindow;
    VkRender::CameraTarget target;
    target.framebuffer = window.framebuffers[0];
    target.extent = window.swapchainExtent;
    // Set to true as the renderer does for window targets, so the captured stream matches a real
    // window recording.
    target.flip = true;
    return target;
}

// `count` cubes sharing one material, in a grid in front of the camera, all in its view.
void MakeCubes(int count) {
    measure.cubes.clear();
    // One material is shared by every cube, so all draws use the same pipeline and differ only in
    // per-object data.
    sptr<orv::Material*> material(new orv::Material(Graphics::GetPipeline("unlit color")));
    // Grid side length. For example, 1000 cubes give ceil(31.62) = 32 per row, spanning x from -16
    // * 0.5 = -8 to 15 * 0.5 = 7.5. 10000 cubes give a side of 100 and -25 to 24.5.
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        sptr<orv::Object3D*> cube = orv::Object3D::Create(float(i % side - side / 2) * 0.5f,
                                                          float(i / side - side / 2) * 0.5f, 0.0f, "cube");
        sptr<orv::Renderer3D*> renderer = cube->AddComponent<orv::Renderer3D>();
        renderer->SetMesh(orv::Mesh::GetCube());
        renderer->SetMaterial(material);
        // The cubes are held in measure.cubes until the next phase's MakeCubes or the final
        // RecordingFrame clears the list.
        measure.cubes.push_back(cube);
    }
}

// Records the camera (its draw lists from this frame's preparation) in blocks, ours and the
// peer's in turn, into a command buffer of the frame pool that is never submitted.
void CompareRecording(RecordingResult& result) {
    // Taken from the engine's frame command pool. It is never submitted and is freed at the end.
    VkCommandBufferAllocateInfo allocation{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocation.commandPool = vk::frameCommandPool;
    allocation.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocation.commandBufferCount = 1;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    vkAllocateCommandBuffers(vk::device, &allocation, &cmd);
    const VkRender::CameraTarget target = WindowTarget();
    CaptureRecorder capture;
    VkRender::BeginRecording();
    // The single capture run also fixes what the peer replays. The peer therefore records exactly
    // the commands ours produced for this frame's draw lists.
    VkRender::RecordCamera(capture, *measure.camera, target, true, 0);
    result.commands = capture.stream.size();
    vk::VulkanRecorder ours;
    ours.commandBuffer = cmd;
    // Both sides pay the same reset, begin and end. The timed difference is only the renderer's
    // recording against the plain replay.
    const auto record = [&](bool engine) {
        vkResetCommandBuffer(cmd, 0);
        const VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        vkBeginCommandBuffer(cmd, &begin);
        if (engine) {
            // Called before every engine recording, as before the capture, so each recording
            // starts from the same renderer state.
            VkRender::BeginRecording();
            VkRender::RecordCamera(ours, *measure.camera, target, true, 0);
        } else {
            Replay(cmd, capture.stream);
        }
        vkEndCommandBuffer(cmd);
    };
    // Ours and the peer alternate block by block, so machine load that changes during the run
    // affects both sides alike.
    for (int block = 0; block < kRecordingBlocks; ++block) {
        for (const bool engine : {true, false}) {
            const auto start = Clock::now();
            // The clock is read around a whole block of 5 recordings, not each one, and the totals
            // add up over 20 blocks.
            for (int i = 0; i < kRecordingsPerBlock; ++i) record(engine);
            (engine ? result.oursSeconds : result.peerSeconds) +=
                std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    vkFreeCommandBuffers(vk::device, vk::frameCommandPool, 1, &cmd);
}

// After the frame comparison: per draw count, cubes made, two frames for their lists and
// transforms, then the recording comparison.
void RecordingFrame() {
    Measure& m = measure;
    // Once every draw count has been measured, the cubes are released and the engine is told to
    // quit. GuardedStart then returns into RunEngineOnce.
    if (m.recordingPhase >= std::size(kDrawCounts)) {
        m.cubes.clear();
        Orv::Quit();
        return;
    }
    // Post-increment trace: call 1 sees 0, builds the cubes and returns. Call 2 makes phaseFrames
    // 2 and returns below. Call 3 makes it 3 and compares. Two full frames thus run between making
    // the cubes and recording them.
    if (m.phaseFrames++ == 0) {
        m.camera->clearMode = 2;
        // The camera sits 60 units along z, and the cube grid is placed around the origin.
        m.camera->SetPosition(orv::Vector3(0, 0, 60));
        MakeCubes(kDrawCounts[m.recordingPhase]);
        return;
    }
    if (m.phaseFrames < 3) return;
    CompareRecording(m.recordings[m.recordingPhase]);
    // The next phase starts over at its building call.
    ++m.recordingPhase;
    m.phaseFrames = 0;
}

// The engine's per-frame callback. It measures frames until kMeasuredFrames engine frames are
// counted, then hands every later frame to RecordingFrame.
void EngineFrame() {
    Measure& m = measure;
    if (m.engineFrames >= kMeasuredFrames) {
        RecordingFrame();
        return;
    }
    // The camera is created on the first callback, when the engine and its window are running.
    if (++m.frames == 1) {
        m.camera = orv::Camera::Create(kWidth, kHeight, 0);
        m.camera->SetRenderTargetWindow(0);
    }
    // At callback 60 the bare loop opens beside the engine's window. Its own 60 warm-up frames run
    // untimed, and the first engine block starts timing when they finish.
    if (m.frames == kWarmupFrames) {
        m.bare = new BareLoop();
        if (!m.bare->Open()) {
            m.failed = true;
            Orv::Quit();
            return;
        }
        for (int frame = 0; frame < kWarmupFrames; ++frame) m.bare->Frame();
        m.blockStart = Clock::now();
        return;
    }
    // Block ends fall on callbacks 110, 160, ... since (110 - 60) % 50 == 0. Every other callback
    // returns and lets the engine run its frame.
    if (m.frames < kWarmupFrames || (m.frames - kWarmupFrames) % kBlockFrames != 0) return;
    // The engine block runs from the previous blockStart, taken after the last bare block, up to
    // this callback. It covers the 50 engine frames in between.
    const auto engineEnd = Clock::now();
    m.engineSeconds += std::chrono::duration<double>(engineEnd - m.blockStart).count();
    m.engineFrames += kBlockFrames;
    // The bare block runs inside this engine callback, between engineEnd and the new blockStart,
    // so the two sides' times never overlap.
    for (int frame = 0; frame < kBlockFrames; ++frame) m.bare->Frame();
    m.blockStart = Clock::now();
    m.bareSeconds += std::chrono::duration<double>(m.blockStart - engineEnd).count();
    m.bareFrames += kBlockFrames;
    // After 20 blocks both sides have 1000 frames. The next callback goes straight to
    // RecordingFrame.
    if (m.engineFrames >= kMeasuredFrames) {
        delete m.bare;  // its window goes while the engine's window system still runs
        m.bare = nullptr;
    }
}

// The engine runs once for every benchmark of this program.
bool RunEngineOnce() {
    // Both benchmarks call this. The second call returns the first run's outcome without starting
    // the engine again.
    if (measure.ran) return !measure.failed;
    measure.ran = true;
    // Settings in a folder of the benchmark's own; the engine's frame-rate cap is lifted.
    char folder[] = "/tmp/orv-bench-frame-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in folder. On failure, this marks the run failed and
    // returns false.
    if (!mkdtemp(folder)) return !(measure.failed = true);
    // Written before the engine starts, so its window opens at the same 640 x 360 as the bare
    // loop's.
    std::ofstream(std::string(folder) + "/config.ini")
        << "windowRes_X = " << kWidth << "\nwindowRes_Y = " << kHeight << "\n";
    Orv::dataFolder = std::string(folder) + "/";
    Graphics::presentMode = kPresentMode;
    Orv::frameInterval = 0.0;
    Orv::SetCallback_FrameUpdate(EngineFrame);
    // An empty callback so the engine calls nothing of its own before the first frame.
    Orv::SetCallback_BeforeFirstFrame([] {});
    OrvEngineStartInfo info;
    info.appName = "bench frame";
    info.splashStyle = 0;  // no splash: the run starts with the application
    // Returns only after Orv::Quit, so both comparisons happen inside this call, driven from
    // EngineFrame.
    EngineMain::GuardedStart(info);
    std::filesystem::remove_all(folder);
    // A run that quits before the first timed block has no frames, and the frame benchmark skips
    // rather than divide by zero.
    return !measure.failed && measure.engineFrames > 0;
}

void BM_EngineVsBareFrame(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunEngineOnce()) {
            state.SkipWithError("the engine or the bare Vulkan loop could not start");
            return;
        }
        // Manual time is the engine's mean frame time. The bare side appears only in the counters
        // below.
        state.SetIterationTime(measure.engineSeconds / measure.engineFrames);
    }
    const double engineFrame = measure.engineSeconds / measure.engineFrames;
    const double bareFrame = measure.bareSeconds / measure.bareFrames;
    state.counters["engine_fps"] = 1.0 / engineFrame;
    state.counters["bare_fps"] = 1.0 / bareFrame;
    // Above 1 the engine frame is slower. For example, 2 ms against 1 ms gives 2.0, with
    // engine_fps 500 and bare_fps 1000.
    state.counters["frame_time_ratio"] = engineFrame / bareFrame;
}

void BM_RecordDrawsVsPlainVulkan(benchmark::State& state) {
    // Finds the phase for the argument: 1000 gives 0 and 10000 gives 1. Any other value leaves
    // phase at the end, and the benchmark skips.
    size_t phase = 0;
    while (phase < std::size(kDrawCounts) && kDrawCounts[phase] != state.range(0)) ++phase;
    const double recordings = double(kRecordingBlocks) * kRecordingsPerBlock;
    for (auto _ : state) {
        // A zero time for ours means that phase's comparison never ran, for example after a failed
        // start or an early quit.
        if (!RunEngineOnce() || phase == std::size(kDrawCounts) || measure.recordings[phase].oursSeconds == 0.0) {
            state.SkipWithError("nothing was recorded");
            return;
        }
        state.SetIterationTime(measure.recordings[phase].oursSeconds / recordings);
    }
    const RecordingResult& result = measure.recordings[phase];
    state.counters["ours_us"] = result.oursSeconds / recordings * 1e6;
    state.counters["peer_us"] = result.peerSeconds / recordings * 1e6;
    state.counters["commands"] = double(result.commands);
    // Computed from the totals. Both sides made the same 100 recordings, so this equals the ratio
    // of their means.
    state.counters["time_ratio"] = result.oursSeconds / result.peerSeconds;
}

}  // namespace

// Manual time: the engine's mean frame time, or its mean recording time. The counters hold both
// sides and their ratio.
BENCHMARK(BM_EngineVsBareFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Both arguments share the single engine run. Whichever benchmark runs first performs it, and the
// others read measure.
BENCHMARK(BM_RecordDrawsVsPlainVulkan)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
