/*
 * Draws a horizontal slider on a UI canvas: a white track sprite, a knob sprite parented to it,
 * and an optional number label. SetValue maps a value onto the knob's local x. Update maps a
 * dragged knob position back to a value. Both paths end in UpdateLabel, which rebuilds the label
 * text only when it changes. A shared active-slider slot lets only one slider drag at a time.
 */
#include "apps/roomviewer/Slider.h"

#include "apps/roomviewer/Viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "runtime/Input.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "ui/FontRenderer.h"

namespace rain {

namespace {

/// `n` with six decimals ("%f"), cut (not rounded) after `decimals` of them; with none the
/// point goes too.
std::string CutDecimals(double n, int decimals) {
    // "%f" always writes six decimals, so keeping point + 1 + decimals characters truncates:
    // 0.4567 gives "0.456700", then "0.45" for two decimals and "0" for none.
    char written[64];
    std::snprintf(written, sizeof written, "%f", n);
    std::string text = written;
    const size_t point = text.find('.');
    // Text with no point, such as "inf", is returned whole.
    if (point == std::string::npos) return text;
    return text.substr(0, decimals == 0 ? point : point + 1 + size_t(decimals));
}

}  // namespace

Slider::Slider(const orv::Vector3& position, float width, float minimum, float maximum, float initial,
               bool withLabel)
    : value(initial), minValue(minimum), maxValue(maximum) {
    orv::sptr<orv::Material*> trackMaterial(new orv::Material(Graphics::unlitColorTransparentPipeline));
    track = orv::Object2D::CreateSprite(trackMaterial);
    orv::Transform2D& trackTransform = track->GetTransform2D();
    trackTransform.SetUiPosition(position.x, position.y, position.z);
    trackTransform.SetUiScale(width, 0.02f);
    trackMaterial->SetPushConstantColor("color", orv::Color(1.0f, 1.0f, 1.0f, 1.0f));

    knob = orv::Object2D::CreateSprite({});
    orv::Transform2D& knobTransform = knob->GetTransform2D();
    // As a child of the track, the knob's local position is measured in the track's units, which
    // KnobHalfRange and both mappings rely on.
    knobTransform.SetParent(&trackTransform);
    knobTransform.SetUiLocalPosition(0.0f, 0.0f, 0.1f);
    knobTransform.SetUiScale(0.03f, 0.08f);

    if (withLabel) {
        labelObject = orv::Object2D::Create("unnamed object");
        orv::Transform2D& labelTransform = labelObject->GetTransform2D();
        labelTransform.SetParent(&trackTransform);
        labelTransform.SetUiScale(0.06f, 0.06f);
        labelTransform.SetUiLocalPosition(0.65f, 0.0f);
        labelRenderer = labelObject->AddComponent<orv::FontRenderer>();
        labelRenderer->SetFont(orv::FontRenderer::GetDefaultFont());
    }
    // Runs after the label is built, so the first label text is written; without a label
    // UpdateLabel returns at once.
    SetValue(initial);
}

Slider::~Slider() {
    // The knob and label are the track's children: destroyed first, while it still exists.
    labelRenderer = nullptr;
    if (labelObject) labelObject.Destroy();
    if (knob) knob.Destroy();
    if (track) track.Destroy();
}

float Slider::KnobHalfRange() const {
    // The knob's centre stays within ±h of the track centre, so the knob never overhangs the
    // track; a knob local width of 0.1 gives h = 0.45.
    return float(0.5 - double(knob->GetTransform2D().GetUiLocalScale().x) / 2.0);
}

void Slider::SetValue(float v) {
    value = v;
    const float h = KnobHalfRange();
    // Maps minValue to -h and maxValue to +h; with range 0..1, v = 0.5 gives 0.5·2h − h = 0, the
    // centre.
    knob->GetTransform2D().SetUiLocalPosition((v - minValue) / (maxValue - minValue) * 2.0f * h - h, 0.0f);
    UpdateLabel();
}

void Slider::SetLabelMode(uint8_t mode) {
    labelMode = mode;
    UpdateLabel();
}

std::string Slider::LabelText() const {
    const double fraction = double((value - minValue) / (maxValue - minValue));
    switch (labelMode) {
        // Floors first, then cuts: 3.7 shows as "3.00".
        case kLabelFloor: return CutDecimals(std::floor(double(value)), 2);
        case kLabelFraction: return CutDecimals(fraction, 2);
        // A fraction of 0.876 floors to 87, which shows as "87%".
        case kLabelPercent: return CutDecimals(std::floor(fraction * 100.0), 0) + "%";
        default: return CutDecimals(double(value), 2);
    }
}

void Slider::UpdateLabel() {
    if (!labelRenderer) return;
    const std::string text = LabelText();
    // An unchanged text skips the rebuild.
    if (labelRenderer->text == text) return;
    labelRenderer->text = text;
    labelRenderer->Rebuild();
}

void Slider::Update() {
    Slider* none = nullptr;
    Update(app ? app->activeSlider : none);
}

void Slider::Update(Slider*& activeSlider) {
    orv::Transform2D& trackTransform = track->GetTransform2D();
    // A hidden or missing canvas returns before `dragging` is touched, so a drag in progress stays
    // set.
    if (trackTransform.canvas == nullptr || !trackTransform.canvas->IsVisible()) return;
    const orv::Vector2 ndc = Input::GetMouseNDC(0);
    const orv::Vector3 p = trackTransform.ToAnchorSpace(ndc);
    const orv::Vector3 centre = trackTransform.GetUiPosition();
    const float halfWidth = trackTransform.GetUiScale().x / 2.0f;
    const float halfHeight = knob->GetTransform2D().GetUiScale().y / 2.0f;
    // The hit band spans the track's width and the knob's height, which is taller than the track
    // itself.
    const bool hit = std::abs(p.x - centre.x) < halfWidth && std::abs(p.y - centre.y) < halfHeight;

    // A drag starts only on a press this frame inside the band, then continues while the button is
    // held, even off the band.
    bool next = dragging ? Input::GetMouseButton(0, 0) : (Input::GetMouseButtonDown(0, 0) && hit);
    // A slot naming another slider blocks this one from starting or continuing a drag.
    if (activeSlider != nullptr && activeSlider != this) next = false;
    dragging = next;

    if (dragging) {
        const float h = KnobHalfRange();
        const float x = trackTransform.ToLocalSpace(ndc).x;
        orv::Transform2D& knobTransform = knob->GetTransform2D();
        knobTransform.SetUiLocalPosition(std::clamp(x, -h, h), 0.0f);
        const float k = knobTransform.GetUiLocalPosition().x;
        // Inverts SetValue's mapping from the clamped knob x: k = -h gives minValue and k = h
        // gives maxValue, so a dragged value stays in range.
        value = minValue + ((k + h) / (2.0f * h)) * (maxValue - minValue);
        UpdateLabel();
        activeSlider = this;
    } else if (activeSlider == this) {
        activeSlider = nullptr;
    }
}

}  // namespace rain
