/*
 * Takes and frees slots; Take skips any word equal to 0xFFFF (all 16 slots taken) and returns the
 * lowest free slot.
 */
#include "gpu/memory/SlotBitmap.h"

namespace orv {

std::optional<uint32_t> SlotBitmap::Take() {
    for (uint32_t word = 0; word < words_.size(); ++word) {
        if (words_[word] == 0xFFFF) continue;
        for (uint32_t p = 0; p < kWordSlots; ++p) {
            const uint32_t slot = word * kWordSlots + p;
            if (!(words_[word] & Bit(slot))) {
                Set(slot);
                return slot;
            }
        }
    }
    return std::nullopt;
}

bool SlotBitmap::Clear(uint32_t slot) {
    // A slot beyond the last word is refused instead of indexing out of range.
    if (slot >= SlotCount()) return false;
    words_[slot / kWordSlots] &= static_cast<uint16_t>(~Bit(slot));
    return true;
}

}  // namespace orv
