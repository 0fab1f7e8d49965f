#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/Log.h"

namespace orv {

/// Something constructed in a slot of a `FactoryPool`: it remembers its slot so that its
/// destructor can hand it back.
class IFactoryObject {
public:
    IFactoryObject() = default;
    IFactoryObject(const IFactoryObject&) = delete;
    IFactoryObject& operator=(const IFactoryObject&) = delete;

    /// Gives the slot back through `FactoryHub::releaseCallback` (an empty callback throws
    /// std::bad_function_call) and forgets it. Nothing when the object holds no slot.
    virtual void ReturnToPool();

    int32_t poolIndex = -1;  ///< the slot in its pool; -1 when not pooled

protected:
    ~IFactoryObject() { poolIndex = -1; }
};

/// Objects of one type constructed in place in blocks of 64, one occupancy bit per slot. Blocks
/// are never moved or freed before the pool, so an object's address is stable for its life.
/// Slot i is element i % 64 of block i / 64. Main thread only.
template <class T>
class FactoryPool {
public:
    static constexpr int32_t kBlockSize = 64;

    /// One empty block.
    FactoryPool() {
        words.push_back(0);
        blocks.push_back(NewBlock());
    }
    /// Frees every block without running any object's destructor.
    ~FactoryPool() {
        for (T* block : blocks) ::operator delete(static_cast<void*>(block), std::align_val_t(alignof(T)));
    }
    FactoryPool(const FactoryPool&) = delete;
    FactoryPool& operator=(const FactoryPool&) = delete;

    /// Takes a free slot: the hint first (the slot after the last one handed out, or the last
    /// one freed), then the lowest free slot of the first word that has one. Sets `*newBlock`
    /// exactly when a word was appended; the caller must then append a block.
    int32_t AllocateSlot(bool* newBlock = nullptr) {
        const int32_t end = static_cast<int32_t>(words.size()) * kBlockSize;
        if (hint == end) return AppendWord(newBlock);
        if (hint >= 0 && hint < end) {
            uint64_t& word = words[static_cast<size_t>(hint / kBlockSize)];
            const uint64_t bit = uint64_t{1} << (hint % kBlockSize);
            if ((word & bit) == 0) {
                word |= bit;
                return hint++;
            }
        }
        for (size_t w = 0; w < words.size(); ++w) {
            if (words[w] == ~uint64_t{0}) continue;
            const int bit = std::countr_one(words[w]);  // the lowest clear bit
            words[w] |= uint64_t{1} << bit;
            const int32_t slot = static_cast<int32_t>(w) * kBlockSize + bit;
            hint = slot + 1;
            return slot;
        }
        return AppendWord(newBlock);
    }

    /// Allocates a slot (and a block when needed), constructs a T there and stores its slot.
    template <class... Args>
    T* Create(Args&&... args) {
        bool newBlock = false;
        const int32_t slot = AllocateSlot(&newBlock);
        if (newBlock) blocks.push_back(NewBlock());
        T* object = ::new (static_cast<void*>(SlotAddress(slot))) T(std::forward<Args>(args)...);
        object->poolIndex = slot;
        return object;
    }

    /// Frees a slot whose object was destroyed; the next allocation tries it first. Slots past
    /// the pool are ignored; an already free slot logs an error and is freed again.
    void ReleaseSlot(int32_t slot) {
        if (slot < 0) return;
        const size_t w = static_cast<size_t>(slot / kBlockSize);
        if (w >= words.size()) return;
        const uint64_t bit = uint64_t{1} << (slot % kBlockSize);
        if ((words[w] & bit) == 0) LogError("fuck");
        words[w] &= ~bit;
        hint = slot;
    }

    /// Where slot `slot` lives.
    T* SlotAddress(int32_t slot) const { return blocks[static_cast<size_t>(slot / kBlockSize)] + slot % kBlockSize; }
    /// Whether the slot is taken.
    bool IsTaken(int32_t slot) const {
        const size_t w = static_cast<size_t>(slot / kBlockSize);
        return w < words.size() && (words[w] >> (slot % kBlockSize) & 1) != 0;
    }

    std::vector<uint64_t> words;  ///< occupancy: bit b of word w set = slot w * 64 + b in use
    int32_t hint = 0;             ///< the slot tried first by the next allocation
    std::vector<T*> blocks;       ///< block w holds slots w * 64 .. w * 64 + 63

private:
    int32_t AppendWord(bool* newBlock) {
        if (newBlock != nullptr) *newBlock = true;
        words.push_back(1);
        const int32_t slot = (static_cast<int32_t>(words.size()) - 1) * kBlockSize;
        hint = slot + 1;
        return slot;
    }

    static T* NewBlock() {
        void* memory = ::operator new(sizeof(T) * kBlockSize, std::align_val_t(alignof(T)));
        std::memset(memory, 0, sizeof(T) * kBlockSize);
        return static_cast<T*>(memory);
    }
};

}  // namespace orv
