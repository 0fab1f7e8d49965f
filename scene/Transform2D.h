#pragma once
#include <cstdint>
#include <functional>
#include <limits>

#include "core/Matrix3x4.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "scene/Transform.h"

namespace orv {

class Canvas;

/// The transform of 2D objects: a layout layer over the base transform. UI values (position and
/// scale in canvas units measured from an anchor point, a pivot in fractions of the element's
/// size, a scale mode that stretches with the canvas) are laid out forward into the transform by
/// ApplyLayout, and every change of the transform is read back into them by RecalculateLayout, so
/// both views stay current. Canvas units: the canvas spans -w/2..w/2 and -h/2..h/2 around its
/// centre, y up.
///
/// 2D transforms only take 2D parents: the generic parenting slot refuses any other parent.
class Transform2D : public Transform {
public:
    /// Offset of the anchor point from the canvas centre.
    using AnchorFunction = std::function<Vector3(Transform2D&, const Vector2&, Vector3&, const Vector3&)>;
    /// The unit `uiScale` is measured in.
    using ScaleModeFunction = std::function<Vector3(Transform2D&, const Vector2&, const Vector3&, Vector3&)>;

    /// The "keep z" markers of the UI setters.
    static constexpr float kKeepPositionZ = std::numeric_limits<float>::lowest();
    static constexpr float kKeepScaleZ = std::numeric_limits<float>::max();

