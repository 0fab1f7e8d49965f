#pragma once
// A scene object for core tests: it adds and removes components in the engine's order, the
// way the concrete scene objects do, without needing scenes, canvases or pools.
#include <memory>

#include "core/BaseObject.h"
#include "core/Component.h"

namespace orv::test {

class StandInObject : public BaseObject {
public:
    explicit StandInObject(bool threeD = false) : threeD(threeD) {}
    ~StandInObject() {
        while (!components.empty()) RemoveComponent(0);
    }

    bool Is3D() const override { return threeD; }

    /// Make, wrap in a locked handle of the concrete type, set transform and owner, attach, enable.
    template <class T>
    sptr<T*> AddComponent() {
        sptr<T*> handle(new T, 0);
        components.push_back(std::make_unique<sptr<Component*>>(handle));
        components.back()->Lock();
        handle->transform = transform;
        handle->owner = this;
        handle->OnAttach();
        handle->OnEnable();
        return handle;
    }

    /// Disable, detach, clear the owner, destroy now, drop the entry.
    void RemoveComponent(size_t index) {
        sptr<Component*>& entry = *components[index];
        Component* component = entry.Get();
        component->OnDisable();
        component->OnDetach();
        component->owner = nullptr;
        entry.Destroy();
        components.erase(components.begin() + static_cast<std::ptrdiff_t>(index));
    }

private:
    bool threeD;
};

}  // namespace orv::test
