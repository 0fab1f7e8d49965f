/*
 * Base lifecycle operations do nothing; the stage table maps each UpdateStage to one
 * registry-walking callback, which UpdateAll runs in stage order.
 */
#include "core/Component.h"

namespace orv {

void* Component::Reserved() { return nullptr; }
Component::~Component() = default;
void Component::OnAttach() {}
void Component::OnDetach() {}
void Component::Update() {}
void Component::OnEnable() {}
void Component::OnDisable() {}

bool Component::RegisterUpdateCallback(UpdateStage stage, UpdateCallback callback) {
    const auto index = static_cast<std::size_t>(stage);
    // A stage outside the table installs nothing and returns false; a later registration for a
    // stage replaces the earlier one.
    if (index >= updateCallbacks.size()) return false;
    updateCallbacks[index] = callback;
    return true;
}

void Component::UpdateAll() {
    for (UpdateCallback callback : updateCallbacks) {
        if (callback != nullptr) callback();
    }
}

}  // namespace orv
