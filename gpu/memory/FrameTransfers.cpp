/*
 * Orders the GPU-memory work of frame begin and shutdown. FlushFrameTransfers first waits until
 * neither staging nor any window's frame is running, so buffers, descriptor sets and the staging
 * command buffer may change. ShutdownGpuMemory runs the last deferred destructions and buffer
 * commands before tearing down the memory system.
 */
#include "gpu/memory/FrameTransfers.h"

#include "gpu/DeferredDestruction.h"
#include "gpu/DescriptorPool.h"
#include "gpu/FrameCommands.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowList.h"
#include "gpu/memory/Buffer.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/memory/Uploads.h"

namespace vk {

void FlushFrameTransfers() {
    vkWaitForFences(device, 1, &stagingFence, VK_TRUE, UINT64_MAX);
    for (VkFence fence : Graphics::inFlightFences)
        if (fence) vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
    // No submission reads the descriptor sets any more: the frame's writes may land.
    FlushDescriptorWrites();
    vkResetCommandBuffer(stagingCommandBuffer, 0);
    BeginCommandBuffer(stagingCommandBuffer);
    Graphics::ProcessBufferCommands();
    DestroyQueuedObjects();
    FlushStaging(true, false, 1);
    if (!textureUploads.empty()) StageTextures();
    // Only after the buffer commands ran, since queued write payloads may live in the arena.
    frameArena.Reset();
}

void ShutdownGpuMemory() {
    if (!IsMemoryInitialised()) return;
    CloseStaging();
    DestroyQueuedObjects();
    // Before ShutdownMemory, because Free and Delete commands hand blocks back to the pool
    // allocator it resets.
    Graphics::ProcessBufferCommands();
    ShutdownMemory();
}

}  // namespace vk
