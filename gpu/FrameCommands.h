#pragma once
// The engine's two command pools and the command buffers it records frames and staging copies
// into. Created at start-up after the main window, destroyed with the device.
#include <vulkan/vulkan.h>

namespace orv {
class Window;
}

namespace vk {

extern VkCommandPool frameCommandPool;
extern VkCommandPool stagingCommandPool;
/// Everything the cameras draw in a frame; Graphics::pCommandBuffers points at this variable.
extern VkCommandBuffer frameCommandBuffer;
/// Staging copies.
extern VkCommandBuffer stagingCommandBuffer;

/// Both pools (resettable buffers) on the window's graphics family; "Failed to create command
/// pool" on failure, without trying the second pool.
bool CreateCommandPools(orv::Window* main);
/// One primary buffer from each pool; "Could not create command buffer" on failure.
bool AllocateFrameCommandBuffers();
/// Begins recording with no flags; "Could not record command buffer" on failure.
bool BeginCommandBuffer(VkCommandBuffer commandBuffer);
/// Ends recording; "Failed to record command buffer" on failure.
bool EndCommandBuffer(VkCommandBuffer commandBuffer);
/// Frees both buffers and destroys both pools (the device must be idle).
void DestroyFrameCommands();

}  // namespace vk
