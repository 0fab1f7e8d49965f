/*
 * Moves data to the GPU through one staging buffer and one staging command buffer. Buffer writes
 * are copied into the StagingArea by WriteBuffer; FlushStaging copies that array into the mapped
 * staging buffer, records merged vkCmdCopyBuffer runs between transfer barriers, and submits under
 * the staging fence. Texture uploads wait in textureUploads until StageTextures pushes each one
 * through the staging buffer, chunk by chunk, into the transfer buffer, copies it to level 0 and
 * generates mips. Every staging submission waits on the staging semaphore only when
 * stagingSignalPending is set, and taking that flag clears it.
 */
#include "gpu/memory/Uploads.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/FrameCommands.h"
#include "gpu/Image.h"
#include "gpu/LayoutTransition.h"
#include "gpu/SingleTimeCommands.h"
#include "gpu/VulkanDevice.h"
#include "gpu/WindowList.h"
#include "gpu/memory/GpuMemory.h"

namespace vk {

bool stagingSubmitted = false;
bool stagingSignalPending = false;
std::deque<std::unique_ptr<TextureUpload>> textureUploads;

namespace {

// Set by CloseStaging; WriteBuffer drops every write while it is set, and ResetStagingState clears
// it.
bool stagingClosed = false;
// Compared against each BufferResource's stamp, so a resource's written range only counts within
// the batch that stamped it; the counter is never reset, so stamps left by earlier flushes never
// match.
uint64_t flushBatch = 0;  // numbers the copy batches for overlap detection

void WaitForStagingFence() { vkWaitForFences(device, 1, &stagingFence, VK_TRUE, UINT64_MAX); }

void WaitForFrames() {
    for (VkFence fence : Graphics::inFlightFences)
        if (fence) vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX);
}

void ResetAndBegin(VkCommandBuffer commandBuffer) {
    vkResetCommandBuffer(commandBuffer, 0);
    BeginCommandBuffer(commandBuffer);
}

/// Earlier submissions (previous frames reading buffers, earlier copies) finish their accesses
/// before this submission's transfers write.
void BeginTransfers(VkCommandBuffer commandBuffer) {
    RecordMemoryBarrier(commandBuffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_MEMORY_WRITE_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT);
}

/// The transfers' writes become visible to everything submitted later.
void EndTransfers(VkCommandBuffer commandBuffer) {
    RecordMemoryBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                        VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT);
}

/// Submits the staging command buffer with the staging fence, waiting on a pending staging
/// signal and signalling the semaphore again when `signal` is set.
void SubmitStaging(bool signal) {
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    if (TakeStagingSignal()) {
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &stagingSemaphore;
        submit.pWaitDstStageMask = &waitStage;
    }
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &stagingCommandBuffer;
    if (signal) {
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &stagingSemaphore;
    }
    const VkResult result = vkQueueSubmit(graphicsQueue, 1, &submit, stagingFence);
    // stagingSignalPending is set only after a successful submission that signals, so a failed
    // submit leaves no wait owed.
    if (result != VK_SUCCESS) LogError("Staging submission failed: " + std::to_string(result));
    else if (signal) stagingSignalPending = true;
}

