// UI event listeners frame by frame, with the main window's cursor and buttons scripted in its
// input record as the input poll leaves them: callback order, clicks and arming, hover
// changes, console capture, hidden canvases, and listeners changed by callbacks mid-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gpu/InputState.h"
#include "scene/Object2D.h"
#include "tests/render/SpriteFixture.h"
#include "ui/UIEventListener.h"

namespace orv {
namespace {

const char* const kNames[] = {
    "HoverEnter", "HoverExit", "LeftClick", "LeftDown", "LeftDownOutside", "LeftDownInside", "LeftUp",
    "LeftUpOutside", "LeftUpInside", "LeftHeld", "LeftHeldOutside", "LeftHeldInside", "RightClick",
    "RightDown", "RightDownOutside", "RightDownInside", "RightUp", "RightUpOutside", "RightUpInside",
    "RightHeld", "RightHeldOutside", "RightHeldInside"};

using Events = std::vector<std::string>;

/// Mouse button state bytes of the three frames of a click, and of a button left alone.
constexpr uint8_t kPress = KeyState_Down;
constexpr uint8_t kHold = KeyState_Down | KeyState_WasDown;
constexpr uint8_t kRelease = KeyState_WasDown | KeyState_Released;
constexpr uint8_t kUp = 0;

const Vector2 kInside{0.0f, 0.0f};
const Vector2 kOutside{0.9f, 0.0f};

class UIEventListenerTest : public rendertest::SpriteFixture {
protected:
    /// A sprite covering x and y -0.25..0.25 of the canvas, with a listener recording every
    /// event into `events` (prefixed with `tag`).
    sptr<UIEventListener*> AddElement(const std::string& tag = "") {
        sptr<Object2D*> sprite = Object2D::CreateSprite({});
        const Vector2 canvasSize = camera->GetCanvas()->size;
        sprite->GetTransform2D().SetUiScale(canvasSize.x / 4, canvasSize.y / 4);
        sprites.push_back(sprite);
        sptr<UIEventListener*> listener = sprite->AddComponent<UIEventListener>();
        for (size_t i = 0; i < size_t(UIEventKind::Count); ++i)
            listener->callbacks[i] = [this, tag, i] { events.push_back(tag + kNames[i]); };
        return listener;
    }

    /// One frame: the cursor and the left button as given, then the listeners' pass; the events
    /// it fired.
    Events Frame(Vector2 cursor, uint8_t left, uint8_t right = kUp) {
        window.input.cursorNdc = cursor;
        window.input.mouseButtons[0] = left;
        window.input.mouseButtons[1] = right;
        events.clear();
        UIEventListener::UpdateAll();
        return events;
    }

