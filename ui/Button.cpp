#include "ui/Button.h"

#include <algorithm>

#include "core/BaseObject.h"
#include "core/Log.h"
#include "gpu/InputState.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/Window.h"
#include "gpu/WindowLookup.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"

namespace orv::ui {

namespace {

[[maybe_unused]] const bool registered =
    Component::RegisterUpdateCallback(UpdateStage::UIButtons, &Button::UpdateAll);

const Vector2 kPressOffset{0.0f, -0.02f};  // world units the face moves down while held

Object2D& Owner2D(BaseObject* owner) { return *static_cast<Object2D*>(owner); }

/// A window's input record, or null.
const InputState* InputOf(int32_t windowId) {
    const Window* window = Orv::FindWindow(windowId);
    return window != nullptr ? &window->input : nullptr;
}

/// Distance test of a point in a corner cell, given in the cell's 0..1 coordinates, against the
/// quarter circle around the cell's inner corner.
bool InsideCorner(float x, float y, float innerX, float innerY) {
    const float dx = x - innerX, dy = y - innerY;
    return dx * dx + dy * dy <= 1.0f;
}

}  // namespace

void Button::OnAttach() {
    if (owner->Is3D()) {
        LogError("Adding ui::Button component to a 3d object is not allowed.");
        return;
    }
    renderer = owner->AddComponent<Renderer2D>();
    sptr<Material*> material(new Material(Graphics::GetPipeline("Zandrel/UI_Button")));
    renderer->SetMaterial(material);
    renderer->SetMesh(Mesh::CreateQuad(true));
    // Before the device is up the block has no buffer yet: the zero buffer stands in until the
    // first update creates it.
    material->SetBuffer("ButtonUBO", ubo.GetBuffer()->IsNull() ? nullptr : ubo.GetBuffer());
    material->SetPushConstantColor("color", Color(1.0f, 0.3f, 0.3f, 1.0f));
    material->SetPushConstantFloat("edgeThickness", 0.2f);
    layoutDirty = true;
}

void Button::OnDetach() {
    if (renderer) owner->RemoveComponent(renderer);
    renderer = nullptr;
}

void Button::OnEnable() { instances.Add(this); }

void Button::OnDisable() { instances.Remove(this); }

void Button::UpdateAll() { instances.UpdateAll(); }

void Button::Update() {
    if (!renderer) return;  // attachment refused: nothing to draw or test
    const sptr<Material*> material = renderer->GetMaterial();
    if (!material) return;
    Transform2D& transform = Owner2D(owner).GetTransform2D();
    const Canvas* canvas = transform.canvas;
    const InputState* canvasInput = InputOf(canvas != nullptr ? canvas->windowId : 0);
    hovered = HitTest(canvasInput != nullptr ? CursorNdcOf(*canvasInput) : Vector2{}, false);

    const float hover = material->GetPushConstantFloat("hover");
    const float eased = EaseHover(hover, hovered, deltaTime != nullptr ? deltaTime() : 0.0);
    if (eased != hover) material->SetPushConstantFloat("hover", eased);

    const float ratio = transform.reservedFactor;
    if (layoutDirty || ratio != ubo.data.ratio.value) {
        ubo.data = Layout(edgeSize, ratio);
        // Attached before the device was up, the material was given a buffer not yet made:
        // bind it again once the upload has created it.
        const bool created = ubo.GetBuffer()->IsNull();
        ubo.Upload();
        if (created) material->SetBuffer("ButtonUBO", ubo.GetBuffer());
        layoutDirty = false;
    }

    const InputState* mainInput = InputOf(0);
    const bool leftDown = mainInput != nullptr &&
                          StateByteEdge(mainInput->mouseButtons[0], InputEdge::Held, mainInput->captured,
                                        mainInput->capturedLastFrame);
    material->SetPushConstantVector2("posOffset", hovered && leftDown ? kPressOffset : Vector2{});
}

bool Button::HitTest(const Vector2& point, bool rectangleOnly) const {
    const Transform2D& transform = Owner2D(owner).GetTransform2D();
    return HitTest(ubo.data, transform.GetNormalizedPosition(), transform.GetNormalizedScale(), point, rectangleOnly);
}

Button::buttonUBO_s Button::Layout(float edgeSize, float ratio) {
    float e = edgeSize / ratio / 2.0f;
    if (e * ratio > 0.5f) e = 0.5f / ratio;
    if (e > 0.5f) e = 0.5f;
    buttonUBO_s layout;
    layout.columnEdges[1].value = e;
    layout.columnEdges[2].value = 1.0f - e;
    layout.ratio.value = ratio;
    layout.rowEdges[1].value = e * ratio;
    layout.rowEdges[2].value = 1.0f - e * ratio;
    return layout;
}

bool Button::HitTest(const buttonUBO_s& layout, const Vector2& centre, const Vector2& size, const Vector2& point,
                     bool rectangleOnly) {
    const Vector2 half{size.x / 2.0f, size.y / 2.0f};
    if (!(point.x > centre.x - half.x && point.x < centre.x + half.x && point.y > centre.y - half.y &&
          point.y < centre.y + half.y))
        return false;
    if (rectangleOnly) return true;
    const float u = (point.x - centre.x) / size.x + 0.5f;
    const float v = (point.y - centre.y) / size.y + 0.5f;
    const float c0 = layout.columnEdges[0].value, c1 = layout.columnEdges[1].value, c2 = layout.columnEdges[2].value;
    const float r0 = layout.rowEdges[0].value, r2 = layout.rowEdges[2].value;
    const int column = u > c2 ? 2 : u > c1 ? 1 : 0;
    const int row = v > r2 ? 2 : v > layout.rowEdges[1].value ? 1 : 0;
    if (column == 1 || row == 1) return true;
    // Corner cells. A zero-wide or zero-tall corner has no curve to test: a plain cell.
    const float columnWidth = column == 0 ? c1 - c0 : 1.0f - c2;
    const float rowHeight = 1.0f - r2;  // the corner rows are equally tall
    if (columnWidth <= 0.0f || rowHeight <= 0.0f) return true;
    const float x = (u - (column == 0 ? c0 : c2)) / columnWidth;
    const float y = (v - (row == 2 ? r2 : r0)) / rowHeight;
    return InsideCorner(x, y, column == 0 ? 1.0f : 0.0f, row == 2 ? 0.0f : 1.0f);
}

float Button::EaseHover(float hover, bool hovered, double dt) {
    if (hovered && hover < 1.0f) return float(std::min(1.0, double(hover) + dt * kHoverSpeed));
    if (!hovered && hover > 0.0f) return float(std::max(0.0, double(hover) - dt * kHoverSpeed));
    return hover;
}

}  // namespace orv::ui
