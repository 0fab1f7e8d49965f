#pragma once
// A behaviour script that runs an action when its UI element is pressed, optionally repeating
// while it is held (after 0.5 s, then every 0.1 s), and shows an optional aura object while
// its toggle state is set.
//
//     auto button = element->AddComponent<tq::Button>();   // element has a UIEventListener
//     button->action = [] { Log("pressed"); };
//     button->InitButton();
//
// Threads: main thread only.
#include <functional>

#include "apps/shared/HoldRepeater.h"
#include "core/BehaviorScript.h"
#include "core/Sptr.h"

namespace orv {
class Object2D;
}

namespace tq {

class Button : public orv::BehaviorScript {
public:
    /// The press-and-hold repeater.
    struct Repeater : appui::HoldRepeater {
        Button* owner = nullptr;  ///< whose repeatEnabled gates the repeats
    };

    /// Installs the owner's listener callbacks (held inside: fire; released inside or pointer
    /// gone: reset). Logs and stays inert when the owner has no UIEventListener.
    void InitButton();
    /// Whether the action fires this frame; `held` false resets the repeater.
    bool RepeatTimer(bool held);

    /// Sets the repeater's owner.
    void OnStart() override;
    /// The aura's first 2D renderer shows the toggle state.
    void OnUpdate() override;

    bool initialised = false;
    bool repeatEnabled = false;           ///< repeat while held; off fires once per press
    bool toggleState = false;             ///< shown by the aura
    orv::sptr<orv::Object2D*> aura;       ///< optional highlight object
    std::function<void()> action;         ///< what the button does; may be empty
    Repeater repeater;
};

}  // namespace tq
