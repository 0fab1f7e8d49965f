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
    listener->On(orv::UIEventKind::LeftHeldInside) = [this] {
        if (RepeatTimer(true) && action) action();
    };
    listener->On(orv::UIEventKind::LeftUpInside) = [this] { RepeatTimer(false); };
    listener->On(orv::UIEventKind::HoverExit) = [this] { RepeatTimer(false); };
    initialised = true;
}

bool Button::RepeatTimer(bool held) {
    Repeater& r = repeater;
    if (!held) {
        r.heldTime = 0.0f;
        r.repeating = false;
        return false;
    }
    const double d = Orv::GetDeltaTime();
    const auto fire = [&] {
        r.heldTime = float(r.heldTime + d);
        return true;
    };
    if (r.heldTime == 0.0f) return fire();
    if (r.owner && r.owner->repeatEnabled) {
        if (!r.repeating && r.heldTime >= r.repeatDelay) {
            r.heldTime = 0.0f;
            r.repeating = true;
            return fire();
        }
        if (r.repeating && r.heldTime >= r.repeatInterval) {
            r.heldTime = 0.0f;
            return fire();
        }
    }
    r.heldTime = float(r.heldTime + d);
    return false;
}

void Button::OnStart() { repeater.owner = this; }

void Button::OnUpdate() {
    if (!initialised || !aura || aura->renderers2D.empty()) return;
    aura->renderers2D.front()->SetEnabled(toggleState);
}

}  // namespace tq
