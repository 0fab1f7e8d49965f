#pragma once
// Holds the copied bytes of the buffer writes queued during one frame, so a write costs no heap
// allocation. Emptied once per frame, after the writes were staged.
#include <cstdint>
#include <memory>

namespace vk {

class FrameArena {
public:
    /// Default capacity, bytes (16 MiB).
    static constexpr uint64_t kDefaultCapacity = 16777216;

    /// Allocates the data block of `bytes` (replacing any earlier one) and empties the arena.
    void Init(uint64_t bytes = kDefaultCapacity);
    /// `length` writable bytes: from the arena while used + length stays strictly below the
    /// capacity (`owned` = false), else a fresh heap block that the caller frees with
    /// `delete[]` (`owned` = true).
    uint8_t* Allocate(uint32_t length, bool& owned);
    /// Forgets every allocation of the frame.
    void Reset() { used = 0; }
    /// Frees the data block.
    void Free();

    uint64_t capacity = 0;  ///< bytes
    uint64_t used = 0;      ///< bytes handed out since the last Reset

private:
    std::unique_ptr<uint8_t[]> data;
};

}  // namespace vk
