#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/BaseObject.h"
#include "core/Sptr.h"
#include "core/Vector3.h"
#include "scene/Transform2D.h"

namespace orv {

class Material;
class Renderer2D;
class Texture;

/// A 2D object (panel, text, sprite) on a canvas, laid out by its embedded Transform2D.
/// Allocated on its own and held by a handle; lives on the canvas bound when it was created.
class Object2D : public BaseObject {
public:
    /// Named object; its transform takes a GPU slot and names this object its owner.
    explicit Object2D(const std::string& objectName = "unnamed object");
    /// The same with the position written straight into the transform (no setter, no matrices).
    Object2D(float x, float y, float z, const std::string& objectName);
    Object2D(const Vector3& position, const std::string& objectName);
    /// Removes every component, leaves its canvas, then the transform goes.
    ~Object2D();

    /// A new object on the bound canvas (`Orv::boundCanvas`), taking the canvas's layer mask, in
    /// an unlocked handle. Fatal without a bound canvas.
    static sptr<Object2D*> Create();
    /// The same, locked and named.
    static sptr<Object2D*> Create(const std::string& objectName);
    /// A locked object on the bound canvas with a Renderer2D drawing a new copy of the built-in
    /// quad with `material`, or, for an empty handle, with a copy of the default material
    /// coloured white. Defined with the renderers (render library).
    static sptr<Object2D*> CreateSprite(sptr<Material*> material);

    /// Whether the main window's cursor is over an opaque enough texel of one of the attached
    /// 2D renderers, in attach order: `texture` (or, for an empty handle, the renderer's
    /// material's texture under `samplerName`) sampled where the cursor falls in the renderer's
    /// box; alpha >= `alphaThreshold` (0..1) answers true. The cursor is read as
    /// Input::GetMouseNDC reads it and taken to span the canvas. `unused` has no effect.
    /// Defined with the renderers (render library). Main thread only.
    bool IsMouseOverOpaque(bool unused, float alphaThreshold, sptr<Texture*> texture, const std::string& samplerName);

    bool Is3D() const override;
    /// Reads the transform's change back into its UI values.
    void OnTransformChanged() override;

    /// The embedded transform.
    Transform2D& GetTransform2D() { return transform2D; }

    int32_t canvasIndex = -1;              ///< position in its canvas's object list; -1 on none
    std::vector<Renderer2D*> renderers2D;  ///< attached 2D renderers, kept by the renderers
    Transform2D transform2D{true};         ///< owned; `transform` points here
};

}  // namespace orv
