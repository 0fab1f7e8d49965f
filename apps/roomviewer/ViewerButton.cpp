// The panel's buttons and what they do to the viewer.
#include "apps/roomviewer/ViewerButton.h"

#include <algorithm>
#include <string>

#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/Log.h"
#include "render/Renderer2D.h"
#include "runtime/FramePacing.h"
#include "scene/Object2D.h"
#include "ui/UI.h"
#include "ui/UIEventListener.h"

namespace rain {

namespace {

constexpr int32_t kLastEffectColor = 21;  // 22 rows in the effect table

/// +1 for the "next" button of a pair, -1 for the "previous" one (ids alternate, even first).
int32_t Direction(uint8_t id) { return id % 2 == 0 ? -1 : 1; }

/// Shows what the steps changed: both palettes by position, the shown screen's fade amount
/// and the room's effect colours.
void ApplyColours(Rain& viewer) {
    const vrn::RoomSettings& settings = viewer.room->settings;
    viewer.SetPalette(paletteRegistry.NumberAt(viewer.paletteIndex), paletteRegistry.NumberAt(viewer.fadePaletteIndex),
                      viewer.controls.GetSliderValue(viewer.screenIndex), settings.effectColorA, settings.effectColorB);
}

/// Moves the palette position `index` one entry on. SetPalette looks positions up by number,
/// so it would put a duplicated number (a mod overriding a palette) back at its first
/// position and "next" could never pass it: the stepped position is kept afterwards.
void StepPalette(Rain& viewer, int32_t Rain::*index, int32_t step) {
    if (paletteRegistry.numbers.empty()) return;  // nothing to step through; nothing changes
    const int32_t stepped = paletteRegistry.StepPosition(viewer.*index, step);
    viewer.*index = stepped;
    ApplyColours(viewer);
    viewer.*index = stepped;
}

}  // namespace

Button::~Button() { aura = nullptr; }

void Button::InitButton() {
    // The viewer adds the listener first; a button without one is a wiring error, and the
    // handle's access takes the fatal path.
    const orv::sptr<orv::UIEventListener*> listener = owner->GetComponent<orv::UIEventListener>(0);
    if (id <= EffectBNext) {
        listener->On(orv::UIEventKind::LeftHeldInside) = [this] { Step(); };
        listener->On(orv::UIEventKind::LeftUpInside) = [this] { RepeatTimer(false); };
        listener->On(orv::UIEventKind::HoverExit) = [this] { RepeatTimer(false); };
    } else if (id <= ToggleNeuron) {
        listener->On(orv::UIEventKind::LeftDownInside) = [this] { Press(); };
    }
    initialised = true;
}

bool Button::RepeatTimer(bool held) {
    if (app && app->activeSlider) return false;  // a fade slider is being dragged
    return repeater.Step(held, true, Orv::GetDeltaTime());
}

void Button::OnUpdate() {
    if (!initialised || !aura) return;
    if (orv::Renderer2D* renderer = orv::Renderer2D::FirstOf(*aura.Get())) renderer->SetEnabled(toggleState);
}

void Button::Step() {
    if (!RepeatTimer(true) || !app || !app->room) return;
    Rain& viewer = *app;
    vrn::RoomSettings& settings = viewer.room->settings;
    const int32_t step = Direction(id);
    switch (id) {
        case PalettePrevious:
        case PaletteNext: StepPalette(viewer, &Rain::paletteIndex, step); return;
        case FadePalettePrevious:
        case FadePaletteNext: StepPalette(viewer, &Rain::fadePaletteIndex, step); return;
        case EffectAPrevious:
        case EffectANext: settings.effectColorA = StepEffectColor(settings.effectColorA, step); break;
        case EffectBPrevious:
        case EffectBNext: settings.effectColorB = StepEffectColor(settings.effectColorB, step); break;
        default: return;
    }
    ApplyColours(viewer);
}

void Button::Press() {
    if (!app) return;
    Rain& viewer = *app;
    switch (id) {
        case OpenFile: viewer.OpenRoomDialog(); break;
        case ToggleFilter: toggleState = viewer.filterEnabled = !viewer.filterEnabled; break;
        case ToggleNeuron: toggleState = viewer.neuronEnabled = !viewer.neuronEnabled; break;
        default: break;
    }
}

void MakeButton(orv::UI& ui, const ButtonElement& b) {
    const orv::sptr<orv::Object2D*> element = ui.GetElement(b.element);
    if (!element) {
        LogError(std::string("ui.txt has no element '") + b.element + "'.");
        return;
    }
    element->AddComponent<orv::UIEventListener>();
    const orv::sptr<Button*> button = element->AddComponent<Button>();
    button->id = b.id;
    if (b.hasAura) {
        button->aura = ui.GetElement(std::string(b.element) + "_aura");
        if (!button->aura) LogError(std::string("ui.txt has no element '") + b.element + "_aura'.");
    }
    button->InitButton();
}

int32_t StepEffectColor(int32_t value, int32_t step) {
    const int32_t next = std::clamp(value, 0, kLastEffectColor) + step;
    if (next < 0) return kLastEffectColor;
    if (next > kLastEffectColor) return 0;
    return next;
}

}  // namespace rain
