#pragma once
// Numbered slots that each own one small uniform buffer of sizeof(T) bytes and a CPU copy of T,
// for per-object data many objects need at once. A slot's buffer lives as long as the pool, so
// objects that come and go never create or free GPU buffers. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Log.h"
#include "gpu/memory/Buffer.h"
#include "gpu/memory/SlotBitmap.h"

namespace orv {

template <class T>
class BufferPool {
public:
    /// One slot: its GPU buffer (UniformHost, sizeof(T) bytes) and its CPU copy.
    struct Entry {
        int32_t index = 0;
        vk::Buffer buffer;
        T* data = nullptr;  ///< owned
    };

    /// A pool whose new slots start with `payload` on the GPU and in their CPU copy.
    explicit BufferPool(const T& payload = T{}) : payload(payload) {}
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;
    ~BufferPool() { DeleteEntries(); }

    /// Sizes the pool for `slots` slots (the second argument has no effect).
    void Init(uint32_t slots, uint32_t /*unused*/ = 0) { Resize(slots); }

    /// Grows the pool to `slots` rounded up to a multiple of 16, each new slot with a created
    /// and filled buffer. A pool never shrinks.
    void Resize(uint32_t slots) {
        const uint32_t target = (slots + SlotBitmap::kWordSlots - 1) / SlotBitmap::kWordSlots * SlotBitmap::kWordSlots;
        for (uint32_t i = static_cast<uint32_t>(entries.size()); i < target; ++i) entries.push_back(MakeEntry(i));
        occupancy.SetWordCount(target / SlotBitmap::kWordSlots);
    }

    /// The first free slot; a full pool grows by `growthStep` slots (rounded up to 16).
    int32_t Allocate() {
        if (const auto slot = occupancy.Take()) return static_cast<int32_t>(*slot);
        const auto first = static_cast<uint32_t>(entries.size());
        Resize(first + static_cast<uint32_t>(growthStep));
        occupancy.Set(first);
        return static_cast<int32_t>(first);
    }

    /// Gives `slot` back; its buffer and copy stay for the next owner to overwrite. A slot
    /// outside the pool is logged.
    void Free(uint32_t slot) {
        if (!occupancy.Clear(slot))
            LogError("BufferPool::Free(): slot " + std::to_string(slot) + " is outside the pool of " +
                     std::to_string(occupancy.SlotCount()) + " slots.");
    }

    /// The entry of `slot`.
    Entry* GetEntry(uint32_t slot) { return entries[slot]; }
    /// Whether `slot` is handed out.
    bool IsTaken(uint32_t slot) const { return occupancy.IsTaken(slot); }
    uint32_t SlotCount() const { return static_cast<uint32_t>(entries.size()); }
    uint32_t WordCount() const { return occupancy.WordCount(); }

    /// Frees every slot's buffer and copy (engine shutdown) and leaves the pool empty, with no
    /// slot taken; Init sizes it again for a new device.
    void Clear() {
        for (Entry* entry : entries)
            if (!entry->buffer.IsNull()) Graphics::FreeBuffer(&entry->buffer);
        DeleteEntries();
        occupancy = SlotBitmap{};
    }

    int32_t growthStep = 10;  ///< slots added when full (before rounding up to 16)

private:
    Entry* MakeEntry(uint32_t index) {
        auto* entry = new Entry();
        entry->index = static_cast<int32_t>(index);
        Graphics::CreateBuffer(sizeof(T), &entry->buffer, Graphics::BufferType_UniformHost);
        Graphics::BufferData(&entry->buffer, 0, sizeof(T), &payload);
        entry->data = new T(payload);
        return entry;
    }
    void DeleteEntries() {
        for (Entry* entry : entries) {
            delete entry->data;
            delete entry;
        }
        entries.clear();
    }

    std::vector<Entry*> entries;
    SlotBitmap occupancy;
    T payload;
};

}  // namespace orv
