/*
 * A bump allocator over one heap block, falling back to separate heap blocks the caller must free
 * once the block is nearly full.
 */
#include "gpu/memory/FrameArena.h"

namespace vk {

void FrameArena::Init(uint64_t bytes) {
    data = std::make_unique<uint8_t[]>(bytes);
    capacity = bytes;
    used = 0;
}

uint8_t* FrameArena::Allocate(uint32_t length, bool& owned) {
    // Strictly below: with 16 MiB capacity, a 16 MiB request always goes to the heap.
    if (used + length < capacity) {
        uint8_t* block = data.get() + used;
        used += length;
        owned = false;
        return block;
    }
    owned = true;
    return new uint8_t[length];
}

void FrameArena::Free() {
    data.reset();
    capacity = used = 0;
}

}  // namespace vk
