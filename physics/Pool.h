#pragma once
// Fixed-capacity slot pool: one preallocated array of records and one occupancy bit per slot.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace talPhys {

/// Records of T in `capacity` preallocated slots. Taking a slot constructs the record in place
/// at the lowest free index; freeing runs its destructor and clears the bit. The pool's own
/// destructor releases the storage without running record destructors: records are destroyed
/// through their owner before the pool goes, or not at all.
///
/// Bit 0 of an occupancy word is its most significant bit; slot index = word * 64 + bit.
/// Invariant: the spare bits of a last, partly used word are always set, so slots at or past
/// the capacity are never handed out.
template <class T>
class Pool {
public:
    /// Where a slot sits in the occupancy words.
    struct SlotPosition {
        uint32_t word = 0;
        uint16_t bit = 0;
    };
    /// The bit a search reports when every slot is taken.
    static constexpr uint16_t kNoFreeBit = 666;

    explicit Pool(uint32_t slotCount)
        : items(static_cast<T*>(::operator new(sizeof(T) * std::max<size_t>(slotCount, 1), std::align_val_t(alignof(T))))),
          capacity(slotCount),
          wordCount((slotCount + 63) / 64),
          words(new uint64_t[wordCount]()) {
        if (wordCount != 0) words[wordCount - 1] = SpareMask();
    }
    ~Pool() {
        ::operator delete(items, std::align_val_t(alignof(T)));
        delete[] words;
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// The first free slot in index order; bit kNoFreeBit when there is none.
    SlotPosition FindFreeSlot() const {
        for (uint32_t w = 0; w < wordCount; ++w) {
            if (words[w] == ~uint64_t{0}) continue;
            return {w, static_cast<uint16_t>(std::countl_one(words[w]))};
        }
        return {0, kNoFreeBit};
    }

    /// Constructs a record in the lowest free slot; null when the pool is full.
    template <class... Args>
    T* Take(Args&&... args) {
        const SlotPosition slot = FindFreeSlot();
        if (slot.bit == kNoFreeBit) return nullptr;
        T* record = ::new (static_cast<void*>(items + Index(slot))) T(std::forward<Args>(args)...);
        words[slot.word] |= Mask(slot.bit);
        return record;
    }

    /// Destroys a record of this pool and frees its slot; nothing for null or a free slot.
    void Free(T* record) {
        if (record == nullptr || !Owns(record)) return;
        const uint32_t index = static_cast<uint32_t>(record - items);
        if (!IsTaken(index)) return;
        std::destroy_at(record);
        words[index / 64] &= ~Mask(static_cast<uint16_t>(index % 64));
    }

    /// Whether slot `index` holds a live record (false past the capacity).
    bool IsTaken(uint32_t index) const {
        return index < capacity && (words[index / 64] & Mask(static_cast<uint16_t>(index % 64))) != 0;
    }
    /// Whether the address lies in this pool's storage.
    bool Owns(const T* record) const { return record >= items && record < items + capacity; }
    /// The record in slot `index` (live or not).
    T* At(uint32_t index) const { return items + index; }
    /// Number of slots.
    uint32_t Capacity() const { return capacity; }

    /// Calls f(record) for every live record, in slot order.
    template <class F>
    void ForEachTaken(F&& f) const {
        for (uint32_t w = 0; w < wordCount; ++w) {
            uint64_t bits = words[w];
            if (w + 1 == wordCount) bits &= ~SpareMask();
            while (bits != 0) {
                const int bit = std::countl_zero(bits);
                f(*(items + w * 64 + static_cast<uint32_t>(bit)));
                bits &= ~Mask(static_cast<uint16_t>(bit));
            }
        }
    }

private:
    static constexpr uint64_t Mask(uint16_t bit) { return uint64_t{1} << (63 - bit); }
    static constexpr uint32_t Index(SlotPosition slot) { return slot.word * 64 + slot.bit; }
    // The bits of the last word past the capacity: its lowest (wordCount * 64 - capacity) bits.
    uint64_t SpareMask() const {
        const uint32_t spare = wordCount * 64 - capacity;
        return spare == 0 ? 0 : (uint64_t{1} << spare) - 1;
    }

    T* items;
    uint32_t capacity;
    uint32_t wordCount;
    uint64_t* words;
};

}  // namespace talPhys