/// Records the staged copies, one vkCmdCopyBuffer per run of copies into the same buffer, with
/// adjacent copies merged. A copy that overlaps bytes already written in this batch gets a
/// transfer barrier first.
void RecordStagedCopies(VkCommandBuffer commandBuffer) {
    std::vector<VkBufferCopy> regions;
    BufferResource* current = nullptr;
    auto emit = [&] {
        if (current && !regions.empty())
            vkCmdCopyBuffer(commandBuffer, stagingBuffer, current->buffer, static_cast<uint32_t>(regions.size()),
                            regions.data());
        regions.clear();
    };
    // Starting a new batch number means no resource's range from an earlier flush counts as
    // already written.
    ++flushBatch;
    for (const StagingCopy& copy : staging.copies) {
        // Records for a destination that went away, and resources without a VkBuffer, add no
        // region.
        if (copy.skip || !copy.resource->buffer) continue;
        BufferResource* target = copy.resource;
        const uint64_t end = copy.destinationOffset + copy.size;
        const bool seen = target->flushBatch == flushBatch;
        // A copy overlaps when [destinationOffset, end) meets the span already written to this
        // resource in the batch; with a span of 0–256, a copy of 64 bytes at 128 overlaps, while
        // one at 256 does not.
        const bool overlaps = seen && copy.destinationOffset < target->batchEnd && end > target->batchStart;
        // Emitting here records the gathered regions before any barrier, so the earlier writes are
        // ordered ahead of the overlapping one.
        if (target != current || overlaps) {
            emit();
            current = target;
        }
        if (overlaps) {
            RecordMemoryBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                                VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT);
            ++flushBatch;  // everything before the barrier is ordered now
        }
        // The range is reset for a new batch number and otherwise widened; it is a bounding span,
        // so gaps between copies also count as written.
        if (target->flushBatch != flushBatch) {
            target->flushBatch = flushBatch;
            target->batchStart = copy.destinationOffset;
            target->batchEnd = end;
        } else {
            target->batchStart = std::min(target->batchStart, copy.destinationOffset);
            target->batchEnd = std::max(target->batchEnd, end);
        }
        // Writes that continue the previous one in both buffers become one region.
        if (!regions.empty() && regions.back().srcOffset + regions.back().size == copy.stagingOffset &&
            regions.back().dstOffset + regions.back().size == copy.destinationOffset)
            regions.back().size += copy.size;
        else
            regions.push_back({copy.stagingOffset, copy.destinationOffset, copy.size});
    }
    // Records the last run still gathered.
    emit();
}

/// Copies `size` bytes of `pixels` through the staging buffer into the transfer buffer.
void StageIntoTransferBuffer(const uint8_t* pixels, uint64_t size) {
    uint64_t staged = 0;
    while (staged < size) {
        // Each chunk is at most the staging buffer's size; for example, 10 MiB through a 4 MiB
        // staging buffer takes three submissions of 4, 4 and 2 MiB, at transfer offsets 0, 4 and 8
        // MiB.
        const uint64_t chunk = std::min<uint64_t>(staging.size, size - staged);
        // Every chunk reuses offset 0 of the mapped staging buffer, so the previous submission and
        // the whole device are waited for before memcpy overwrites it.
        WaitForStagingFence();
        vkResetFences(device, 1, &stagingFence);
        vkDeviceWaitIdle(device);
        std::memcpy(stagingMapped, pixels + staged, chunk);
        ResetAndBegin(stagingCommandBuffer);
        BeginTransfers(stagingCommandBuffer);
        const VkBufferCopy region{0, staged, chunk};
        vkCmdCopyBuffer(stagingCommandBuffer, stagingBuffer, transferBuffer, 1, &region);
        EndTransfers(stagingCommandBuffer);
        EndCommandBuffer(stagingCommandBuffer);
        // Each chunk signals the semaphore, and the next chunk's SubmitStaging takes that signal
        // and waits on it, so at most one signal is pending.
        SubmitStaging(true);
        staged += chunk;
    }
}

/// Copies the transfer buffer into level 0 of the upload's image.
void CopyTransferBufferToImage(const TextureUpload& upload) {
    WaitForStagingFence();
    vkResetFences(device, 1, &stagingFence);
    ResetAndBegin(stagingCommandBuffer);
    BeginTransfers(stagingCommandBuffer);
    // Every mip level goes from UNDEFINED to TRANSFER_DST, discarding old contents, so that
    // GenerateMipmaps can later blit into levels 1 and up.
    TransitionImageLayout(upload.image, VK_IMAGE_ASPECT_COLOR_BIT, stagingCommandBuffer, VK_IMAGE_LAYOUT_UNDEFINED,
                          VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, upload.mipLevels);
    VkBufferImageCopy region{};
    // Level 0, layer 0, read from transfer buffer offset 0 with tightly packed rows.
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {upload.width, upload.height, 1};
    vkCmdCopyBufferToImage(stagingCommandBuffer, transferBuffer, upload.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                           &region);
    // With a single level nothing is blitted afterwards, so level 0 moves to SHADER_READ_ONLY
    // here; otherwise GenerateMipmaps makes the final transitions.
    if (upload.mipLevels < 2)
        TransitionImageLayout(upload.image, VK_IMAGE_ASPECT_COLOR_BIT, stagingCommandBuffer,
                              VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 1);
    EndTransfers(stagingCommandBuffer);
    EndCommandBuffer(stagingCommandBuffer);
    SubmitStaging(true);
}