    /// Anchor presets: offsets from the canvas centre. Without a canvas every preset acts as
    /// Anchor_Middle.
    static Vector3 Anchor_Middle(Transform2D&, const Vector2&, Vector3&, const Vector3&);
    static Vector3 Anchor_TopLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3&);
    static Vector3 Anchor_TopMiddle(Transform2D& t, const Vector2&, Vector3&, const Vector3&);
    static Vector3 Anchor_TopRight(Transform2D& t, const Vector2&, Vector3&, const Vector3&);
    static Vector3 Anchor_MiddleLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3&);
    static Vector3 Anchor_MiddleRight(Transform2D& t, const Vector2&, Vector3&, const Vector3&);
    static Vector3 Anchor_BottomLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3&);
    static Vector3 Anchor_BottomMiddle(Transform2D& t, const Vector2&, Vector3&, const Vector3&);
    static Vector3 Anchor_BottomRight(Transform2D& t, const Vector2&, Vector3&, const Vector3&);
    /// Scale-mode presets: the unit of `uiScale`. Without a canvas every preset acts as
    /// ScaleMode_Fixed.
    static Vector3 ScaleMode_Fixed(Transform2D&, const Vector2&, const Vector3&, Vector3&);
    static Vector3 ScaleMode_StretchX(Transform2D& t, const Vector2&, const Vector3&, Vector3&);
    static Vector3 ScaleMode_StretchY(Transform2D& t, const Vector2&, const Vector3&, Vector3&);
    static Vector3 ScaleMode_StretchXY(Transform2D& t, const Vector2&, const Vector3&, Vector3&);

    /// No GPU slot (canvases).
    Transform2D();
    /// With `takeBufferSlot` a transform pool slot is taken (2D objects).
    explicit Transform2D(bool takeBufferSlot);
    ~Transform2D() override = default;

    /// The base child update, then the child's UI values are read back when it is 2D.
    void UpdateChild(Transform* child, const int& depth) override;
    /// Parents to the 2D object's transform, adopts its canvas and lays out. Empty handle: fatal.
    void SetParent(sptr<Object2D*> object) override;
    /// Null detaches; any other parent is fatal ("Only set parent of Transform2D to another
    /// Transform2D please.").
    void SetParent(Transform* parent) override;
    /// The parenting without the refusal, then canvas adoption and layout as for a 2D object.
    void SetParent(Transform2D* parent);
    using Transform::SetParent;

    /// The pivot (`uiOrigin`, fractions of the element's size), then layout. The 2D forms keep z
    /// (the Vector2 form sets it to 0).
    void SetOrigin(float x, float y) override;
    void SetOrigin(const Vector2& xy) override;
    void SetOrigin(const Vector3& origin) override;
    void SetOrigin(float x, float y, float z) override;
    void SetOriginX(float x) override;
    void SetOriginY(float y) override;
    void SetOriginZ(float z) override;

    /// A copy of the UI position.
    Vector3 GetUiPosition() const { return uiPosition; }
    const Vector3& GetUiLocalPosition() const { return uiLocalPosition; }  ///< UI local position
    const Vector3& GetUiScale() const { return uiScale; }                  ///< UI scale
    const Vector3& GetUiLocalScale() const { return uiLocalScale; }        ///< UI local scale
    const Vector3& GetUiOrigin() const { return uiOrigin; }                ///< pivot
    /// UI position x, y and z (z kept for kKeepPositionZ), then layout.
    void SetUiPosition(float x, float y, float z = kKeepPositionZ);
    /// UI local position (z kept for kKeepPositionZ); without a parent also the UI position's x
    /// and y; then layout (world without a parent, local with one).
    void SetUiLocalPosition(float x, float y, float z = kKeepPositionZ);
    /// UI scale (z kept for kKeepScaleZ), then layout.
    void SetUiScale(float x, float y, float z = kKeepScaleZ);
    /// UI local scale x, y; without a parent also the UI scale's; then layout.
    void SetUiLocalScale(float x, float y);
    /// The pivot (z kept for kKeepPositionZ), then layout.
    void SetUiOrigin(float x, float y, float z = kKeepPositionZ);
    /// Replaces the anchor, then layout.
    void SetAnchor(AnchorFunction function);
    /// Replaces the scale mode, then layout.
    void SetScaleMode(ScaleModeFunction function);
    /// Pivot from the 3x3 anchor grid (0 top left .. 8 bottom right, 9 centre); other indices
    /// keep the pivot. Then marks dirty and lays out.
    void SetOriginFromAnchor(const uint8_t& index);
    /// SetUiPosition(x * w/2, y * h/2, keep z).
    void SetNormalizedPosition(float x, float y);
    /// World position in half-canvas units.
    Vector2 GetNormalizedPosition() const;
    /// World scale in half-canvas units.
    Vector2 GetNormalizedScale() const;
    /// A point in half-canvas units (-1..1) expressed in UI-position units.
    Vector3 ToAnchorSpace(const Vector2& point);
    /// A point in half-canvas units in this element's local units.
    Vector3 ToLocalSpace(const Vector2& point) const;

    /// UI values to transform values, then the 2D children in local mode.
    void ApplyLayout(bool world);
    /// Transform values to UI values.
    void RecalculateLayout();
    /// When dirty: clears the bit and, with a slot and a descriptor set, uploads the world matrix.
    void UpdateGpuBuffer();

    /// The size of `canvas` in UI units; (0, 0) without one.
    Vector2 GetCanvasSize() const;

    Vector2 reservedOffset{0, 0};          ///< not read by the layout
    float reservedFactor = 1.0f;           ///< not read by the layout
    Vector3 uiPosition{0, 0, 0};           ///< canvas units from the anchor point, at the pivot
    Vector3 uiLocalPosition{0, 0, 0};      ///< the same relative to the parent, no anchor
    Vector3 uiScale{1, 1, 1};              ///< in units of the scale mode
    Vector3 uiLocalScale{1, 1, 1};         ///< relative to the parent
    Matrix3x4 reservedMatrix = Matrix3x4::identity;  ///< not read by the layout
    Vector3 uiOrigin{0, 0, 0};             ///< pivot: (0, 0) centre, (-0.5, 0.5) top-left corner
    AnchorFunction anchor = &Transform2D::Anchor_Middle;           ///< empty skips the anchor
    ScaleModeFunction scaleMode = &Transform2D::ScaleMode_Fixed;   ///< empty skips the scale mode
    uint8_t reservedByte = 0;              ///< not read by the layout
    Canvas* canvas = nullptr;              ///< laid out against; set by the canvas and by parenting

private:
    /// Half the canvas size, or false without a canvas.
    bool HalfCanvas(Vector2& half) const;
    void StoreUiOrigin(const Vector3& value, uint8_t mask);
    /// Parenting steps shared by the two 2D parenting forms after the base parenting.
    void AdoptParentCanvas(const Transform2D* parentTransform);
};

/// The root transform of a canvas: every setter also refreshes its canvas's layout.
class CanvasTransform2D : public Transform2D {
public:
    CanvasTransform2D() = default;

    Canvas* owningCanvas = nullptr;  ///< the canvas this is the root of; set by canvas creation

protected:
    /// Refreshes the owning canvas after every origin, position, scale and rotation setter.
    void AfterSetter() override;
};

}  // namespace orv