    std::vector<sptr<Object2D*>> sprites;
    Events events;
};

TEST_F(UIEventListenerTest, PressHoldReleaseOverTheElement) {
    AddElement();
    EXPECT_EQ(Frame(kInside, kUp), Events{"HoverEnter"});
    EXPECT_EQ(Frame(kInside, kPress), (Events{"LeftDownInside", "LeftHeldInside", "LeftDown", "LeftHeld"}));
    EXPECT_EQ(Frame(kInside, kHold), (Events{"LeftHeldInside", "LeftHeld"}));
    EXPECT_EQ(Frame(kInside, kRelease), (Events{"LeftUpInside", "LeftClick", "LeftUp"}));
    EXPECT_EQ(Frame(kInside, kUp), Events{}) << "hover entered once";
    EXPECT_EQ(Frame(kOutside, kUp), Events{"HoverExit"});
    // The right button follows the same rules in its own slots.
    Frame(kInside, kUp);
    EXPECT_EQ(Frame(kInside, kUp, kPress), (Events{"RightDownInside", "RightHeldInside", "RightDown", "RightHeld"}));
    EXPECT_EQ(Frame(kInside, kUp, kRelease), (Events{"RightUpInside", "RightClick", "RightUp"}));
}

TEST_F(UIEventListenerTest, ClicksDependOnWhereTheReleaseHappens) {
    struct Case {
        const char* what;
        Vector2 press, release;
        bool hiddenWhileHeld;  // the canvas is hidden for the first held frame
        bool clicks;
    };
    const Case cases[] = {
        {"pressed outside, released over it", kOutside, kInside, false, true},
        {"pressed over it, released outside", kInside, kOutside, false, false},
        {"pressed and released outside", kOutside, kOutside, false, false},
        // The hidden frame disarms, and the button, still held, is not pressed again.
        {"pressed over it, hidden and shown while held, released over it", kInside, kInside, true, false},
    };
    sptr<UIEventListener*> listener = AddElement();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame(c.press, kPress);
        if (c.hiddenWhileHeld) camera->GetCanvas()->SetVisible(false, false);
        Frame(c.press, kHold);
        if (c.hiddenWhileHeld) camera->GetCanvas()->SetVisible(true, false);
        Frame(c.release, kHold);
        const Events released = Frame(c.release, kRelease);
        const bool clicked = std::find(released.begin(), released.end(), "LeftClick") != released.end();
        EXPECT_EQ(clicked, c.clicks);
        const char* const up = c.release.x == kInside.x ? "LeftUpInside" : "LeftUpOutside";
        EXPECT_NE(std::find(released.begin(), released.end(), up), released.end()) << up;
        EXPECT_FALSE(listener->leftArmed) << "the release disarms";
        Frame(kOutside, kUp);
    }
}

TEST_F(UIEventListenerTest, ConsoleCaptureSilencesButtonsAndCentresTheCursor) {
    AddElement();
    window.input.captured = window.input.capturedLastFrame = true;
    // The real cursor is outside; captured, it reads as the centre, which is over the element.
    EXPECT_EQ(Frame(kOutside, kPress), Events{"HoverEnter"});
    EXPECT_EQ(Frame(kOutside, kHold), Events{});
    EXPECT_EQ(Frame(kOutside, kUp), Events{});
}

TEST_F(UIEventListenerTest, HidingTheCanvasExitsOnceAndDisarms) {
    sptr<UIEventListener*> listener = AddElement();
    Frame(kInside, kPress);
    ASSERT_TRUE(listener->leftArmed);
    camera->GetCanvas()->SetVisible(false, false);
    EXPECT_EQ(Frame(kInside, kHold), Events{"HoverExit"});
    EXPECT_FALSE(listener->leftArmed);
    EXPECT_EQ(Frame(kInside, kRelease), Events{});
    camera->GetCanvas()->SetVisible(true, false);
    EXPECT_EQ(Frame(kInside, kUp), Events{"HoverEnter"});
}

TEST_F(UIEventListenerTest, OverlappingListenersBothFireInEnablingOrder) {
    AddElement("a.");
    AddElement("b.");
    EXPECT_EQ(Frame(kInside, kUp), (Events{"a.HoverEnter", "b.HoverEnter"}));
}

TEST_F(UIEventListenerTest, CallbacksMayDisableOrDestroyListenersMidPass) {
    sptr<UIEventListener*> first = AddElement("a.");
    sptr<UIEventListener*> second = AddElement("b.");
    sptr<UIEventListener*> third = AddElement("c.");
    // a's callback destroys b, then its own listener, while it runs.
    first->On(UIEventKind::HoverEnter) = [&] {
        events.push_back("a.HoverEnter");
        sprites[1]->RemoveComponent(second);
        sprites[0]->RemoveComponent(first);
    };
    EXPECT_EQ(Frame(kInside, kUp), (Events{"a.HoverEnter", "c.HoverEnter"}));
    EXPECT_EQ(UIEventListener::instances.Count(), 1u);
    EXPECT_EQ(Frame(kInside, kPress), (Events{"c.LeftDownInside", "c.LeftHeldInside", "c.LeftDown", "c.LeftHeld"}));
}

}  // namespace
}  // namespace orv
