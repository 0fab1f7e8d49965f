#pragma once
// The host side of buffer uploads: writes are copied into one CPU array and described by copy
// records; the device side moves the array into the staging buffer and records the copies.
// A write larger than what is left is split so that it fills the array, with a flush each time
// the array becomes full.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vk {

struct BufferResource;

/// One staged copy into a destination buffer.
struct StagingCopy {
    BufferResource* resource = nullptr;
    uint64_t destinationOffset = 0;  ///< bytes into the destination buffer
    uint64_t stagingOffset = 0;      ///< bytes into the staging buffer
    uint64_t size = 0;               ///< bytes
    uint8_t skip = 0;                ///< the destination went away before the flush: no copy
};

class StagingArea {
public:
    /// Copy records reserved at start-up.
    static constexpr size_t kReservedCopies = 10000;

    /// Allocates the CPU array of `bytes` and empties the area.
    void Init(uint32_t bytes);
    /// Frees the array.
    void Free();

    /// Copies `length` bytes for `resource` at `destinationOffset`, split into chunks that fill
    /// the array; `flushFull()` runs whenever the array is exactly full and must empty it
    /// (Reset). An area of size 0 stages nothing.
    template <class FlushFull>
    void Stage(BufferResource* resource, uint64_t destinationOffset, const uint8_t* bytes, uint64_t length,
               FlushFull&& flushFull) {
        uint64_t done = 0;
        while (done < length && size != 0) {
            const uint64_t chunk = std::min<uint64_t>(length - done, size - used);
            if (chunk != 0) {
                std::memcpy(data.get() + used, bytes + done, chunk);
                copies.push_back({resource, destinationOffset + done, used, chunk, 0});
                done += chunk;
                used += chunk;
            }
            if (used == size) flushFull();
        }
    }

    /// Marks every copy into `resource` skipped.
    void SkipCopiesTo(const BufferResource* resource);
    /// Forgets everything staged.
    void Reset() {
        used = 0;
        copies.clear();
    }
    /// The staged bytes.
    const uint8_t* Data() const { return data.get(); }

    uint32_t size = 0;   ///< bytes of the array (and of the staging buffer)
    uint64_t used = 0;   ///< bytes staged since the last flush
    std::vector<StagingCopy> copies;  ///< in staging order

private:
    std::unique_ptr<uint8_t[]> data;
};

}  // namespace vk
