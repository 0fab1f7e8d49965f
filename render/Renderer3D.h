#pragma once
#include "core/BaseRenderer.h"
#include "core/ComponentRegistry.h"

namespace orv {

/// Draws a mesh with a material at its `orv::Object3D`'s transform, as one entry of the scene's
/// renderable list (kind 0). Main thread only.
class Renderer3D : public BaseRenderer {
public:
    /// The enabled 3D renderers, in the order they were enabled.
    static inline constinit ComponentRegistry<Renderer3D> instances{};

    /// No mesh, the error material, the active scene.
    Renderer3D();
    ~Renderer3D() override;

    /// Joins the owner's scene list and the owner's renderer list (the owner must be an
    /// Object3D); binds the transform for the material's pipeline.
    void OnAttach() override;
    /// Leaves the owner's renderer list; the scene list is left at destruction.
    void OnDetach() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Nothing when `newMaterial` is the handle held; otherwise the renderable's SetMaterial.
    void SetMaterial(sptr<Material*> newMaterial) override;
    /// Nothing when `newMesh` is the handle held; otherwise stores it.
    void SetMesh(sptr<Mesh*> newMesh) override;

    /// The owner's first Renderer3D, or null (scripts cache it at attach).
    static Renderer3D* FirstOf(BaseObject& object);

    bool reserved3D = false;  ///< cleared at construction; unused
};

}  // namespace orv
