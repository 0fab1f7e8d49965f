/*
 * Sets up and frees the CPU staging array; SkipCopiesTo flags every record for one destination so
 * that the flush records no copy for it.
 */
#include "gpu/memory/StagingArea.h"

namespace vk {

void StagingArea::Init(uint32_t bytes) {
    data = std::make_unique<uint8_t[]>(bytes);
    size = bytes;
    copies.clear();
    copies.reserve(kReservedCopies);
    used = 0;
}

void StagingArea::Free() {
    data.reset();
    size = 0;
    Reset();
}

void StagingArea::SkipCopiesTo(const BufferResource* resource) {
    for (StagingCopy& copy : copies)
        if (copy.resource == resource) copy.skip = 1;
}

}  // namespace vk
