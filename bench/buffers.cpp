// Per-frame buffer writes: 5,000 writes of 64 bytes through Graphics::BufferData and the frame
// begin's transfers (queue, stage, copy on the GPU), against the limit of a plain memcpy into a
// persistently mapped host-visible buffer. Runs on a headless device (lavapipe under bench.sh).
#include <benchmark/benchmark.h>
#include <vulkan/vulkan.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/EngineState.h"
#include "gpu/FrameCommands.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/Buffer.h"
#include "gpu/memory/FrameTransfers.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/memory/Uploads.h"

namespace {

// Each benchmark writes kWrites x kWriteSize = 5,000 x 64 = 320,000 bytes per iteration.
constexpr int kWrites = 5000;
constexpr uint32_t kWriteSize = 64;

/// The device globals the memory system needs, without a window.
class HeadlessDevice {
public:
    // Builds the instance, device, queue, staging fence and semaphore, command pools, frame
    // command buffers and memory system in that order, each step reading the vk globals set by the
    // ones before it.
    HeadlessDevice() {
        Orv::RegisterMainThread();
        // Marks the engine live for the device's lifetime; the destructor sets it back to
        // terminated.
        orv::EngineStatus::SetTerminated(false);
        VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
        app.apiVersion = VK_API_VERSION_1_1;
        VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
        instanceInfo.pApplicationInfo = &app;
        vkCreateInstance(&instanceInfo, nullptr, &vk::instance);
        // A count of 1 asks for at most one physical device, so the first one enumerated is used.
        uint32_t count = 1;
        vkEnumeratePhysicalDevices(vk::instance, &count, &vk::physicalDevice);
        vkGetPhysicalDeviceProperties(vk::physicalDevice, &vk::deviceProperties);

        const float priority = 1.0f;
        VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        queue.queueCount = 1;
        queue.pQueuePriorities = &priority;  // family 0 has graphics on lavapipe and desktop GPUs
        VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
        deviceInfo.queueCreateInfoCount = 1;
        deviceInfo.pQueueCreateInfos = &queue;
        vkCreateDevice(vk::physicalDevice, &deviceInfo, nullptr, &vk::device);
        vkGetDeviceQueue(vk::device, 0, 0, &vk::graphicsQueue);
        // With no window, presentation shares the graphics queue.
        vk::presentQueue = vk::graphicsQueue;

        VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        // Created signaled, so a wait on the fence before the first staging submit returns at
        // once.
        fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        vkCreateFence(vk::device, &fence, nullptr, &vk::stagingFence);
        VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
        vkCreateSemaphore(vk::device, &semaphore, nullptr, &vk::stagingSemaphore);

        VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        // Lets each command buffer from these pools be reset on its own, not only with its whole
        // pool.
        pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        vkCreateCommandPool(vk::device, &pool, nullptr, &vk::frameCommandPool);
        vkCreateCommandPool(vk::device, &pool, nullptr, &vk::stagingCommandPool);
        vk::AllocateFrameCommandBuffers();
        vk::InitMemory();
    }
    ~HeadlessDevice() {
        // Waits for the GPU so no memory or command buffer still in use is freed; the device is
        // destroyed before its instance, as Vulkan requires.
        vkDeviceWaitIdle(vk::device);
        vk::ShutdownGpuMemory();
        vk::DestroyFrameCommands();
        vkDestroyDevice(vk::device, nullptr);
        vkDestroyInstance(vk::instance, nullptr);
        // Cleared so no stale handle stays in the global between benchmarks.
        vk::device = VK_NULL_HANDLE;
        orv::EngineStatus::SetTerminated(true);
    }
};

/// One frame: the engine's frame begin, its staging signal consumed as a render would.
void RunFrame() {
    vk::FlushFrameTransfers();
    vk::SubmitStagingSignalWait();
}

std::vector<uint8_t> Source() {
    std::vector<uint8_t> bytes(size_t(kWrites) * kWriteSize);
    // Byte i holds i mod 256 through the narrowing cast.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

/// Ours: one 64-byte uniform buffer per object (as the transform slots), each written once.
void BM_BufferDataSeparateBuffers(benchmark::State& state) {
    // Each benchmark sets up and tears down its own device, outside the timed loop.
    HeadlessDevice gpu;
    {
        std::vector<vk::Buffer> buffers(kWrites);
        for (auto& buffer : buffers) Graphics::CreateBuffer(kWriteSize, &buffer, Graphics::BufferType_UniformHost);
        const std::vector<uint8_t> source = Source();
        // Flushes the creation's work before timing, so the first timed frame carries only the
        // writes.
        RunFrame();
        for (auto _ : state) {
            for (int i = 0; i < kWrites; ++i)
                Graphics::BufferData(&buffers[i], 0, kWriteSize, source.data() + size_t(i) * kWriteSize);
            // Inside the timing: the queued writes are staged and copied on the GPU at this frame
            // begin, so each iteration pays the whole path, not just the queueing.
            RunFrame();
        }
        for (auto& buffer : buffers) Graphics::FreeBuffer(&buffer);
        // Processes the frees while the device still exists.
        RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

/// Ours: 5,000 slices of one buffer.
void BM_BufferDataOneBuffer(benchmark::State& state) {
    HeadlessDevice gpu;
    {
        vk::Buffer buffer;
        // One storage buffer of 5,000 x 64 = 320,000 bytes.
        Graphics::CreateBuffer(kWrites * kWriteSize, &buffer, Graphics::BufferType_Storage);
        const std::vector<uint8_t> source = Source();
        RunFrame();
        for (auto _ : state) {
            for (int i = 0; i < kWrites; ++i)
                Graphics::BufferData(&buffer, i * kWriteSize, kWriteSize, source.data() + size_t(i) * kWriteSize);
            RunFrame();
        }
        Graphics::FreeBuffer(&buffer);
        RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

/// The limit: memcpy into a persistently mapped host-visible, host-coherent buffer.
void BM_MemcpyMapped(benchmark::State& state) {
    HeadlessDevice gpu;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = kWrites * kWriteSize;
    info.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    vkCreateBuffer(vk::device, &info, nullptr, &buffer);
    // Host-visible and host-coherent, so the memcpy needs no flush and no staging: the floor the
    // two BufferData runs are compared with.
    vk::AllocateBufferMemory(buffer, memory,
                             VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    vkBindBufferMemory(vk::device, buffer, memory, 0);
    void* mapped = nullptr;
    // Mapped once for the whole run; the loop measures only the copies.
    vkMapMemory(vk::device, memory, 0, VK_WHOLE_SIZE, 0, &mapped);
    const std::vector<uint8_t> source = Source();
    auto* target = static_cast<uint8_t*>(mapped);
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i)
            std::memcpy(target + size_t(i) * kWriteSize, source.data() + size_t(i) * kWriteSize, kWriteSize);
        // Keeps the compiler from dropping the stores into mapped memory.
        benchmark::ClobberMemory();
    }
    // Released here, before the destructor of gpu, declared first, shuts down the memory system
    // and the device.
    vkUnmapMemory(vk::device, memory);
    vkDestroyBuffer(vk::device, buffer, nullptr);
    vk::FreeMemory(vk::device, memory, nullptr);
    state.SetItemsProcessed(state.iterations() * kWrites);
}

}  // namespace

// Items processed count the 5,000 writes of an iteration, so the rates of all three runs compare
// directly.
BENCHMARK(BM_BufferDataSeparateBuffers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferDataOneBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyMapped)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
