/*
 * Maps each buffer type to what its pools ask for: the usage of the buffers cut from them, the
 * usage of the pool's own buffer, the memory properties, the first pool's size and whether the
 * host may read them. kTypes is indexed by the type's value, so its rows must stay in enum order.
 */
#include "gpu/memory/MemoryAllocation.h"

namespace vk {

namespace {
constexpr uint32_t kMiB = 1024 * 1024;
constexpr VkMemoryPropertyFlags kDeviceLocal = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
constexpr VkMemoryPropertyFlags kHostCoherent =
    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkBufferUsageFlags kDst = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
constexpr VkBufferUsageFlags kSrcDst = VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT;

// Row 4 is all zeros and is never returned. Only rows 2 and 7 ask for host-visible, host-coherent
// memory. Rows 6 to 8 add TRANSFER_SRC so their buffers can also be copied from. Pool buffers
// carry only the plain usage bit, without the transfer bits.
constexpr BufferTypeInfo kTypes[] = {
    {VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | kDst, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, kDeviceLocal, 16 * kMiB, false},
    {VK_BUFFER_USAGE_INDEX_BUFFER_BIT | kDst, VK_BUFFER_USAGE_INDEX_BUFFER_BIT, kDeviceLocal, 8 * kMiB, false},
    {VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | kDst, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, kHostCoherent, 4 * kMiB, true},
    {VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | kDst, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, kDeviceLocal, 4 * kMiB, false},
    {0, 0, kDeviceLocal, 0, false},
    {VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | kDst, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, kDeviceLocal, 4 * kMiB, false},
    {VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | kSrcDst, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, kDeviceLocal, 4 * kMiB, false},
    {VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | kSrcDst, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, kHostCoherent, 4 * kMiB, true},
    {VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | kSrcDst, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, kDeviceLocal, 4 * kMiB, false},
};
}  // namespace

const BufferTypeInfo* GetBufferTypeInfo(uint8_t type) {
    // Types above 8, including BufferType_Invalid, and the image type yield null, so kTypes is
    // only indexed at a row with real values.
    if (type > Graphics::BufferType_UniformDeviceCopySource || type == Graphics::BufferType_Image) return nullptr;
    return &kTypes[type];
}

}  // namespace vk
