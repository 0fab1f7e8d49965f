// Frame overhead: the engine's empty frame (main loop, window tick, the frame stages, the
// clear-and-present stand-in of the frame driver) against a bare GLFW + Vulkan loop that only
// clears and presents, on windows of the same size and the same present mode, in one run.
// The bare loop's frames run in blocks between blocks of engine frames.
// Needs a display (bench.sh runs it under Xvfb when there is none).
#include <benchmark/benchmark.h>

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/EngineState.h"
#include "gpu/Swapchain.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/FramePacing.h"

namespace {

// Two windows side by side on the 1280 x 720 Xvfb screen: an overlapped window would present
// only its visible part, which flatters whichever loop is covered.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kWarmupFrames = 60;
constexpr int kMeasuredFrames = 1000;  // per side
// Both loops present without waiting for a vertical blank, so the frame work is what is timed.
constexpr VkPresentModeKHR kPresentMode = VK_PRESENT_MODE_IMMEDIATE_KHR;

using Clock = std::chrono::steady_clock;

// ---- The peer: bare GLFW + Vulkan ------------------------------------------------------------

struct BareLoop {
    GLFWwindow* window = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDevice gpu = VK_NULL_HANDLE;
    uint32_t family = 0;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_B8G8R8A8_SRGB;
    VkExtent2D extent{};
    std::vector<VkImageView> views;
    std::vector<VkFramebuffer> framebuffers;
    std::vector<VkSemaphore> acquired, rendered;
    VkRenderPass pass = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    uint32_t nextAcquire = 0;

    /// Opens its window and device; the engine has initialised GLFW already.
    bool Open() {
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfwCreateWindow(kWidth, kHeight, "bare loop", nullptr, nullptr);
        if (!window) return false;
        glfwSetWindowPos(window, kWidth, 0);  // beside the engine's window at the origin
        uint32_t extensionCount = 0;
        const char** extensions = glfwGetRequiredInstanceExtensions(&extensionCount);
        VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
        app.apiVersion = VK_API_VERSION_1_1;
        VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
        instanceInfo.pApplicationInfo = &app;
        instanceInfo.enabledExtensionCount = extensionCount;
        instanceInfo.ppEnabledExtensionNames = extensions;
        if (vkCreateInstance(&instanceInfo, nullptr, &instance) != VK_SUCCESS) return false;
        if (glfwCreateWindowSurface(instance, window, nullptr, &surface) != VK_SUCCESS) return false;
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
        return CreateSwapchain() && CreateFrameObjects();
    }

    bool CreateSwapchain() {
        VkSurfaceCapabilitiesKHR caps;
        vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gpu, surface, &caps);
        extent = caps.currentExtent;
        VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
        info.surface = surface;
        info.minImageCount = std::max(caps.minImageCount, 2u);  // as many images as the engine asks for
        info.imageFormat = format;
        info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
        info.imageExtent = extent;
        info.imageArrayLayers = 1;
        info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        info.preTransform = caps.currentTransform;
        info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
        info.presentMode = kPresentMode;
        info.clipped = VK_TRUE;
        if (vkCreateSwapchainKHR(device, &info, nullptr, &swapchain) != VK_SUCCESS) return false;
        uint32_t count = 0;
        vkGetSwapchainImagesKHR(device, swapchain, &count, nullptr);
        std::vector<VkImage> images(count);
        vkGetSwapchainImagesKHR(device, swapchain, &count, images.data());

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

    void Frame() {
        glfwPollEvents();
        vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
        const uint32_t semaphore = nextAcquire;
        uint32_t image = 0;
        if (vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, acquired[semaphore], VK_NULL_HANDLE, &image) < 0)
            return;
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
        vkResetFences(device, 1, &fence);
        vkQueueSubmit(queue, 1, &submit, fence);
        VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &rendered[image];
        present.swapchainCount = 1;
        present.pSwapchains = &swapchain;
        present.pImageIndices = &image;
        vkQueuePresentKHR(queue, &present);
    }

    /// Leaves the window system to the engine, which owns it.
    ~BareLoop() {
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
        if (surface) vkDestroySurfaceKHR(instance, surface, nullptr);
        if (instance) vkDestroyInstance(instance, nullptr);
        if (window) glfwDestroyWindow(window);
    }
};

// ---- Both, interleaved ------------------------------------------------------------------------
// The engine runs its main loop; from its frame callback the bare loop's window draws blocks of
// frames in between blocks of engine frames, so both see the same load on a shared machine.

constexpr int kBlockFrames = 50;

struct Measure {
    BareLoop* bare = nullptr;
    int frames = 0;                  // engine frames seen
    Clock::time_point blockStart;    // start of the current block of engine frames
    double engineSeconds = 0.0, bareSeconds = 0.0;
    int engineFrames = 0, bareFrames = 0;
    bool failed = false;
} measure;

void EngineFrame() {
    Measure& m = measure;
    if (++m.frames == kWarmupFrames) {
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
    if (m.frames < kWarmupFrames || (m.frames - kWarmupFrames) % kBlockFrames != 0) return;
    const auto engineEnd = Clock::now();
    m.engineSeconds += std::chrono::duration<double>(engineEnd - m.blockStart).count();
    m.engineFrames += kBlockFrames;
    for (int frame = 0; frame < kBlockFrames; ++frame) m.bare->Frame();
    m.blockStart = Clock::now();
    m.bareSeconds += std::chrono::duration<double>(m.blockStart - engineEnd).count();
    m.bareFrames += kBlockFrames;
    if (m.engineFrames >= kMeasuredFrames) {
        delete m.bare;  // its window goes while the engine's window system still runs
        m.bare = nullptr;
        Orv::Quit();
    }
}

void BM_EngineVsBareFrame(benchmark::State& state) {
    for (auto _ : state) {
        // Settings in a folder of the benchmark's own; the engine's frame-rate cap is lifted.
        char folder[] = "/tmp/orv-bench-frame-XXXXXX";
        if (!mkdtemp(folder)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        std::ofstream(std::string(folder) + "/config.ini")
            << "windowRes_X = " << kWidth << "\nwindowRes_Y = " << kHeight << "\n";
        Orv::dataFolder = std::string(folder) + "/";
        Graphics::presentMode = kPresentMode;
        Orv::frameInterval = 0.0;
        Orv::SetCallback_FrameUpdate(EngineFrame);
        Orv::SetCallback_BeforeFirstFrame([] {});
        OrvEngineStartInfo info;
        info.appName = "bench frame";
        EngineMain::GuardedStart(info);
        std::filesystem::remove_all(folder);
        if (measure.failed) {
            state.SkipWithError("bare Vulkan loop could not start");
            return;
        }
        state.SetIterationTime(measure.engineSeconds / measure.engineFrames);
    }
    const double engineFrame = measure.engineSeconds / measure.engineFrames;
    const double bareFrame = measure.bareSeconds / measure.bareFrames;
    state.counters["engine_fps"] = 1.0 / engineFrame;
    state.counters["bare_fps"] = 1.0 / bareFrame;
    state.counters["frame_time_ratio"] = engineFrame / bareFrame;
}

}  // namespace

// Manual time: the engine's mean frame time. The counters hold both rates and their ratio.
BENCHMARK(BM_EngineVsBareFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
