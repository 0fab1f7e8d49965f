#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace orv {

/// One component type's list of enabled instances (plain pointers, in the order they were
/// enabled) and its per-frame walk. Instances add themselves in `OnEnable` and leave in
/// `OnDisable`.
///
/// The walk is safe against the registry changing under it: an instance added during the walk
/// gets its first update next frame; an instance removed during the walk is not updated after its
/// removal; every other instance is updated exactly once, even when an earlier entry is erased.
/// Main thread only; one walk at a time.
template <class T>
class ComponentRegistry {
public:
    /// Appends the instance at the end.
    void Add(T* item) { items.push_back(item); }

    /// Erases the first entry equal to `item`, keeping the order of the others; nothing when it
    /// is absent.
    void Remove(T* item) {
        auto found = std::find(items.begin(), items.end(), item);
        if (found == items.end()) return;
        const size_t position = static_cast<size_t>(found - items.begin());
        items.erase(found);
        // Keep a running walk on the same entries: the cursor and the end move down with them.
        if (position < walkCursor) --walkCursor;
        if (position < walkEnd) --walkEnd;
    }

    /// Calls `Update` of every instance that was enabled when the walk began.
    void UpdateAll() {
        walkCursor = 0;
        walkEnd = items.size();
        while (walkCursor < walkEnd && walkCursor < items.size()) {
            T* item = items[walkCursor++];
            item->Update();
        }
        walkCursor = walkEnd = 0;
    }

    /// The enabled instances, in the order they were enabled.
    const std::vector<T*>& Items() const { return items; }
    /// Number of enabled instances.
    size_t Count() const { return items.size(); }

private:
    std::vector<T*> items;
    size_t walkCursor = 0;  // next entry the running walk updates
    size_t walkEnd = 0;     // entries at or past this were added during the walk
};

}  // namespace orv
