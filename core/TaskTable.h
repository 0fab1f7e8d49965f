#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orv::Task {

/// Task ids to their completion records: an open-addressed table with linear probing in Robin
/// Hood order. Ids are handed out in sequence, so the id itself is the hash: live ids sit side by
/// side at their home slots, and a lookup, an insertion and a removal each touch a slot or two.
/// Robin Hood order (along a run of occupied slots, entries never sit closer to home than the
/// one before them, counting from that one's home) lets a lookup of a missing id and the
/// backward shift of a removal stop early instead of scanning the whole run, which with
/// sequential ids can be every live task. No allocation per entry once the table has grown to
/// the number of live tasks, and a task that is never collected costs one slot, not the span of
/// ids after it. Not thread-safe; values are not owned.
/// Invariant: the table is at most half full, so every run ends at an empty slot.
template <typename V>
class TaskTable {
public:
    /// The value stored under `id`, or null.
    V* Find(int64_t id) const {
        const size_t i = IndexOf(id);
        return i == kNone ? nullptr : slots[i].value;
    }

    /// Stores `value` (not null) under `id`, which is not stored yet.
    void Insert(int64_t id, V* value) {
        if ((count + 1) * 2 > slots.size()) Grow();
        Place(Slot{id, value});
        ++count;
    }

    /// Removes `id` and returns its value, or null when it was not stored.
    V* Erase(int64_t id) {
        size_t hole = IndexOf(id);
        if (hole == kNone) return nullptr;
        V* value = slots[hole].value;
        // Backward shift: the entries after the hole that are away from home move up by one,
        // up to the first empty slot or entry at home.
        for (size_t next = Next(hole); slots[next].value != nullptr && Distance(next) != 0; next = Next(next)) {
            slots[hole] = slots[next];
            hole = next;
        }
        slots[hole] = Slot{};
        --count;
        return value;
    }

    /// Number of stored ids.
    size_t Size() const { return count; }

    /// Calls f(id, value) for every entry, then empties the table.
    template <typename F>
    void Drain(F&& f) {
        for (Slot& slot : slots)
            if (slot.value != nullptr) f(slot.id, slot.value);
        slots.assign(slots.size(), Slot{});
        count = 0;
    }

private:
    struct Slot {
        int64_t id = 0;
        V* value = nullptr;  ///< null marks an empty slot
    };
    static constexpr size_t kNone = ~size_t{0};
    static constexpr size_t kInitialSlots = 64;  // a power of two, as every later size

    size_t Home(int64_t id) const { return static_cast<size_t>(id) & (slots.size() - 1); }
    size_t Next(size_t i) const { return (i + 1) & (slots.size() - 1); }
    // How far the entry in slot i sits from its home slot.
    size_t Distance(size_t i) const { return (i - Home(slots[i].id)) & (slots.size() - 1); }

    size_t IndexOf(int64_t id) const {
        if (slots.empty()) return kNone;
        for (size_t i = Home(id), distance = 0;; i = Next(i), ++distance) {
            if (slots[i].value == nullptr || Distance(i) < distance) return kNone;
            if (slots[i].id == id) return i;
        }
    }

    // Walks from the entry's home; an entry closer to its own home than this one is to its home
    // gives up its slot and is carried on instead.
    void Place(Slot entry) {
        for (size_t i = Home(entry.id), distance = 0;; i = Next(i), ++distance) {
            if (slots[i].value == nullptr) {
                slots[i] = entry;
                return;
            }
            const size_t resident = Distance(i);
            if (resident < distance) {
                std::swap(slots[i], entry);
                distance = resident;
            }
        }
    }

    void Grow() {
        std::vector<Slot> old(slots.empty() ? kInitialSlots : slots.size() * 2);
        old.swap(slots);
        for (const Slot& slot : old)
            if (slot.value != nullptr) Place(slot);
    }

    std::vector<Slot> slots;
    size_t count = 0;
};

}  // namespace orv::Task
