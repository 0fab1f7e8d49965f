/*
 * Implements buffer handles and the queue of buffer commands. Handles share one BufferResource
 * counted by refCount. The last release deletes the record at once only when it owns nothing and
 * no command names it; otherwise it queues a Delete. Graphics::CreateBuffer creates the VkBuffer
 * immediately unless queued work still touches the record, while writes and frees are always
 * queued. Each queued command raises pendingCommands, and ProcessBufferCommands lowers it as it
 * runs them in order. Flags and size change at the call, so handles see the new state before the
 * GPU side does.
 */
#include "gpu/memory/Buffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/EngineState.h"
#include "core/ErrorPopup.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/memory/Uploads.h"

namespace Graphics {
// Never destroyed: handles released by static destructors at exit may still queue here.
std::vector<BufferCommand>& bufferCommands = *new std::vector<BufferCommand>;
}

namespace vk {

namespace {

// Every command must be queued through here: the count it raises stops Release from deleting a
// record the queue still points at.
void Enqueue(const Graphics::BufferCommand& command) {
    ++command.resource->pendingCommands;
    Graphics::bufferCommands.push_back(command);
}

// The record is freed when this Delete runs, after every command queued before it.
void QueueDelete(BufferResource* resource) {
    Graphics::BufferCommand command;
    command.resource = resource;
    command.operation = Graphics::BufferCommand::Delete;
    Enqueue(command);
}

// Runs at the call even when creation is queued, so the handle reads as created and writes can be
// checked against `size` at once; kHostVisible follows the type's table entry.
void MarkCreated(BufferResource* resource, uint32_t size, uint8_t type) {
    resource->flags &= static_cast<uint8_t>(~(BufferResource::kNull | BufferResource::kHostVisible));
    const BufferTypeInfo* info = GetBufferTypeInfo(type);
    if (info && info->hostVisible) resource->flags |= BufferResource::kHostVisible;
    resource->size = size;
}

}  // namespace

// Each default handle gets its own record with refCount 1 and kNull set.
Buffer::Buffer() : resource(new BufferResource()) {}

Buffer::Buffer(const Buffer& other) : resource(other.resource) {
    if (resource) ++resource->refCount;
}

Buffer& Buffer::operator=(const Buffer& other) {
    // Returning early on a shared resource matters: releasing first could delete the very record
    // about to be copied.
    if (resource == other.resource) return *this;
    Release();
    resource = other.resource;
    if (resource) ++resource->refCount;
    return *this;
}

Buffer& Buffer::operator=(std::nullptr_t) {
    Release();
    return *this;
}

Buffer::~Buffer() { Release(); }

void Buffer::Release() {
    BufferResource* released = resource;
    // Cleared first, so the handle never points at a record that may be deleted below.
    resource = nullptr;
    if (!released || --released->refCount > 0) return;
    // Queued commands still name the record (a pool cleared before the queue ran frees its
    // buffers, then deletes their handles): it is deleted behind them, never before.
    if (released->pendingCommands > 0) {
        QueueDelete(released);
        return;
    }
    // After termination no queue will run, so the record is deleted here; a buffer still created
    // is only reported.
    if (orv::EngineStatus::IsTerminated()) {
        if (!released->IsNull()) LogError("vk::Buffer | You forgot to delete a buffer before application closed.");
        delete released;
        return;
    }
    // Nothing on the GPU and nothing queued: there is nothing to wait for.
    if (released->IsNull() && !released->buffer) {
        delete released;
        return;
    }
    // A created buffer: the Delete destroys the VkBuffer and frees its blocks at the next frame
    // begin, then deletes the record.
    QueueDelete(released);
}

// Failure paths leave the allocation as none of `type`; the flags are set by the caller, not here.
void CreateBuffer(uint32_t size, BufferResource* resource, uint8_t type) {
    const BufferTypeInfo* info = GetBufferTypeInfo(type);
    if (!info) {
        LogError("Attempted to create a buffer of an unsupported type.");
        resource->allocation = MemoryAllocation::None(type);
        return;
    }
    resource->allocation = MemoryAllocation::None(type);
    if (!poolAllocator) FatalError("GPU buffers cannot be created before the GPU memory system is up.");
    VkBufferCreateInfo create{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    create.size = size;
    create.usage = info->bufferUsage;
    create.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // Reset to null so a later DestroyBuffer skips vkDestroyBuffer.
    if (vkCreateBuffer(device, &create, nullptr, &resource->buffer) != VK_SUCCESS) {
        resource->buffer = VK_NULL_HANDLE;
        orv::Debug::ErrorPopup("failed to create buffer.", "OrvEngine");
        return;
    }
    // Blocks for what the device asks, which may exceed `size` by its alignment padding.
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(device, resource->buffer, &requirements);
    // Requirements above UINT32_MAX are clamped, as the block allocator takes 32-bit sizes; list
    // index 0.
    const MemoryAllocation allocation =
        AllocateBlocks(static_cast<uint32_t>(std::min<uint64_t>(requirements.size, UINT32_MAX)), type, 0);
    // A null pool is how a failed block allocation shows; the unbound VkBuffer is destroyed.
    MemoryPool* pool = poolAllocator->PoolOf(allocation);
    if (!pool) {
        LogError("No GPU memory for a buffer of " + std::to_string(size) + " bytes.");
        vkDestroyBuffer(device, resource->buffer, nullptr);
        resource->buffer = VK_NULL_HANDLE;
        return;
    }
    resource->allocation = allocation;
    vkBindBufferMemory(device, resource->buffer, pool->memory, pool->Offset(allocation));
}

// Image allocations and types past BufferType_UniformDeviceCopySource are logged and left
// untouched.
void DestroyBuffer(BufferResource* resource) {
    const uint8_t type = resource->allocation.type;
    if (type == Graphics::BufferType_Image || type > Graphics::BufferType_UniformDeviceCopySource) {
        LogError("attempted to deallocate a buffer of an unsupported type.");
        return;
    }
    if (poolAllocator) poolAllocator->FreeBlocks(resource->allocation);
    resource->allocation = MemoryAllocation::None(type);
    // Staged copies still pending for this resource are skipped, since their target VkBuffer is
    // destroyed next.
    staging.SkipCopiesTo(resource);
    if (resource->buffer) vkDestroyBuffer(device, resource->buffer, nullptr);
    resource->buffer = VK_NULL_HANDLE;
}

void DeleteBufferResource(BufferResource* resource) {
    // DestroyBuffer runs only for a created record or a leftover VkBuffer; a freed record is just
    // deleted.
    if (!resource->IsNull() || resource->buffer) DestroyBuffer(resource);
    delete resource;
}

// Destroys the VkBuffer without freeing its blocks; ShutdownMemory resets the pools right after.
void DropZeroBuffer(Buffer& buffer) {
    BufferResource* resource = buffer.Resource();
    if (resource && resource->buffer) {
        vkDestroyBuffer(device, resource->buffer, nullptr);
        resource->buffer = VK_NULL_HANDLE;
    }
    if (resource) {
        resource->flags |= BufferResource::kNull;
        // Forcing 1 makes the assignment below the last reference; with kNull set and no VkBuffer,
        // Release deletes the record at once unless a command still names it.
        resource->refCount = 1;  // the zero buffer is never shared
    }
    buffer = nullptr;
}

}  // namespace vk

namespace Graphics {

void CreateBuffer(uint32_t size, vk::Buffer* buffer, uint8_t type) {
    Orv::AssertMainThread("Graphics::CreateBuffer()");
    if (!buffer || !buffer->Resource()) FatalError("Buffer cannot be nullptr!");
    if (size == 0) FatalError("Cannot create a buffer with size 0!");
    vk::BufferResource* resource = buffer->Resource();
    // A freed handle may be created again, since FreeBuffer set kNull at its call.
    if (!resource->IsNull()) FatalError("Cannot create a buffer that has already been created!");
    // A release still queued must run before the new buffer exists.
    if (resource->buffer || resource->pendingCommands > 0) {
        BufferCommand command;
        command.resource = resource;
        command.operation = BufferCommand::Create;
        command.type = type;
        command.size = size;
        vk::Enqueue(command);
    } else {
        vk::CreateBuffer(size, resource, type);
    }
    vk::MarkCreated(resource, size, type);
}

void BufferData(vk::Buffer* buffer, uint32_t offset, uint32_t size, const void* data) {
    Orv::AssertMainThread("Graphics::BufferData()");
    if (!buffer || buffer->IsNull()) FatalError("Attempted to write to buffer that was never created!");
    vk::BufferResource* resource = buffer->Resource();
    // Summed in 64 bits so it cannot wrap: offset 4294967295 with size 2 is rejected instead of
    // reading as 1.
    if (uint64_t(offset) + size > resource->size)
        FatalError("Attempted to write too much data to buffer!\nOffset=" + std::to_string(offset) +
                   "  size=" + std::to_string(size) + "  Buffer size=" + std::to_string(resource->size));
    if (size == 0) FatalError("Attempted to buffer data with a size of 0");
    BufferCommand command;
    command.resource = resource;
    command.operation = BufferCommand::Write;
    command.offset = offset;
    command.size = size;
    bool owned = false;
    // Arena bytes when they fit, else a heap block; ownsPayload tells ProcessBufferCommands to
    // delete[] it after the write.
    command.payload = vk::frameArena.Allocate(size, owned);
    command.ownsPayload = owned ? 1 : 0;
    // Copied now, so the caller's data may change or go away once this returns.
    std::memcpy(command.payload, data, size);
    vk::Enqueue(command);
}

void FreeBuffer(vk::Buffer* buffer) {
    Orv::AssertMainThread("Graphics::FreeBuffer()");
    if (!buffer || buffer->IsNull()) FatalError("Tried to delete a buffer that is already null!");
    vk::BufferResource* resource = buffer->Resource();
    BufferCommand command;
    command.resource = resource;
    command.operation = BufferCommand::Free;
    vk::Enqueue(command);
    // The handle reads as null at once; the VkBuffer and memory live until the queued Free runs.
    resource->flags |= vk::BufferResource::kNull;
    resource->flags &= static_cast<uint8_t>(~vk::BufferResource::kHostVisible);
    resource->size = 0;
}

void ProcessBufferCommands() {
    // Index loop: nothing run here queues commands, but the list must not be iterated by
    // reference across a reallocation if that ever changes.
    for (size_t i = 0; i < bufferCommands.size(); ++i) {
        BufferCommand command = bufferCommands[i];
        // Lowered before running, because a Delete frees the record and it cannot be touched
        // afterwards.
        --command.resource->pendingCommands;
        switch (command.operation) {
            case BufferCommand::Write:
                vk::WriteBuffer(command);
                // Arena payloads are not freed one by one; the arena is emptied as a whole at
                // frame begin.
                if (command.ownsPayload) delete[] command.payload;
                break;
            case BufferCommand::Free: vk::DestroyBuffer(command.resource); break;
            case BufferCommand::Create: vk::CreateBuffer(command.size, command.resource, command.type); break;
            case BufferCommand::Delete: vk::DeleteBufferResource(command.resource); break;
        }
    }
    // clear keeps the vector's capacity for the next frame.
    bufferCommands.clear();
}

}  // namespace Graphics
