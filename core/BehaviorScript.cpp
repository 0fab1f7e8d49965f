/*
 * Runs scripts each frame: the static initialiser installs UpdateScripts at stage BehaviorScripts,
 * so Component::UpdateAll walks the shared `scripts` registry and calls each enabled script's
 * OnUpdate. OnEnable joins that registry and OnDisable or destruction leaves it. Attach caches the
 * owner's pointers before OnStart.
 */
#include "core/BehaviorScript.h"

#include "core/BaseObject.h"

namespace orv {

// Registered here, beside the constructor's virtual table, so the callback is linked into every
// program that uses scripts.
[[maybe_unused]] static const bool scriptsRegistered =
    Component::RegisterUpdateCallback(UpdateStage::BehaviorScripts, &BehaviorScript::UpdateScripts);

// Remove does nothing when OnDisable already took the script out.
BehaviorScript::~BehaviorScript() { scripts.Remove(this); }

void BehaviorScript::OnAttach() {
    Component::OnAttach();
    object = owner;
    // With no owner the caches stay null, but OnStart still runs.
    if (object != nullptr) {
        if (object->Is3D()) {
            if (firstRenderer3D != nullptr) renderer3D = firstRenderer3D(*object);
        } else {
            if (firstRenderer2D != nullptr) renderer2D = firstRenderer2D(*object);
        }
        transform = object->transform;
    }
    OnStart();
}

void BehaviorScript::OnDetach() {
    Component::OnDetach();
    OnStop();
}

void BehaviorScript::Update() { OnUpdate(); }

void BehaviorScript::OnEnable() { scripts.Add(this); }

void BehaviorScript::OnDisable() { scripts.Remove(this); }

void BehaviorScript::OnStart() {}
void BehaviorScript::OnStop() {}
void BehaviorScript::OnUpdate() {}

void BehaviorScript::UpdateScripts() { scripts.UpdateAll(); }

}  // namespace orv
