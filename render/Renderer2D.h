#pragma once
#include "core/BaseRenderer.h"
#include "core/ComponentRegistry.h"
#include "core/Vector2.h"

namespace orv {

/// Draws a mesh with a material on a canvas at its `orv::Object2D`'s transform. Not in the
/// scene's renderable list (kind 2): the canvas pass collects it from its object's renderer list.
/// Main thread only.
class Renderer2D : public BaseRenderer {
public:
    /// The enabled 2D renderers, in the order they were enabled.
    static inline constinit ComponentRegistry<Renderer2D> instances{};

    /// No mesh, the error material (for an empty handle), the active scene.
    Renderer2D();
    explicit Renderer2D(sptr<Material*> material);
    Renderer2D(sptr<Material*> material, sptr<Mesh*> mesh);
    ~Renderer2D() override;

    /// Joins the owner's renderer list (the owner must be an Object2D) and binds the transform
    /// for the material's pipeline.
    void OnAttach() override;
    /// Leaves the owner's renderer list.
    void OnDetach() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Whether `point` (canvas-normalised units, as Transform2D::GetNormalizedPosition) lies in
    /// the renderer's box, edges included: the mesh's bounds (0.5 half size without a mesh)
    /// scaled by the normalised scale around the normalised position.
    bool ContainsPoint(const Vector2& point) const;
    /// Where `point` (canvas-normalised units) falls in that box, as uv: (0, 0) at the box's
    /// minimum corner, (1, 1) at its maximum. Points outside give values outside 0..1.
    Vector2 GetUVCoordOfScreenPoint(const Vector2& point) const;

    /// The owner's first Renderer2D, or null (scripts cache it at attach).
    static Renderer2D* FirstOf(BaseObject& object);

private:
    /// Centre and half extent of the box, canvas-normalised.
    void GetBox(Vector2& centre, Vector2& halfExtent) const;
};

}  // namespace orv
