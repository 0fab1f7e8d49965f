#pragma once
#include <cmath>

#include "core/Vector3.h"
#include "scene/Octree.h"

namespace orv {

/// Where a value's entry sits in an octree. Moves and removal always start from the position
/// at which the entry was really stored, so the entry is found even when its owner moved while
/// the index was switched off, and no pointer is left behind when the owner goes.
template <class T>
class OctreeEntry {
public:
    /// Puts the value's entry at `position` in `target`, moving it from where it is stored there
    /// (inserting it when it is not). A non-finite position is refused by the octree with a
    /// logged error; the entry then stays where it was.
    void Place(octree<T, 8>& target, const T& value, const Vector3& position) {
        if (tree != nullptr && tree != &target) Leave(value);
        target.Move(value, tree != nullptr ? at : position, position);
        if (!(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))) return;
        tree = &target;
        at = position;
    }
    /// Removes the entry from where it is stored.
    void Leave(const T& value) {
        if (tree != nullptr) tree->Remove(value, at);
        tree = nullptr;
    }
    /// Drops the record without touching the octree (its owner is gone or no longer kept).
    void Forget() { tree = nullptr; }
    /// Whether an entry is stored, and where.
    bool IsPlaced() const { return tree != nullptr; }
    const Vector3& Position() const { return at; }

private:
    octree<T, 8>* tree = nullptr;
    Vector3 at{0, 0, 0};
};

}  // namespace orv
