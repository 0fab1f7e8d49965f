#pragma once
// Mouse events on a 2D interface element:
//
//     sptr<UIEventListener*> listener = ui->GetElement("play")->AddComponent<UIEventListener>();
//     listener->callbacks[size_t(UIEventKind::LeftClick)] = [] { StartGame(); };
//
// Once per frame (UpdateStage::UIEventListeners) every enabled listener asks its owner's 2D
// renderers whether they hold the main window's cursor and runs the callbacks whose condition
// holds. There is no blocking by depth: overlapping listeners all fire, in the order enabled.
#include <array>
#include <cstdint>
#include <functional>

#include "core/Component.h"
#include "core/ComponentRegistry.h"

namespace orv {

/// The events of a listener, in callback-slot order. Left is mouse button 0, right button 1;
/// pressed, released and down are those of the main window under the console's capture rule.
enum class UIEventKind : uint8_t {
    HoverEnter,        ///< over the element, and not in the last update
    HoverExit,         ///< not over the element, and over it in the last update
    LeftClick,         ///< over the element, left released, while armed by an earlier press
    LeftDown,          ///< left pressed, anywhere
    LeftDownOutside,
    LeftDownInside,
    LeftUp,            ///< left released, anywhere
    LeftUpOutside,
    LeftUpInside,
    LeftHeld,          ///< left down, anywhere
    LeftHeldOutside,
    LeftHeldInside,
    RightClick,
    RightDown,
    RightDownOutside,
    RightDownInside,
    RightUp,
    RightUpOutside,
    RightUpInside,
    RightHeld,
    RightHeldOutside,
    RightHeldInside,
    Count
};

/// Turns the cursor into events on its 2D owner. Main thread only; callbacks run synchronously
/// inside the update and may enable, disable or destroy listeners.
class UIEventListener : public Component {
public:
    using Callback = std::function<void()>;

    /// The enabled listeners, in the order they were enabled.
    static inline constinit ComponentRegistry<UIEventListener> instances{};

    UIEventListener() = default;
    ~UIEventListener() override;
    /// Fatal on a 3D owner.
    void OnAttach() override;
    /// One frame's hit test, callbacks and state carry-over.
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Updates every listener enabled when the pass starts and still listed when its turn comes.
    static void UpdateAll();

    /// The callback of an event.
    Callback& On(UIEventKind kind) { return callbacks[static_cast<size_t>(kind)]; }

    bool hovered = false;     ///< the cursor was over the element in the last update
    bool leftArmed = false;   ///< a left press is in progress: a release over the element clicks
    bool rightArmed = false;  ///< the same for the right button
    /// One callback per UIEventKind, empty ones skipped.
    std::array<Callback, static_cast<size_t>(UIEventKind::Count)> callbacks;

private:
    /// Whether a 2D renderer of the owner holds the main window's cursor.
    bool HitTest() const;

    bool* liveFlag = nullptr;  ///< set during Update; cleared by the destructor
};

}  // namespace orv
