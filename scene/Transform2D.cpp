/*
 * Lays out 2D elements against a canvas. UI values are a position measured from an anchor point, a
 * scale in the scale mode's unit and a pivot in fractions of the element's size. ApplyLayout turns
 * them into the base transform's position and scale, and RecalculateLayout turns the transform's
 * values back into UI values. The anchor and scale-mode presets read only the canvas size. Every
 * UI setter ends in ApplyLayout, which also re-reads and lays out the 2D children in local mode,
 * so a change runs down the tree. Parenting copies the parent's canvas before laying out.
 */
#include "scene/Transform2D.h"

#include "core/Fatal.h"
#include "scene/CanvasLink.h"
#include "scene/Object2D.h"
#include "scene/TransformGpu.h"

namespace orv {

// --- presets ---

namespace {

/// The anchor offset (fx * w/2, fy * h/2, 0); zero without a canvas.
Vector3 AnchorAt(const Transform2D& t, float fx, float fy) {
    // For an 800 x 600 canvas, TopLeft (-1, 1) gives (-400, 300, 0), the canvas's top-left corner
    // seen from its centre.
    const Vector2 size = CanvasLink::SizeOf(t.canvas);
    if (t.canvas == nullptr) return {0, 0, 0};
    return {fx * size.x * 0.5f, fy * size.y * 0.5f, 0};
}

/// The scale unit (stretch x ? w/2 : 1, stretch y ? h/2 : 1, 1); (1, 1, 1) without a canvas.
Vector3 ScaleUnit(const Transform2D& t, bool stretchX, bool stretchY) {
    if (t.canvas == nullptr) return {1, 1, 1};
    const Vector2 size = CanvasLink::SizeOf(t.canvas);
    // With an 800-wide canvas StretchX gives (400, 1, 1), so a uiScale.x of 0.5 lays out as a
    // world scale of 200.
    return {stretchX ? size.x * 0.5f : 1.0f, stretchY ? size.y * 0.5f : 1.0f, 1.0f};
}

}  // namespace

// The presets use only the transform's canvas; the size, position and scale arguments are ignored.
Vector3 Transform2D::Anchor_Middle(Transform2D&, const Vector2&, Vector3&, const Vector3&) { return {0, 0, 0}; }
Vector3 Transform2D::Anchor_TopLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3&) { return AnchorAt(t, -1, 1); }
Vector3 Transform2D::Anchor_TopMiddle(Transform2D& t, const Vector2&, Vector3&, const Vector3&) { return AnchorAt(t, 0, 1); }
Vector3 Transform2D::Anchor_TopRight(Transform2D& t, const Vector2&, Vector3&, const Vector3&) { return AnchorAt(t, 1, 1); }
Vector3 Transform2D::Anchor_MiddleLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3&) { return AnchorAt(t, -1, 0); }
Vector3 Transform2D::Anchor_MiddleRight(Transform2D& t, const Vector2&, Vector3&, const Vector3&) { return AnchorAt(t, 1, 0); }
Vector3 Transform2D::Anchor_BottomLeft(Transform2D& t, const Vector2&, Vector3&, const Vector3&) { return AnchorAt(t, -1, -1); }
Vector3 Transform2D::Anchor_BottomMiddle(Transform2D& t, const Vector2&, Vector3&, const Vector3&) { return AnchorAt(t, 0, -1); }
Vector3 Transform2D::Anchor_BottomRight(Transform2D& t, const Vector2&, Vector3&, const Vector3&) { return AnchorAt(t, 1, -1); }

Vector3 Transform2D::ScaleMode_Fixed(Transform2D&, const Vector2&, const Vector3&, Vector3&) { return {1, 1, 1}; }
Vector3 Transform2D::ScaleMode_StretchX(Transform2D& t, const Vector2&, const Vector3&, Vector3&) { return ScaleUnit(t, true, false); }
Vector3 Transform2D::ScaleMode_StretchY(Transform2D& t, const Vector2&, const Vector3&, Vector3&) { return ScaleUnit(t, false, true); }
Vector3 Transform2D::ScaleMode_StretchXY(Transform2D& t, const Vector2&, const Vector3&, Vector3&) { return ScaleUnit(t, true, true); }

// --- construction, parenting ---

Transform2D::Transform2D() : Transform2D(false) {}

Transform2D::Transform2D(bool takeBufferSlot) : Transform(takeBufferSlot) {}

Vector2 Transform2D::GetCanvasSize() const { return CanvasLink::SizeOf(canvas); }

// half is filled even without a canvas; the callers in this file ignore the returned flag.
bool Transform2D::HalfCanvas(Vector2& half) const {
    half = GetCanvasSize() * 0.5f;
    return canvas != nullptr;
}

void Transform2D::UpdateChild(Transform* child, const int& depth) {
    Transform::UpdateChild(child, depth);
    // Reading back rather than laying out keeps the child's UI values in step with the transform
    // the base update produced.
    if (auto* child2D = dynamic_cast<Transform2D*>(child)) child2D->RecalculateLayout();
}

