/*
 * A base object takes its scene from activeSceneSource when constructed and keeps its name in a
 * fixed buffer. Components are removed by index or by pointer. Each removal runs OnDisable and
 * OnDetach, clears the owner and destroys the handle before erasing the entry.
 */
#include "core/BaseObject.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"

namespace orv {

BaseObject::BaseObject() {
    scene = activeSceneSource != nullptr ? activeSceneSource() : nullptr;
    SetName("unnamed object");
}

BaseObject::~BaseObject() = default;

bool BaseObject::Is3D() const { return false; }

void BaseObject::OnTransformChanged() {}

void BaseObject::RemoveComponent(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= components.size()) {
        LogWarning("Attempted to remove component that was not present.");
        return;
    }
    // The entry stays listed until the component is gone, so its lifecycle calls still find it.
    sptr<Component*>& handle = *components[static_cast<size_t>(index)];
    if (Component* component = handle.Get()) {
        component->OnDisable();
        component->OnDetach();
        component->owner = nullptr;
    }
    handle.Destroy();
    components.erase(components.begin() + index);
}

// A null target never matches, so it only logs the warning.
void BaseObject::RemoveComponentObject(const Component* target) {
    for (size_t i = 0; i < components.size(); ++i) {
        if (target != nullptr && components[i]->Get() == target) {
            RemoveComponent(static_cast<int32_t>(i));
            return;
        }
    }
    LogWarning("Attempted to remove component that was not present.");
}

std::string BaseObject::GetName() const { return std::string(name); }

void BaseObject::SetName(const std::string& newName) {
    // Longer names are cut to kMaxNameLength. The remaining bytes are zeroed, so GetName stops at
    // the copy's end.
    const size_t length = std::min(newName.size(), kMaxNameLength);
    std::memcpy(name, newName.data(), length);
    std::memset(name + length, 0, sizeof(name) - length);
}

}  // namespace orv
