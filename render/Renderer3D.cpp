/*
 * Implements the 3D renderer component in the same way as the 2D one, with two differences. Attach
 * registers it as kind 3D, so it also joins its scene's renderable list. SetMaterial and SetMesh
 * skip the base work when the same handle is passed again.
 */
#include "render/Renderer3D.h"

#include <algorithm>

#include "render/Material.h"
#include "render/RenderableBinding.h"
#include "scene/Object3D.h"
#include "scene/Transform.h"

namespace orv {

namespace {

[[maybe_unused]] const bool registered =
    Component::RegisterUpdateCallback(UpdateStage::Renderers3D, [] { Renderer3D::instances.UpdateAll(); });

}  // namespace

Renderer3D::Renderer3D() { SetUpRenderer(*this, {}, {}); }

Renderer3D::~Renderer3D() { instances.Remove(this); }

void Renderer3D::OnAttach() {
    // The owner's scene must be stored before InitRenderable, which adds the renderable to that
    // scene's list.
    scene = owner->scene;
    InitRenderable(*this, Component::transform, kKind3D, nullptr);
    if (Object3D* object = owner->AsObject3D()) object->renderers3D.push_back(this);
    if (material && IRenderable::transform != nullptr) IRenderable::transform->BindTransformBuffer(material->pipeline);
}

void Renderer3D::OnDetach() {
    Object3D* object = owner->AsObject3D();
    if (object == nullptr) return;
    auto found = std::find(object->renderers3D.begin(), object->renderers3D.end(), this);
    if (found != object->renderers3D.end()) object->renderers3D.erase(found);
}

void Renderer3D::OnEnable() { instances.Add(this); }

void Renderer3D::OnDisable() { instances.Remove(this); }

void Renderer3D::SetMaterial(sptr<Material*> newMaterial) {
    if (newMaterial == material) return;
    IRenderable::SetMaterial(std::move(newMaterial));
}

void Renderer3D::SetMesh(sptr<Mesh*> newMesh) {
    if (newMesh == mesh) return;
    IRenderable::SetMesh(std::move(newMesh));
}

Renderer3D* Renderer3D::FirstOf(BaseObject& object) {
    Object3D* object3D = object.AsObject3D();
    // front() is the renderer attached earliest, since attach appends to the list.
    return object3D != nullptr && !object3D->renderers3D.empty() ? object3D->renderers3D.front() : nullptr;
}

}  // namespace orv
