/*
 * Implements the 2D renderer component. Its constructors share SetUpRenderer, and attach takes the
 * owner's scene and joins the Object2D's renderer list without entering the scene list. Enable and
 * disable add it to and remove it from the static registry that the Renderers2D update callback
 * walks. Hit tests use a box built from the mesh bounds and the Transform2D's normalised position
 * and scale.
 */
#include "render/Renderer2D.h"

#include <algorithm>

#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderableBinding.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"

namespace orv {

namespace {

[[maybe_unused]] const bool registered =
    Component::RegisterUpdateCallback(UpdateStage::Renderers2D, [] { Renderer2D::instances.UpdateAll(); });

// Half the mesh's bounds in x and y; 0.5 without a mesh.
Vector2 MeshHalfSize(const Mesh* mesh) {
    if (mesh == nullptr) return {0.5f, 0.5f};
    return {mesh->bounds.size.x / 2.0f, mesh->bounds.size.y / 2.0f};
}

}  // namespace

// SetUpRenderer takes the mesh before the material; an empty material handle becomes the error
// material.
Renderer2D::Renderer2D() { SetUpRenderer(*this, {}, {}); }

Renderer2D::Renderer2D(sptr<Material*> newMaterial) { SetUpRenderer(*this, {}, std::move(newMaterial)); }

Renderer2D::Renderer2D(sptr<Material*> newMaterial, sptr<Mesh*> newMesh) {
    SetUpRenderer(*this, std::move(newMesh), std::move(newMaterial));
}

Renderer2D::~Renderer2D() { instances.Remove(this); }

void Renderer2D::OnAttach() {
    // Replaces the active scene that SetUpRenderer stored with the owner's own scene, before
    // InitRenderable reads it.
    scene = owner->scene;
    InitRenderable(*this, Component::transform, kKind2D, nullptr);
    if (Object2D* object = owner->AsObject2D()) object->renderers2D.push_back(this);
    if (material && IRenderable::transform != nullptr) IRenderable::transform->BindTransformBuffer(material->pipeline);
}

void Renderer2D::OnDetach() {
    Object2D* object = owner->AsObject2D();
    if (object == nullptr) return;
    auto found = std::find(object->renderers2D.begin(), object->renderers2D.end(), this);
    if (found != object->renderers2D.end()) object->renderers2D.erase(found);
}

void Renderer2D::OnEnable() { instances.Add(this); }

void Renderer2D::OnDisable() { instances.Remove(this); }

void Renderer2D::GetBox(Vector2& centre, Vector2& halfExtent) const {
    const Vector2 half = MeshHalfSize(mesh.Get());
    // The cast takes the component's transform to be a Transform2D.
    const auto* placed = static_cast<const Transform2D*>(IRenderable::transform);
    if (placed == nullptr) {  // not attached: an empty box at the origin
        centre = halfExtent = Vector2(0.0f, 0.0f);
        return;
    }
    centre = placed->GetNormalizedPosition();
    const Vector2 scale = placed->GetNormalizedScale();
    // Example: mesh bounds of 2 x 1 give half size (1, 0.5), and a normalised scale of 0.5 then
    // gives a half extent of (0.5, 0.25).
    halfExtent = Vector2(half.x * scale.x, half.y * scale.y);
}

bool Renderer2D::ContainsPoint(const Vector2& point) const {
    Vector2 c, e;
    GetBox(c, e);
    return c.x - e.x <= point.x && point.x <= c.x + e.x && c.y - e.y <= point.y && point.y <= c.y + e.y;
}

Vector2 Renderer2D::GetUVCoordOfScreenPoint(const Vector2& point) const {
    Vector2 c, e;
    GetBox(c, e);
    // A zero-sized box has no inside: every point maps to its minimum corner.
    const float u = e.x != 0.0f ? (point.x - (c.x - e.x)) / (2.0f * e.x) : 0.0f;
    // With centre (0.3, 0.4) and half extent (0.5, 0.25), the point (0.3, 0.4) gives u = 0.5 / 1.0
    // = 0.5 and v = 0.25 / 0.5 = 0.5, the middle of the box.
    const float v = e.y != 0.0f ? (point.y - (c.y - e.y)) / (2.0f * e.y) : 0.0f;
    return {u, v};
}

Renderer2D* Renderer2D::FirstOf(BaseObject& object) {
    Object2D* object2D = object.AsObject2D();
    return object2D != nullptr && !object2D->renderers2D.empty() ? object2D->renderers2D.front() : nullptr;
}

}  // namespace orv
