#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace orv {

/// Fixed-capacity ring that keeps the newest items of a stream, overwriting the oldest.
/// Item 0 is the oldest; item Count()-1 the newest. Not thread-safe: one thread at a time.
/// Invariants: count <= capacity, head < capacity.
template <typename T>
class RingBuffer {
public:
    /// Allocates `capacity` default-constructed slots. A capacity of 0 is refused.
    explicit RingBuffer(uint32_t capacity) : slots(nullptr), capacity(capacity), head(0), count(0) {
        if (capacity == 0) throw std::invalid_argument("RingBuffer capacity must be at least 1.");
        slots = std::make_unique<T[]>(capacity);
    }

    RingBuffer(const RingBuffer& other) : RingBuffer(other.capacity) {
        for (uint32_t i = 0; i < capacity; ++i) slots[i] = other.slots[i];
        head = other.head;
        count = other.count;
    }
    RingBuffer& operator=(const RingBuffer& other) {
        if (this != &other) {
            RingBuffer copy(other);
            std::swap(slots, copy.slots);
            capacity = copy.capacity;
            head = copy.head;
            count = copy.count;
        }
        return *this;
    }

    /// Stores a copy of the item; when full, replaces the oldest item.
    void Push(const T& item) {
        slots[head] = item;
        ++head;
        if (count < capacity) ++count;
        if (head == capacity) head = 0;
    }

    /// The i-th stored item, 0 = oldest. Indices at or past Count() wrap modulo Count().
    /// Throws std::out_of_range("Index out of range.") on an empty ring.
    T& At(uint32_t i) {
        if (count == 0) throw std::out_of_range("Index out of range.");
        return slots[((i % count) + head) % count];
    }
    const T& At(uint32_t i) const { return const_cast<RingBuffer*>(this)->At(i); }

    /// Number of stored items, at most Capacity().
    uint32_t Count() const { return count; }
    uint32_t Capacity() const { return capacity; }

private:
    std::unique_ptr<T[]> slots;
    uint32_t capacity;
    uint32_t head;  // slot the next push writes
    uint32_t count;
};

}  // namespace orv
