/*
 * Copies a window's last presented swapchain image into CPU memory. ReadPresentedImage first
 * checks that the window has a current image and that swapchain images allow transfer reads, then
 * waits for the device to go idle. It records RecordWindowImageCopy into a one-off command buffer
 * that copies the image into a temporary host-visible buffer, then maps that buffer and copies the
 * bytes out. The image moves from presentable to transfer source and back inside the recorded
 * commands. Blue-first formats have two channels swapped per pixel, so callers always get R, G, B,
 * A.
 */
#include "gpu/WindowReadback.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/Log.h"
#include "gpu/Image.h"
#include "gpu/SingleTimeCommands.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/memory/GpuMemory.h"

namespace vk {

namespace {

// A host-visible, coherent copy destination, destroyed with the object.
struct HostCopy {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;

    // Memory comes from AllocateBufferMemory, sized by the device's requirements and fatal on
    // failure; coherent memory needs no invalidate before the host reads it.
    explicit HostCopy(VkDeviceSize size) {
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = size;
        info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        vkCreateBuffer(device, &info, nullptr, &buffer);
        AllocateBufferMemory(buffer, memory, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        vkBindBufferMemory(device, buffer, memory, 0);
    }
    // Freed through FreeMemory, so the memory statistics drop the allocation too.
    ~HostCopy() {
        vkDestroyBuffer(device, buffer, nullptr);
        FreeMemory(device, memory, nullptr);
    }
    HostCopy(const HostCopy&) = delete;
    HostCopy& operator=(const HostCopy&) = delete;
};

// Only the two 8-bit blue-first formats count; any other format's bytes are returned as the image
// holds them.
bool IsBgr(VkFormat format) {
    return format == VK_FORMAT_B8G8R8A8_SRGB || format == VK_FORMAT_B8G8R8A8_UNORM;
}

}  // namespace

void RecordWindowImageCopy(VkCommandBuffer cmd, const orv::Window& window, VkBuffer target) {
    // No bounds check here; ReadPresentedImage checks imageIndex against ImageCount before
    // calling.
    const VkImage image = window.swapchainImages[window.imageIndex];
    const VkExtent2D extent = window.swapchainExtent;
    // Waits for the frame's colour writes and moves the image into the transfer-source layout that
    // vkCmdCopyImageToBuffer requires.
    RecordImageBarrier(cmd, image, VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                       VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkBufferImageCopy region{};
    // bufferRowLength and bufferImageHeight stay 0, so rows are tightly packed: a 640x480 image
    // takes 2560 bytes per row.
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {extent.width, extent.height, 1};
    vkCmdCopyImageToBuffer(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target, 1, &region);
    // Returns the image to present layout; the destination access is 0 because presentation, not a
    // pipeline stage, reads it next.
    RecordImageBarrier(cmd, image, VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                       VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_ACCESS_TRANSFER_READ_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT,
                       VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
    // Makes the transfer writes visible to host reads of the mapped memory.
    VkMemoryBarrier toHost{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &toHost, 0, nullptr, 0,
                         nullptr);
}

bool ReadPresentedImage(const orv::Window& window, std::vector<uint8_t>& rgba) {
    // No device, no swapchain or an index past the images means there is no presented frame to
    // copy.
    if (device == VK_NULL_HANDLE || window.swapchain == VK_NULL_HANDLE || window.imageIndex >= window.ImageCount()) {
        LogError("Window " + std::to_string(window.id) + " has no presented image to read back");
        return false;
    }
    if (!(swapchainImageUsage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT)) {
        LogError("Window " + std::to_string(window.id) + "'s swapchain images cannot be read back");
        return false;
    }
    const VkExtent2D extent = window.swapchainExtent;
    // Widened to 64 bits before multiplying: 1920x1080 gives 8294400 bytes.
    const VkDeviceSize size = VkDeviceSize(extent.width) * extent.height * 4;
    // Lets any in-flight frame finish, so the presented image is final and no submission is using
    // it.
    vkDeviceWaitIdle(device);
    HostCopy copy(size);
    VkCommandBuffer cmd = BeginSingleTimeCommands();
    RecordWindowImageCopy(cmd, window, copy.buffer);
    EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
    rgba.resize(size);
    void* mapped = nullptr;
    vkMapMemory(device, copy.memory, 0, size, 0, &mapped);
    std::memcpy(rgba.data(), mapped, size);
    vkUnmapMemory(device, copy.memory);
    // Swaps bytes 0 and 2 of each pixel, turning B, G, R, A into R, G, B, A.
    if (IsBgr(window.swapchainFormat))
        for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return true;
}

}  // namespace vk
