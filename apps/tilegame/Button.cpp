/*
 * Connects a UI element's listener to the button's action through the hold repeater, and mirrors
 * the toggle state on the aura's renderer.
 */
#include "apps/tilegame/Button.h"

#include "core/BaseObject.h"
#include "core/Log.h"
#include "render/Renderer2D.h"
#include "runtime/FramePacing.h"
#include "scene/Object2D.h"
#include "ui/UIEventListener.h"

namespace tq {

void Button::InitButton() {
    orv::sptr<orv::UIEventListener*> listener =
        object ? object->GetComponent<orv::UIEventListener>(0) : orv::sptr<orv::UIEventListener*>();
    if (!listener) {
        LogError("InitButton(): No UIEventListener attached to object.");
        return;
    }
    // The repeater advances on every held frame even when action is empty; the action runs only on
    // frames the repeater fires.
    listener->On(orv::UIEventKind::LeftHeldInside) = [this] {
        if (RepeatTimer(true) && action) action();
    };
    listener->On(orv::UIEventKind::LeftUpInside) = [this] { RepeatTimer(false); };
    // Leaving the element resets the hold, so the next held-inside frame fires at once.
    listener->On(orv::UIEventKind::HoverExit) = [this] { RepeatTimer(false); };
    initialised = true;
}

bool Button::RepeatTimer(bool held) {
    // Repeats need the owner that OnStart sets and its repeatEnabled; until then a hold fires only
    // once.
    return repeater.Step(held, repeater.owner && repeater.owner->repeatEnabled, Orv::GetDeltaTime());
}

void Button::OnStart() { repeater.owner = this; }

void Button::OnUpdate() {
    if (!initialised || !aura || aura->renderers2D.empty()) return;
    aura->renderers2D.front()->SetEnabled(toggleState);
}

}  // namespace tq
