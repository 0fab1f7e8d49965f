#pragma once
// Occupancy of numbered slots in 16-bit words: slot s is bit 15 − (s mod 16) of word s / 16
// (the most significant bit is the word's first slot); 1 = taken.
#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

class SlotBitmap {
public:
    /// Slots per word.
    static constexpr uint32_t kWordSlots = 16;

    /// Grows (or cuts) the bitmap to `words` words; new words are free.
    void SetWordCount(uint32_t words) { words_.resize(words, 0); }
    /// Takes the first free slot, scanning words in order and skipping full ones; none when all
    /// are taken.
    std::optional<uint32_t> Take();
    /// Marks `slot` taken.
    void Set(uint32_t slot) { words_[slot / kWordSlots] |= Bit(slot); }
    /// Marks `slot` free; false when `slot` is outside the bitmap.
    bool Clear(uint32_t slot);
    /// Whether `slot` is taken.
    bool IsTaken(uint32_t slot) const { return slot < SlotCount() && (words_[slot / kWordSlots] & Bit(slot)) != 0; }

    uint32_t WordCount() const { return static_cast<uint32_t>(words_.size()); }
    uint32_t SlotCount() const { return WordCount() * kWordSlots; }
    const std::vector<uint16_t>& Words() const { return words_; }

private:
    static uint16_t Bit(uint32_t slot) { return static_cast<uint16_t>(0x8000u >> (slot % kWordSlots)); }
    std::vector<uint16_t> words_;
};

}  // namespace orv