// The owner's pointer is nulled before the deque destroys the upload; the upload must be the front
// element.
void FinishUpload(TextureUpload& upload) {
    if (upload.ownerSlot) *upload.ownerSlot = nullptr;
    textureUploads.pop_front();
}

/// A barrier on one colour mip level after a transfer.
void LevelBarrier(VkCommandBuffer commandBuffer, VkImage image, uint32_t level, VkImageLayout from, VkImageLayout to,
                  VkAccessFlags srcAccess, VkAccessFlags dstAccess, VkPipelineStageFlags dstStage) {
    RecordImageBarrier(commandBuffer, image, VK_IMAGE_ASPECT_COLOR_BIT, level, 1, from, to, srcAccess, dstAccess,
                       VK_PIPELINE_STAGE_TRANSFER_BIT, dstStage);
}

}  // namespace

bool TakeStagingSignal() {
    const bool pending = stagingSignalPending;
    stagingSignalPending = false;
    return pending;
}

// Returns without submitting when no signal is pending; the submission carries no command buffer
// and no fence.
void SubmitStagingSignalWait() {
    if (!TakeStagingSignal()) return;
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &stagingSemaphore;
    submit.pWaitDstStageMask = &waitStage;
    vkQueueSubmit(graphicsQueue, 1, &submit, VK_NULL_HANDLE);
}

void WriteBuffer(const Graphics::BufferCommand& command) {
    const uint8_t type = command.resource->allocation.type;
    if (type == Graphics::BufferType_Image || type > Graphics::BufferType_UniformDeviceCopySource)
        FatalError("Attempted to buffer to an improper buffer type.");
    if (!command.resource->buffer || stagingClosed) return;
    // When a write fills the array, it is flushed with begun and wait set, so recording resumes
    // and the rest of the write is staged from offset 0; signalCount 0 leaves the semaphore alone.
    staging.Stage(command.resource, command.offset, command.payload, command.size,
                  [] { FlushStaging(true, true, 0); });
}

void FlushStaging(bool begun, bool wait, uint32_t signalCount) {
    // With nothing staged, this only leaves the command buffer as the caller expects: ended when
    // it was recording and no wait is asked, recording again when it was not and a wait is asked.
    if (staging.used == 0) {
        if (begun && !wait) EndCommandBuffer(stagingCommandBuffer);
        if (!begun && wait) ResetAndBegin(stagingCommandBuffer);
        stagingSubmitted = false;
        return;
    }
    stagingSubmitted = true;
    if (!begun) ResetAndBegin(stagingCommandBuffer);
    // The previous staging submission and every in-flight frame must finish before the mapped
    // staging memory is overwritten and its destinations are written again.
    WaitForStagingFence();
    WaitForFrames();
    std::memcpy(stagingMapped, staging.Data(), staging.used);
    BeginTransfers(stagingCommandBuffer);
    RecordStagedCopies(stagingCommandBuffer);
    EndTransfers(stagingCommandBuffer);
    EndCommandBuffer(stagingCommandBuffer);
    // The fence is reset only after the waits above, which wait on this same fence.
    vkResetFences(device, 1, &stagingFence);
    SubmitStaging(signalCount == 1);
    // With wait, the copies are complete on return and the command buffer is recording again,
    // which matches the begun flag that WriteBuffer's full-array callback passes.
    if (wait) {
        WaitForStagingFence();
        ResetAndBegin(stagingCommandBuffer);
    }
    // Empties the array and the records so that the next write stages from offset 0.
    staging.Reset();
}

