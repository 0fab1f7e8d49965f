/*
 * GpuMemoryTest builds on EngineWindowTest by opening a 64×64 main window in SetUp, so the device,
 * frame command buffer and command pools exist before a test touches the memory system. RunFrame
 * stands in for the start of a frame: it flushes queued frame transfers, then consumes the staging
 * signal. ReadBack and ReadImageLevel copy GPU data into a temporary HostBuffer on a single-time
 * command buffer, add a barrier that makes the transfer writes visible to the host, and map the
 * buffer to return the bytes. Each HostBuffer is freed when the call that made it returns.
 */
#pragma once
// An engine window on lavapipe with the memory system up, frame transfers and read-back of
// buffers and image levels.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gpu/Buffer.h"
#include "gpu/FrameTransfers.h"
#include "gpu/GpuMemory.h"
#include "gpu/Image.h"
#include "gpu/SingleTimeCommands.h"
#include "gpu/Staging.h"
#include "tests/gpu/EngineWindowFixture.h"

namespace orv::test {

class GpuMemoryTest : public EngineWindowTest {
protected:
    void SetUp() override {
        EngineWindowTest::SetUp();
        OpenMainWindow(64, 64);
    }

    /// One frame begin's transfers; the staging signal is consumed as a frame submission would.
    void RunFrame() {
        vk::FlushFrameTransfers();
        vk::SubmitStagingSignalWait();
    }

    /// `size` bytes of `source` from `offset`, copied on the GPU into host memory.
    std::vector<uint8_t> ReadBack(VkBuffer source, uint64_t offset, uint64_t size) {
        // The host buffer is exactly size bytes, and the copy writes at its offset 0.
        HostBuffer host(size);
        VkCommandBuffer cmd = vk::BeginSingleTimeCommands();
        const VkBufferCopy region{offset, 0, size};
        vkCmdCopyBuffer(cmd, source, host.buffer, 1, &region);
        HostReadBarrier(cmd);
        // Read follows with no wait of its own, so it relies on EndSingleTimeCommands having
        // completed the copy.
        vk::EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
        return host.Read(size);
    }

    /// Level `level` (RGBA8, `width` × `height`) of an image left in SHADER_READ_ONLY_OPTIMAL.
    std::vector<uint8_t> ReadImageLevel(VkImage image, uint32_t level, uint32_t width, uint32_t height) {
        // Four bytes per RGBA8 texel; the caller passes the level's own size, e.g. level 1 of a
        // 64×64 image as 32×32, 4096 bytes.
        const uint64_t size = uint64_t(width) * height * 4;
        HostBuffer host(size);
        VkCommandBuffer cmd = vk::BeginSingleTimeCommands();
        LevelBarrier(cmd, image, level, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                     0, VK_ACCESS_TRANSFER_READ_BIT);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
        region.imageExtent = {width, height, 1};
        vkCmdCopyImageToBuffer(cmd, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, host.buffer, 1, &region);
        // Returns the level to SHADER_READ_ONLY_OPTIMAL so the image is left as the caller gave
        // it.
        LevelBarrier(cmd, image, level, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                     VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT);
        HostReadBarrier(cmd);
        vk::EndSingleTimeCommands(cmd, nullptr, 0, nullptr);
        return host.Read(size);
    }

private:
    /// A host-visible buffer to copy into.
    struct HostBuffer {
        // Owns one buffer and its memory for the life of the object; the destructor frees both.
        explicit HostBuffer(uint64_t size) {
            VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
            info.size = size;
            info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
            vkCreateBuffer(vk::device, &info, nullptr, &buffer);
            VkMemoryRequirements requirements;
            vkGetBufferMemoryRequirements(vk::device, buffer, &requirements);
            VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
            allocate.allocationSize = requirements.size;
            // Coherent memory means Read needs no invalidate after mapping.
            allocate.memoryTypeIndex = vk::FindMemoryType(
                requirements.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
            vkAllocateMemory(vk::device, &allocate, nullptr, &memory);
            vkBindBufferMemory(vk::device, buffer, memory, 0);
        }
        ~HostBuffer() {
            vkDestroyBuffer(vk::device, buffer, nullptr);
            vkFreeMemory(vk::device, memory, nullptr);
        }
        std::vector<uint8_t> Read(uint64_t size) {
            std::vector<uint8_t> bytes(size);
            void* mapped = nullptr;
            // Maps from offset 0 for exactly size bytes.
            vkMapMemory(vk::device, memory, 0, size, 0, &mapped);
            std::memcpy(bytes.data(), mapped, size);
            vkUnmapMemory(vk::device, memory);
            return bytes;
        }
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
    };

    static void HostReadBarrier(VkCommandBuffer cmd) {
        VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
        vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0,
                             nullptr, 0, nullptr);
    }

    // Transitions one mip level only, with ALL_COMMANDS on both sides.
    static void LevelBarrier(VkCommandBuffer cmd, VkImage image, uint32_t level, VkImageLayout from, VkImageLayout to,
                             VkAccessFlags srcAccess, VkAccessFlags dstAccess) {
        vk::RecordImageBarrier(cmd, image, VK_IMAGE_ASPECT_COLOR_BIT, level, 1, from, to, srcAccess, dstAccess,
                               VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
    }
};

}  // namespace orv::test
