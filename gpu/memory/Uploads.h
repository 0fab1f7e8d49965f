#pragma once
// Moving data to the GPU: staged buffer writes are copied into the staging buffer and recorded
// as copy commands once per frame (or early, when the staging array is full); texture pixels
// go staging buffer -> transfer buffer -> image, followed by mip-map generation.
//
// Every staging submission waits for the previous one (the staging fence). The staging
// semaphore chains them to the frame's rendering: a submission signals it, and the next
// submission that runs after it waits on it exactly when a signal is pending, so the semaphore
// is never waited on unsignalled nor signalled twice.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "gpu/memory/Buffer.h"

namespace vk {

/// Set when the frame's buffer flush submitted copies, cleared when it had nothing to copy.
extern bool stagingSubmitted;
/// A staging submission signalled the staging semaphore and nothing waited on it yet.
extern bool stagingSignalPending;

/// One queued texture upload.
struct TextureUpload {
    std::unique_ptr<uint8_t[]> pixels;  ///< RGBA8, width × height × 4 bytes
    uint64_t size = 0;                  ///< bytes
    uint8_t ownsPixels = 1;
    uint32_t width = 0, height = 0;     ///< pixels
    uint32_t mipLevels = 1;
    /// The owner's pointer to this upload (a texture's pendingUpload), nulled when the upload
    /// finishes or is dropped; null without an owner.
    TextureUpload** ownerSlot = nullptr;
    uint8_t cancelled = 0;
    uint64_t staged = 0;                ///< bytes staged so far
    VkImage image = VK_NULL_HANDLE;

    /// Drops the upload at the next staging without touching the image. The owner is going
    /// away, so its slot is forgotten too.
    void Cancel() {
        cancelled = 1;
        ownerSlot = nullptr;
    }
};

/// Uploads waiting for the next frame begin, oldest first.
extern std::deque<std::unique_ptr<TextureUpload>> textureUploads;

/// Stages one queued write (ProcessBufferCommands). Fatal for image or invalid types; skipped
/// for a buffer without a VkBuffer (its creation failed) and after shutdown began.
void WriteBuffer(const Graphics::BufferCommand& command);
/// Copies everything staged into the destination buffers. `begun`: the staging command buffer
/// is recording; `wait`: wait for the copies and leave it recording again; `signalCount` 1
/// signals the staging semaphore.
void FlushStaging(bool begun, bool wait, uint32_t signalCount);

/// Copies `size` bytes of `pixels` into a new upload of `image` (RGBA8, `mipLevels` levels).
/// With `ownerSlot`, the upload is stored there and the slot is nulled when it ends.
TextureUpload* QueueTextureUpload(uint32_t width, uint32_t height, const uint8_t* pixels, uint64_t size,
                                  VkImage image, TextureUpload** ownerSlot, uint32_t mipLevels);
/// As above, taking the caller's array over instead of copying it (no copy of a large texture
/// on the main thread when its owner keeps no CPU pixels).
TextureUpload* QueueTextureUpload(uint32_t width, uint32_t height, std::unique_ptr<uint8_t[]> pixels, uint64_t size,
                                  VkImage image, TextureUpload** ownerSlot, uint32_t mipLevels);
/// Runs every queued upload to completion: level 0 filled, mips generated, the image left in
/// SHADER_READ_ONLY_OPTIMAL. An upload larger than the transfer buffer is logged and dropped.
void StageTextures();
/// Fills levels 1 … mipLevels−1 of `image` by linear blits from level 0 (in TRANSFER_DST
/// layout) and leaves every level SHADER_READ_ONLY_OPTIMAL; waits for the GPU.
void GenerateMipmaps(VkImage image, int32_t width, int32_t height, uint32_t mipLevels);

/// Whether a submission must wait on the staging semaphore; clears the pending signal (the
/// caller adds the wait to its submission).
bool TakeStagingSignal();
/// Consumes a pending staging signal with an empty submission on the graphics queue (a frame
/// that submits nothing else).
void SubmitStagingSignalWait();

/// Drops every queued upload (shutdown).
void ClearTextureUploads();
/// Start-up state: nothing submitted, no signal pending, writes accepted.
void ResetStagingState();
/// From now on writes are dropped: shutdown submits nothing.
void CloseStaging();

}  // namespace vk