TextureUpload* QueueTextureUpload(uint32_t width, uint32_t height, const uint8_t* pixels, uint64_t size,
                                  VkImage image, TextureUpload** ownerSlot, uint32_t mipLevels) {
    auto copy = std::make_unique_for_overwrite<uint8_t[]>(size);  // overwritten whole here
    std::memcpy(copy.get(), pixels, size);
    return QueueTextureUpload(width, height, std::move(copy), size, image, ownerSlot, mipLevels);
}

// The deque owns the upload, and the returned pointer and *ownerSlot stay valid until
// StageTextures or ClearTextureUploads removes it.
TextureUpload* QueueTextureUpload(uint32_t width, uint32_t height, std::unique_ptr<uint8_t[]> pixels, uint64_t size,
                                  VkImage image, TextureUpload** ownerSlot, uint32_t mipLevels) {
    auto upload = std::make_unique<TextureUpload>();
    upload->pixels = std::move(pixels);
    upload->size = size;
    upload->width = width;
    upload->height = height;
    upload->mipLevels = mipLevels;
    upload->ownerSlot = ownerSlot;
    upload->image = image;
    TextureUpload* queued = upload.get();
    textureUploads.push_back(std::move(upload));
    if (ownerSlot) *ownerSlot = queued;
    return queued;
}

void StageTextures() {
    while (!textureUploads.empty()) {
        TextureUpload& upload = *textureUploads.front();
        // Cancel already forgot the owner slot, so the upload is dropped without touching its
        // image.
        if (upload.cancelled) {
            textureUploads.pop_front();
            continue;
        }
        if (upload.size > kTransferBufferSize) {
            LogError("Failed to stage texture.  too big!");
            FinishUpload(upload);
            continue;
        }
        StageIntoTransferBuffer(upload.pixels.get(), upload.size);
        upload.staged = upload.size;
        CopyTransferBufferToImage(upload);
        GenerateMipmaps(upload.image, static_cast<int32_t>(upload.width), static_cast<int32_t>(upload.height),
                        upload.mipLevels);
        FinishUpload(upload);
    }
    staging.used = 0;  // the chunks above reused the staging buffer; buffer writes start afresh
}

void GenerateMipmaps(VkImage image, int32_t width, int32_t height, uint32_t mipLevels) {
    if (mipLevels < 2) return;
    VkCommandBuffer commandBuffer = BeginSingleTimeCommands();
    // w and h hold the size of the current source level.
    int32_t w = width, h = height;
    for (uint32_t i = 1; i < mipLevels; ++i) {
        // Level i−1 becomes a blit source once its transfer write finishes, and after the blit it
        // is handed to fragment shaders.
        LevelBarrier(commandBuffer, image, i - 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                     VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                     VK_PIPELINE_STAGE_TRANSFER_BIT);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i - 1, 0, 1};
        blit.srcOffsets[1] = {w, h, 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 1};
        // Each level halves its source, clamped at 1; for example, 300×5 gives 150×2, then 75×1,
        // then 37×1.
        blit.dstOffsets[1] = {w > 1 ? w / 2 : 1, h > 1 ? h / 2 : 1, 1};
        vkCmdBlitImage(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
        LevelBarrier(commandBuffer, image, i - 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT,
                     VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
        if (w > 1) w /= 2;
        if (h > 1) h /= 2;
    }
    // The last level is written but never used as a source, so it goes from TRANSFER_DST on its
    // own.
    LevelBarrier(commandBuffer, image, mipLevels - 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                 VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
                 VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    EndSingleTimeCommands(commandBuffer, nullptr, 0, nullptr);
}

void ClearTextureUploads() {
    // Owners are cleared first, so none keeps a pointer into an upload that is destroyed.
    for (const auto& upload : textureUploads)
        if (upload->ownerSlot) *upload->ownerSlot = nullptr;
    textureUploads.clear();
}

void ResetStagingState() {
    stagingSubmitted = false;
    stagingSignalPending = false;
    stagingClosed = false;
}

void CloseStaging() { stagingClosed = true; }

}  // namespace vk
