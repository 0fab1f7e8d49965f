/*
 * Turns the main window's cursor and mouse buttons 0 and 1 into callbacks on 2D elements. Static
 * registration hooks UpdateAll into the UIEventListeners stage, and enabling or disabling a
 * listener adds it to or removes it from the shared registry. Each Update hit-tests the owner's 2D
 * renderers, reads both buttons, carries the hover and armed flags into the next frame, then runs
 * the matching callbacks in a fixed order. A flag on the stack, set during Update and cleared by
 * the destructor, stops the callback loop once a callback destroys the listener.
 */
#include "ui/UIEventListener.h"

#include <utility>

#include "core/BaseObject.h"
#include "core/Fatal.h"
#include "gpu/InputState.h"
#include "gpu/Window.h"
#include "gpu/WindowLookup.h"
#include "render/Renderer2D.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"

namespace orv {

namespace {

// Evaluated during static initialisation; the constant exists only so the registration call is
// made.
[[maybe_unused]] const bool registered =
    Component::RegisterUpdateCallback(UpdateStage::UIEventListeners, &UIEventListener::UpdateAll);

/// One mouse button's three states this frame.
struct ButtonFrame {
    bool pressed = false;
    bool released = false;
    bool down = false;
};

/// Button `button` of the main window under the console's capture rule; all false without one.
ButtonFrame ReadButton(const InputState* input, int button) {
    // Without a main window every state reads false, so no button event can fire.
    if (input == nullptr) return {};
    const uint8_t byte = input->mouseButtons[size_t(button)];
    // All three states come from the same state byte, combined with this frame's and last frame's
    // capture flags.
    auto edge = [&](InputEdge e) { return StateByteEdge(byte, e, input->captured, input->capturedLastFrame); };
    return {edge(InputEdge::Pressed), edge(InputEdge::Released), edge(InputEdge::Held)};
}

const InputState* MainInput() {
    // Window 0 is taken as the main window.
    const Window* window = Orv::FindWindow(0);
    return window != nullptr ? &window->input : nullptr;
}

}  // namespace

void UIEventListener::OnAttach() {
    if (owner->Is3D()) FatalError("cannot add UIEventListener to Object3D.");
}

void UIEventListener::OnEnable() { instances.Add(this); }

void UIEventListener::OnDisable() { instances.Remove(this); }

void UIEventListener::UpdateAll() { instances.UpdateAll(); }

bool UIEventListener::HitTest() const {
    const InputState* input = MainInput();
    // With no input the zero vector is still tested against the renderers.
    const Vector2 cursor = input != nullptr ? CursorNdcOf(*input) : Vector2{};
    const auto& renderers = static_cast<const Object2D*>(owner)->renderers2D;
    // The loop bound is the count of renderers2D, and each index is resolved through GetComponent.
    // An empty handle is skipped, and the first renderer that contains the cursor ends the search.
    for (size_t i = 0; i < renderers.size(); ++i) {
        const sptr<Renderer2D*> renderer = owner->GetComponent<Renderer2D>(int32_t(i));
        if (renderer && renderer->ContainsPoint(cursor)) return true;
    }
    return false;
}

void UIEventListener::Update() {
    const Object2D* object = static_cast<const Object2D*>(owner);
    const Canvas* canvas = object->transform2D.canvas;
    // When inactive, over and every button state stay false. A listener hovered last update then
    // gets HoverExit, and both armed flags drop.
    const bool active = enabled && canvas != nullptr && canvas->IsVisible();
    bool over = false;
    ButtonFrame left, right;
    if (active) {
        over = HitTest();
        const InputState* input = MainInput();
        left = ReadButton(input, 0);
        right = ReadButton(input, 1);
    }
    // The click and hover-change tests read the flags as they stood before this update.
    const bool wasHovered = hovered, wasLeftArmed = leftArmed, wasRightArmed = rightArmed;
    hovered = over;
    // Once a press arms the flag, it stays set only while the button is held. For example, press
    // in frame 1 arms it and release in frame 3 clears it; wasLeftArmed is still true in frame 3,
    // so LeftClick fires if the cursor is over. A press and release in one frame never clicks.
    leftArmed = wasLeftArmed ? left.down : left.pressed;
    rightArmed = wasRightArmed ? right.down : right.pressed;
    using K = UIEventKind;
    // Callbacks fire in this array's order, not enum order: inside events, then outside events,
    // then anywhere events.
    const std::pair<bool, K> order[] = {
        {over && !wasHovered, K::HoverEnter},
        {over && left.pressed, K::LeftDownInside},
        {over && left.released, K::LeftUpInside},
        {over && left.down, K::LeftHeldInside},
        {over && left.released && wasLeftArmed, K::LeftClick},
        {over && right.pressed, K::RightDownInside},
        {over && right.released, K::RightUpInside},
        {over && right.down, K::RightHeldInside},
        {over && right.released && wasRightArmed, K::RightClick},
        {!over && wasHovered, K::HoverExit},
        {!over && left.pressed, K::LeftDownOutside},
        {!over && left.released, K::LeftUpOutside},
        {!over && left.down, K::LeftHeldOutside},
        {!over && right.pressed, K::RightDownOutside},
        {!over && right.released, K::RightUpOutside},
        {!over && right.down, K::RightHeldOutside},
        {left.pressed, K::LeftDown},
        {left.released, K::LeftUp},
        {left.down, K::LeftHeld},
        {right.pressed, K::RightDown},
        {right.released, K::RightUp},
        {right.down, K::RightHeld},
    };
    // A callback may destroy this listener (or its owner): the flag tells the loop to stop, and
    // each callback runs from a copy so its own storage may go while it runs.
    bool alive = true;
    liveFlag = &alive;
    for (const auto& [fires, kind] : order) {
        if (!fires) continue;
        const Callback& callback = callbacks[static_cast<size_t>(kind)];
        if (!callback) continue;
        Callback call = callback;
        call();
        // Returns without touching liveFlag, because the listener's storage may already be gone.
        if (!alive) return;
    }
    liveFlag = nullptr;
}

UIEventListener::~UIEventListener() {
    // Lets an Update still running on the stack see that this object has been destroyed.
    if (liveFlag != nullptr) *liveFlag = false;
}

}  // namespace orv
