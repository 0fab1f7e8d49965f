#pragma once
// Buffer kinds and the record of one sub-allocation of GPU memory. Plain data, no device calls.
#include <vulkan/vulkan.h>

#include <cstdint>

namespace Graphics {

/// Selects a pool list, the usage of every buffer cut from it and its memory properties.
enum BufferType : uint8_t {
    BufferType_Vertex = 0,
    BufferType_Index = 1,
    BufferType_UniformHost = 2,
    BufferType_UniformDevice = 3,
    BufferType_Image = 4,  ///< image memory only; no buffers of this type exist
    BufferType_Storage = 5,
    BufferType_StorageCopySource = 6,
    BufferType_UniformHostCopySource = 7,
    BufferType_UniformDeviceCopySource = 8,
    BufferType_Invalid = 9,  ///< an allocation record without a type
};

}  // namespace Graphics

namespace vk {

/// Where one sub-allocation lies: a run of equal blocks in one pool. Byte offset inside the
/// pool's memory = firstBlock × the pool's block size.
struct MemoryAllocation {
    uint16_t poolIndex = 0xFFFF;   ///< position of the pool in its list; 0xFFFF = none
    uint16_t listIndex = 0xFFFF;   ///< image allocations: which image pool list holds the pool
    uint32_t firstBlock = 0xFFFFFFFF;
    uint32_t blockCount = 0xFFFFFFFF;
    uint8_t type = Graphics::BufferType_Invalid;

    /// The none allocation of `type` (no pool, no blocks).
    static constexpr MemoryAllocation None(uint8_t type = Graphics::BufferType_Invalid) {
        MemoryAllocation none;
        none.type = type;
        return none;
    }
    /// Whether this record holds no blocks.
    constexpr bool IsNone() const { return poolIndex == 0xFFFF; }
    /// Same pool, list and blocks (the type is not compared).
    constexpr bool operator==(const MemoryAllocation& o) const {
        return poolIndex == o.poolIndex && listIndex == o.listIndex && firstBlock == o.firstBlock &&
               blockCount == o.blockCount;
    }
};

/// The global none allocation (type 9).
inline constexpr MemoryAllocation kNoneAllocation = MemoryAllocation::None();

/// What a buffer type asks of its pools.
struct BufferTypeInfo {
    VkBufferUsageFlags bufferUsage;     ///< usage of every buffer cut from the pools
    VkBufferUsageFlags poolUsage;       ///< usage of the pool's own (never used) buffer
    VkMemoryPropertyFlags properties;   ///< memory properties requested at pool creation
    uint32_t firstPoolSize;             ///< bytes; 0 for image memory (sized by request)
    bool hostVisible;                   ///< buffers of this type may be read by the host
};

/// The table of buffer types 0-8; null for type 4 (image memory) and for types above 8.
const BufferTypeInfo* GetBufferTypeInfo(uint8_t type);

}  // namespace vk
