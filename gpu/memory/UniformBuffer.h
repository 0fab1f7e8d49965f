#pragma once
// A typed uniform block: a value of T and the GPU buffer holding its copy. Blocks built before
// the device exists (static objects, start-up) get their buffers later, in construction order,
// from Graphics::ConstructPendingUniformBuffers. Main thread only.
#include <functional>

#include "core/EngineState.h"
#include "gpu/memory/Buffer.h"

namespace Graphics {

/// Queues `upload` to run once the device exists; `owner` identifies it for cancellation.
void DeferUniformUpload(const void* owner, std::function<void()> upload);
/// Removes the queued upload of `owner` (a block destroyed before the device came up).
void CancelUniformUpload(const void* owner);
/// Runs every queued upload in the order they were queued and forgets the list (graphics
/// start-up, once the first window and device exist).
void ConstructPendingUniformBuffers();
/// Records `release`, which frees the GPU buffer of the live block `owner`, for
/// FreeLiveUniformBuffers; a block forgets it with ForgetUniformRelease when it goes.
void TrackUniformRelease(const void* owner, std::function<void()> release);
void ForgetUniformRelease(const void* owner);
/// Shutdown, before the device goes: frees the GPU buffer of every live block, so blocks that
/// outlive the engine (static ones) have nothing left to free when they are destroyed.
void FreeLiveUniformBuffers();

}  // namespace Graphics

namespace orv {

template <class T>
class UniformBuffer {
public:
    /// Default-constructs T; uploads it now when graphics is ready, else once the device exists.
    UniformBuffer() {
        buffer.PresetSize(sizeof(T));
        Graphics::TrackUniformRelease(this, [this] {
            if (!buffer.IsNull()) Graphics::FreeBuffer(&buffer);
        });
        if (EngineStatus::IsGraphicsReady())
            Upload();
        else
            Graphics::DeferUniformUpload(this, [this] { Upload(); });
    }
    UniformBuffer(const UniformBuffer&) = delete;
    UniformBuffer& operator=(const UniformBuffer&) = delete;
    ~UniformBuffer() {
        Graphics::CancelUniformUpload(this);
        Graphics::ForgetUniformRelease(this);
        if (!buffer.IsNull()) Graphics::FreeBuffer(&buffer);
    }

    /// Sends the whole of `data` to the GPU (creating the buffer when it is null).
    void Upload() {
        if (buffer.IsNull()) Graphics::CreateBuffer(sizeof(T), &buffer, Graphics::BufferType_UniformHost);
        Graphics::BufferData(&buffer, 0, sizeof(T), &data);
    }
    /// The buffer handle, for descriptor writes.
    vk::Buffer* GetBuffer() { return &buffer; }

    T data{};  ///< the block's CPU value; call Upload after changing it

private:
    vk::Buffer buffer;
};

}  // namespace orv