void Transform2D::AdoptParentCanvas(const Transform2D* parentTransform) {
    // A null parent keeps the current canvas, but the world layout still runs so the element is
    // placed by its UI values.
    if (parentTransform != nullptr) canvas = parentTransform->canvas;
    ApplyLayout(true);
}

void Transform2D::SetParent(sptr<Object2D*> object) {
    Transform::SetParent(object);  // holds the handle until the end; empty is fatal
    AdoptParentCanvas(&object->GetTransform2D());
}

void Transform2D::SetParent(Transform* newParent) {
    // Only a null parent gets past this; detaching keeps the canvas and runs no layout.
    if (newParent != nullptr) FatalError("Only set parent of Transform2D to another Transform2D please.");
    Reparent(nullptr);
}

void Transform2D::SetParent(Transform2D* newParent) {
    Reparent(newParent);
    AdoptParentCanvas(newParent);
}

// --- pivot ---

void Transform2D::StoreUiOrigin(const Vector3& value, uint8_t mask) {
    if (mask & kX) uiOrigin.x = value.x;
    if (mask & kY) uiOrigin.y = value.y;
    if (mask & kZ) uiOrigin.z = value.z;
    // Layout runs before AfterSetter, so a canvas root refreshes its canvas with the new pivot
    // already applied.
    ApplyLayout(true);
    AfterSetter();
}

void Transform2D::SetOrigin(float x, float y) { StoreUiOrigin({x, y, 0}, kXY); }
// Unlike the two-float form, which keeps z, this form writes z = 0 under the full mask.
void Transform2D::SetOrigin(const Vector2& xy) { StoreUiOrigin({xy.x, xy.y, 0}, kXYZ); }
void Transform2D::SetOrigin(const Vector3& value) { StoreUiOrigin(value, kXYZ); }
void Transform2D::SetOrigin(float x, float y, float z) { StoreUiOrigin({x, y, z}, kXYZ); }
// The single-axis forms pass zeros for the other axes, but the mask stores only the named one.
void Transform2D::SetOriginX(float x) { StoreUiOrigin({x, 0, 0}, kX); }
void Transform2D::SetOriginY(float y) { StoreUiOrigin({0, y, 0}, kY); }
void Transform2D::SetOriginZ(float z) { StoreUiOrigin({0, 0, z}, kZ); }

void Transform2D::SetUiOrigin(float x, float y, float z) {
    // The position marker, not kKeepScaleZ, means keep z here.
    StoreUiOrigin({x, y, z}, z == kKeepPositionZ ? kXY : kXYZ);
}

void Transform2D::SetOriginFromAnchor(const uint8_t& index) {
    // Row-major 3x3 grid, top row first: index 2 gives (0.5, 0.5), the top-right corner; index 9
    // repeats the centre.
    static constexpr float kGrid[10][2] = {{-0.5f, 0.5f},  {0, 0.5f},  {0.5f, 0.5f},  {-0.5f, 0}, {0, 0},
                                           {0.5f, 0},      {-0.5f, -0.5f}, {0, -0.5f}, {0.5f, -0.5f}, {0, 0}};
    // Indices 10 and above leave the pivot as it is but still mark dirty and lay out.
    if (index < 10) SetUiOrigin(kGrid[index][0], kGrid[index][1], kKeepPositionZ);
    SetDirty(true);
    ApplyLayout(true);
}

// --- UI values ---

void Transform2D::SetUiPosition(float x, float y, float z) {
    uiPosition.x = x;
    uiPosition.y = y;
    if (z != kKeepPositionZ) uiPosition.z = z;
    ApplyLayout(true);
}

void Transform2D::SetUiLocalPosition(float x, float y, float z) {
    uiLocalPosition.x = x;
    uiLocalPosition.y = y;
    if (z != kKeepPositionZ) uiLocalPosition.z = z;
    // Without a parent, local and world coincide, so the world UI values are mirrored and the
    // world path (anchor and scale mode) lays the element out; with a parent only the local path
    // runs.
    if (parent == nullptr) {
        uiPosition.x = x;
        uiPosition.y = y;
    }
    ApplyLayout(parent == nullptr);
}

void Transform2D::SetUiScale(float x, float y, float z) {
    // The scale marker is the largest float and the position marker the lowest, so each setter
    // checks its own.
    if (z != kKeepScaleZ) uiScale.z = z;
    uiScale.x = x;
    uiScale.y = y;
    ApplyLayout(true);
}

void Transform2D::SetUiLocalScale(float x, float y) {
    uiLocalScale.x = x;
    uiLocalScale.y = y;
    if (parent == nullptr) {
        uiScale.x = x;
        uiScale.y = y;
    }
    ApplyLayout(parent == nullptr);
}

void Transform2D::SetAnchor(AnchorFunction function) {
    anchor = std::move(function);
    ApplyLayout(true);
}

void Transform2D::SetScaleMode(ScaleModeFunction function) {
    scaleMode = std::move(function);
    ApplyLayout(true);
}

void Transform2D::SetNormalizedPosition(float x, float y) {
    Vector2 half;
    HalfCanvas(half);
    // On an 800 x 600 canvas, (1, -1) gives a UI position of (400, -300).
    SetUiPosition(x * half.x, y * half.y, kKeepPositionZ);
}

