#pragma once
// GPU buffers: a handle (vk::Buffer) to a shared, reference-counted resource, and the three
// front ends that create, fill and free buffers. Creation happens at the call when it can;
// writes, frees and the final release are queued and applied in call order at the next frame
// begin. Written bytes are copied at the call. Main thread only.
#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gpu/memory/MemoryAllocation.h"

namespace vk {

/// Shared by all handles of one buffer.
struct BufferResource {
    static constexpr uint8_t kNull = 1;         ///< not created, or freed
    static constexpr uint8_t kHostVisible = 2;  ///< created as type 2 or 7

    uint8_t flags = kNull;
    uint32_t refCount = 1;  ///< handles sharing this resource
    MemoryAllocation allocation = MemoryAllocation::None(Graphics::BufferType_Vertex);
    uint32_t size = 0;  ///< bytes; 0 when freed
    VkBuffer buffer = VK_NULL_HANDLE;

    uint32_t pendingCommands = 0;  ///< queued commands naming this resource
    /// Staging flush bookkeeping: bytes [batchStart, batchEnd) were copied into the buffer in
    /// flush batch `flushBatch` (a later overlapping copy needs a barrier first).
    uint64_t flushBatch = 0, batchStart = 0, batchEnd = 0;

    bool IsNull() const { return (flags & kNull) != 0; }
};

/// A handle to a GPU buffer. A new handle has its own empty resource; copies share it.
class Buffer {
public:
    Buffer();
    Buffer(const Buffer& other);
    /// Shares `other`'s resource, releasing the old one.
    Buffer& operator=(const Buffer& other);
    /// Releases the resource and leaves the handle without one.
    Buffer& operator=(std::nullptr_t);
    ~Buffer();

    /// True without a resource or when the resource is not created.
    bool IsNull() const { return !resource || resource->IsNull(); }
    explicit operator bool() const { return !IsNull(); }
    bool operator==(std::nullptr_t) const { return IsNull(); }
    /// Whether both handles share one resource.
    bool operator==(const Buffer& other) const { return resource == other.resource; }

    BufferResource* Resource() const { return resource; }
    /// The VkBuffer (null when none exists).
    VkBuffer Handle() const { return resource ? resource->buffer : VK_NULL_HANDLE; }
    /// Bytes of the created buffer (0 when not created).
    uint32_t Size() const { return resource ? resource->size : 0; }
    /// Records the size a later creation will have (uniform buffers built before the device).
    void PresetSize(uint32_t bytes) {
        if (resource) resource->size = bytes;
    }

private:
    void Release();
    BufferResource* resource;
};

/// Creates the VkBuffer of `resource` with pooled memory. Types without buffers are logged.
void CreateBuffer(uint32_t size, BufferResource* resource, uint8_t type);
/// Frees the blocks and the VkBuffer of `resource`; the record stays.
void DestroyBuffer(BufferResource* resource);
/// Destroys the buffer when it exists and frees the record.
void DeleteBufferResource(BufferResource* resource);
/// Shutdown of the zero buffer: destroys its VkBuffer now and leaves the handle without a
/// resource, so its release at program exit finds nothing.
void DropZeroBuffer(Buffer& buffer);

}  // namespace vk

namespace Graphics {

/// One queued request for a buffer.
struct BufferCommand {
    enum Operation : uint8_t { Write = 0, Free = 1, Create = 2, Delete = 3 };
    static constexpr uint8_t kRawBytes = 6;  ///< payload kind of every command the front ends make

    vk::BufferResource* resource = nullptr;
    uint8_t operation = Free;
    uint8_t type = BufferType_UniformHost;  ///< Create: the buffer type
    uint8_t payloadKind = kRawBytes;
    uint8_t* payload = nullptr;             ///< Write: the copied bytes
    uint32_t size = 0;                      ///< Write: bytes; Create: buffer size
    uint32_t offset = 0;                    ///< Write: destination offset, bytes
    uint8_t ownsPayload = 1;                ///< the payload is a heap block freed after the Write
};

/// Commands waiting for the next frame begin, in call order. Never destroyed.
extern std::vector<BufferCommand>& bufferCommands;

/// Creates a buffer of `size` bytes and `type` (see BufferType) in `buffer`'s resource: at once,
/// or queued behind the pending release of its previous VkBuffer. Fatal: null buffer ("Buffer
/// cannot be nullptr!"), size 0, or an already created buffer.
void CreateBuffer(uint32_t size, vk::Buffer* buffer, uint8_t type);
/// Queues a write of `size` bytes of `data` at `offset`; the bytes are copied now. Fatal: a
/// buffer never created, a range past the buffer's end, size 0.
void BufferData(vk::Buffer* buffer, uint32_t offset, uint32_t size, const void* data);
/// Queues the release of the buffer's VkBuffer and memory; the handle reads as null at once and
/// may be created again. Fatal for a null buffer.
void FreeBuffer(vk::Buffer* buffer);
/// Runs and empties the command queue (frame begin and shutdown).
void ProcessBufferCommands();

}  // namespace Graphics