Vector2 Transform2D::GetNormalizedPosition() const {
    Vector2 half;
    HalfCanvas(half);
    // This reads the transform's position, so the anchor and pivot offsets are included, unlike in
    // uiPosition.
    return {position.x / half.x, position.y / half.y};
}

Vector2 Transform2D::GetNormalizedScale() const {
    Vector2 half;
    HalfCanvas(half);
    return {scale.x / half.x, scale.y / half.y};
}

Vector3 Transform2D::ToAnchorSpace(const Vector2& point) {
    Vector2 half;
    HalfCanvas(half);
    Vector3 q(point.x * half.x, point.y * half.y, 0);
    if (anchor) {
        // The anchor takes its position by non-const reference, so a copy keeps uiPosition
        // untouched.
        Vector3 at = uiPosition;
        // TopLeft on 800 x 600: point (-1, 1) becomes (-400, 300) minus the anchor (-400, 300),
        // which is (0, 0).
        q = q - anchor(*this, Vector2(1, 1), at, uiScale);
    }
    return {q.x, q.y, 0};
}

Vector3 Transform2D::ToLocalSpace(const Vector2& point) const {
    Vector2 half;
    HalfCanvas(half);
    return worldMatrix.Inverse().MultiplyPoint(Vector3(point.x * half.x, point.y * half.y, 0));
}

// --- layout ---

void Transform2D::ApplyLayout(bool world) {
    Vector3 s = world ? uiPosition : uiLocalPosition;
    Vector3 sc = world ? uiScale : uiLocalScale;
    // The scale mode runs first so the anchor receives the final scale. On an 800 x 600 canvas,
    // StretchX with uiScale (0.5, 100, 1) gives sc (200, 100, 1).
    if (world && scaleMode) sc *= scaleMode(*this, GetCanvasSize(), s, sc);
    if (world && anchor) s += anchor(*this, Vector2(1, 1), s, sc);
    if (world) {
        SetScale(sc);
        // The pivot shift is in world units. With TopLeft, uiPosition (0, 0) and uiOrigin (-0.5,
        // 0.5), s is (-400, 300) and the position is (-400 + 100, 300 - 50) = (-300, 250).
        SetPosition(s.x - uiOrigin.x * sc.x, s.y - uiOrigin.y * sc.y, s.z);
    } else {
        SetLocalScale(sc.x, sc.y, sc.z);
        // Local mode applies no anchor or scale mode, and the pivot is scaled by the UI local
        // scale.
        SetLocalPosition(s.x - uiOrigin.x * uiLocalScale.x, s.y - uiOrigin.y * uiLocalScale.y, s.z);
    }
    // Reading back refreshes the view that was not set, such as the local UI values after a world
    // layout.
    RecalculateLayout();
    // Children are laid out from their local UI values, so they keep their place relative to this
    // element.
    for (size_t i = 0; i < children.size(); ++i)
        if (auto* child2D = dynamic_cast<Transform2D*>(children[i])) child2D->ApplyLayout(false);
}

void Transform2D::RecalculateLayout() {
    // This is the inverse of the world layout: position (-300, 250) minus the anchor (-400, 300),
    // plus the pivot (-0.5 * 200, 0.5 * 100), gives uiPosition (0, 0) again.
    uiPosition = position;
    // p and q are copies handed to the presets' reference parameters; q is the UI scale from
    // before this read-back.
    Vector3 p = uiPosition;
    Vector3 q = uiScale;
    if (anchor) uiPosition -= anchor(*this, Vector2(1, 1), p, q);
    uiPosition.x += uiOrigin.x * scale.x;
    uiPosition.y += uiOrigin.y * scale.y;
    uiLocalPosition = localPosition;
    // This uses the UI local scale before it is refreshed below, the same factor the local layout
    // subtracted.
    uiLocalPosition.x += uiOrigin.x * uiLocalScale.x;
    uiLocalPosition.y += uiOrigin.y * uiLocalScale.y;
    uiLocalScale = localScale;
    uiScale = scale;
    // Dividing by the StretchX unit (400, 1, 1) turns scale (200, 100) back into uiScale (0.5,
    // 100).
    if (scaleMode) uiScale /= scaleMode(*this, GetCanvasSize(), p, q);
}

void Transform2D::UpdateGpuBuffer() {
    // The dirty bit is cleared even when nothing can be uploaded, so a transform without a slot or
    // descriptor set is not retried until it is dirtied again.
    if (!IsDirty()) return;
    SetDirty(false);
    if (descriptorSet == nullptr || bufferSlot == -1) return;
    // The pivot is already folded into the position by ApplyLayout, so the world matrix is written
    // without an origin shift.
    TransformGpu::WriteSlot(bufferSlot, worldMatrix.ToMatrix4x4());
}

// --- canvas root ---

void CanvasTransform2D::AfterSetter() {
    // Both the owning canvas and the refresh hook must be set; otherwise the setter only lays out.
    if (owningCanvas != nullptr && CanvasLink::refreshLayout != nullptr) CanvasLink::refreshLayout(*owningCanvas);
}

}  // namespace orv
