// Gamepads through a scripted source: connecting and disconnecting 16 pads, slots, unrecognised
// devices, mappings applied to buttons, dead zones, triggers and the console's capture.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/runtime/InputFixture.h"

namespace {

using orv::test::BuiltInText;

// Each test gets a fresh main window and a mapping text with two pads, "Pad" and "Swapped"; the
// fixture's TearDown clears the text and the gamepads again.
class Gamepads : public orv::test::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // In each mapping, the first list gives one engine button per raw button, by raw index. So
        // "Swapped" sends raw 0 to engine button 1 and raw 1 to engine button 0, and "Pad" maps
        // raw 0–15 and axes 0–5 to themselves.
        BuiltInText() = "Pad [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15] [0,1,2,3,4,5]\n"
                        "Swapped [1,0] [0,1,2,3,4,5]\n";
        // Frame() polls window 0, so a main window must exist before any pad is polled.
        AddWindow(0);
    }
    /// Plugs a pad at joystick 0, polls once and returns its gamepad.
    orv::Gamepad& PlugAndPoll(const std::string& name, int axes = 6, int buttons = 16) {
        source.Plug(0, name, axes, buttons);
        Frame();
        // The reference stays valid across later polls, so tests can go on reading the same entry
        // after they unplug or replug the pad.
        return Input::gamepads[0];
    }
};

TEST_F(Gamepads, SixteenPadsConnectAndDisconnectKeepingSlotsInOrder) {
    const size_t mark = LogMark();
    for (int j = 0; j < 16; ++j) source.Plug(j, "Pad");
    Frame();
    // A single poll picks up all sixteen pads plugged before it.
    ASSERT_EQ(Input::connectedGamepads.size(), 16u);
    for (int slot = 0; slot < 16; ++slot) {
        // Slots are handed out in joystick order, so joystick j lands in slot j.
        EXPECT_EQ(Input::connectedGamepads[slot], slot);
        EXPECT_TRUE(Input::IsGamepadConnected(slot));
        EXPECT_EQ(Input::gamepads[slot].slot, slot);
        EXPECT_FALSE(Input::gamepads[slot].idle);
    }
    EXPECT_TRUE(LoggedSince(mark, "Controller 15 'Pad' connected."));
    EXPECT_FALSE(Input::IsGamepadConnected(16));
    EXPECT_FALSE(Input::IsGamepadConnected(-1));

    // Unplugging the first pad moves every later one down a slot; messages keep the old slot.
    source.joysticks[1].buttons[0] = 1;
    source.Unplug(0);
    Frame();
    EXPECT_TRUE(LoggedSince(mark, "Controller 0 'Pad' disconnected."));
    EXPECT_EQ(Input::connectedGamepads.size(), 15u);
    EXPECT_TRUE(Input::GetGamepadButton(0, 0));  // joystick 1 is slot 0 now
    EXPECT_TRUE(Input::gamepads[0].idle);
    // Joystick 1 has sat in slot 0 since the previous poll, yet its message below still names
    // controller 1.
    source.Unplug(1);
    Frame();
    EXPECT_TRUE(LoggedSince(mark, "Controller 1 'Pad' disconnected."));

    // Unplugging the remaining fourteen in one poll must leave no connected pad.
    for (int j = 2; j < 16; ++j) source.Unplug(j);
    Frame();
    EXPECT_TRUE(Input::connectedGamepads.empty());
    EXPECT_FALSE(Input::IsGamepadConnected(0));
}

TEST_F(Gamepads, UnknownDeviceIsReportedOncePerPlugIn) {
    const size_t mark = LogMark();
    orv::Gamepad& pad = PlugAndPoll("Mystery Stick");
    EXPECT_TRUE(pad.unrecognised);
    // An unrecognised device is never given a slot.
    EXPECT_TRUE(Input::connectedGamepads.empty());
    EXPECT_TRUE(LoggedSince(mark, "Controller 'Mystery Stick' is not recognized by the engine."));

    // No new attempt while it stays plugged in, even once a mapping exists.
    BuiltInText() += "Mystery Stick [] []\n";
    // A fresh mark means only lines logged from here on count, so the earlier "not recognized"
    // line is left out.
    const size_t again = LogMark();
    Frame();
    EXPECT_TRUE(pad.unrecognised);
    EXPECT_FALSE(LoggedSince(again, "not recognized"));

    // Replugging reads the mapping texts again.
    source.Unplug(0);
    Frame();
    // Unplugging clears the flag, so the next plug-in looks the name up again.
    EXPECT_FALSE(pad.unrecognised);
    source.Plug(0, "Mystery Stick");
    Frame();
    EXPECT_TRUE(pad.connected);
    // The pad now connects, but its mapping with empty lists is logged as suboptimal.
    EXPECT_TRUE(LoggedSince(again, "[Controller config suboptimal]"));
}

TEST_F(Gamepads, MappingSwapsRawButtonsAndFlagsFollowPolls) {
    PlugAndPoll("Swapped", 6, 2);
    auto& raw = source.joysticks[0].buttons;
    struct Step {
        uint8_t raw1;
        bool held, down, up;
    };
    // The steps are press, hold, release and idle. Down is true only on the press poll and up only
    // on the release poll, while held follows the raw button.
    const Step steps[] = {{1, true, true, false}, {1, true, false, false}, {0, false, false, true}, {0, false, false, false}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        raw[1] = steps[i].raw1;
        Frame();
        EXPECT_EQ(Input::GetGamepadButton(0, 0), steps[i].held) << "poll " << i;
        EXPECT_EQ(Input::GetGamepadButtonDown(0, 0), steps[i].down) << "poll " << i;
        EXPECT_EQ(Input::GetGamepadButtonUp(0, 0), steps[i].up) << "poll " << i;
        // Raw 0 is never set, so engine button 1 stays released throughout.
        EXPECT_FALSE(Input::GetGamepadButton(1, 0)) << "poll " << i;
    }
}

TEST_F(Gamepads, StickDeadZonesAreRadialAndYPointsUp) {
    PlugAndPoll("Pad");
    // The corner case traced: the length is 1.414, (1.414 − 0.3) / 0.7 ≈ 1.59, and times the
    // direction 0.707 that gives about 1.12 per axis, which is clamped to 1. For full deflection
    // at (0.6, 0.8) the length is 1, so the scale is 1 and only y flips.
    const struct {
        float rawX, rawY;
        float x, y;
    } cases[] = {
        {0.2f, 0.2f, 0.0f, 0.0f},     // length 0.283 inside 0.3
        {1.0f, 0.0f, 1.0f, 0.0f},
        {0.6f, 0.0f, 0.428571f, 0.0f},  // 0.6 / 0.6 x 0.3 / 0.7
        {0.0f, 1.0f, 0.0f, -1.0f},     // raw down reads as down (negative)
        {0.6f, 0.8f, 0.6f, -0.8f},      // full deflection keeps its direction
        {1.0f, 1.0f, 1.0f, -1.0f},      // corners stretch past 1 and are clamped
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Axes 0/1 and 3/4 get the same raw values, so the loop below checks both stick pairs
        // against one expectation.
        source.joysticks[0].axes[0] = source.joysticks[0].axes[3] = c.rawX;
        source.joysticks[0].axes[1] = source.joysticks[0].axes[4] = c.rawY;
        Frame();
        for (int stick : {0, 3}) {
            EXPECT_NEAR(Input::GetGamepadAxis(stick, 0), c.x, 1e-5) << c.rawX << "," << c.rawY;
            EXPECT_NEAR(Input::GetGamepadAxis(stick + 1, 0), c.y, 1e-5) << c.rawX << "," << c.rawY;
        }
    }
}

TEST_F(Gamepads, TriggersReadZeroToOnePastTheirDeadZone) {
    PlugAndPoll("Pad");
    const struct {
        float raw, value;
    } cases[] = {{-1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.375f}, {-0.7f, 0.0f}};
    for (const auto& c : cases) {
        source.joysticks[0].axes[2] = source.joysticks[0].axes[5] = c.raw;
        Frame();
        EXPECT_NEAR(Input::GetGamepadAxis(2, 0), c.value, 1e-6) << c.raw;
        EXPECT_NEAR(Input::GetGamepadAxis(5, 0), c.value, 1e-6) << c.raw;
    }
}

TEST_F(Gamepads, AxesNoRawAxisReachesReadZero) {
    // With two raw axes, axes 2–5 are absent. A centred raw trigger would read 0.375, but a
    // missing one must read 0.
    PlugAndPoll("Pad", 2, 4);
    for (int poll = 0; poll < 3; ++poll) Frame();  // repeated conversions must not creep
    for (int axis = 0; axis < 6; ++axis) EXPECT_EQ(Input::GetGamepadAxis(axis, 0), 0.0f) << axis;
    // No axis or button reads active, so AnyGamepad stays false.
    EXPECT_FALSE(Input::AnyGamepad(0));
}

TEST_F(Gamepads, CaptureHidesPadsButNotActivity) {
    orv::Window& main = *Graphics::mainWindow;
    PlugAndPoll("Pad");
    source.joysticks[0].axes[0] = 1.0f;
    source.joysticks[0].buttons[3] = 1;
    // Two polls make button 3 held on both the previous and the current poll, so it is no longer
    // newly down.
    Frame();
    Frame();
    // Capture is set without a poll, and the queries reflect it at once.
    main.input.captured = true;
    EXPECT_FALSE(Input::IsGamepadConnected(0));
    EXPECT_EQ(Input::GetGamepadAxis(0, 0), 0.0f);
    EXPECT_FALSE(Input::GetGamepadButton(3, 0));
    EXPECT_TRUE(Input::GetGamepadButtonUp(3, 0));  // held on the frame capture starts
    // Activity is still reported during capture even though every value reads neutral.
    EXPECT_TRUE(Input::AnyGamepad(0));
    // Once capture is no longer new, the release is not reported again.
    main.input.capturedLastFrame = true;
    EXPECT_FALSE(Input::GetGamepadButtonUp(3, 0));
    main.input.captured = false;
    EXPECT_TRUE(Input::GetGamepadButtonDown(3, 0));  // held on the frame capture ends
}

TEST_F(Gamepads, QueriesOutsideTheLayoutReadNeutral) {
    PlugAndPoll("Pad");
    for (float& axis : source.joysticks[0].axes) axis = 1.0f;
    for (uint8_t& button : source.joysticks[0].buttons) button = 1;
    Frame();
    // Only axes 0–5 are mapped, so -1, 6 and 255 read 0 even with every raw axis at 1.
    for (int axis : {-1, 6, 255}) EXPECT_EQ(Input::GetGamepadAxis(axis, 0), 0.0f) << axis;
    for (int button : {-1, 16, 255}) {
        EXPECT_FALSE(Input::GetGamepadButton(button, 0)) << button;
        EXPECT_FALSE(Input::GetGamepadButtonDown(button, 0)) << button;
        EXPECT_FALSE(Input::GetGamepadButtonUp(button, 0)) << button;
    }
    EXPECT_TRUE(Input::GetGamepadButton(15, 0));
    EXPECT_EQ(Input::GetGamepadAxis(5, 0), 1.0f);
    // Pad index 1 has nothing connected, so it reads neutral.
    EXPECT_EQ(Input::GetGamepadAxis(0, 1), 0.0f);
    EXPECT_FALSE(Input::AnyGamepad(1));
}

TEST_F(Gamepads, RawButtonsPastSixteenReachTheirMappedButtons) {
    // 13 buttons and a hat: the hat's left button is raw 16.
    BuiltInText() = "Hat Pad [0,1,3,2,4,5,15,15,6,7,14,8,9,10,11,12,13] [0,1,2,3,4,5]\n";
    // A mapping with 17 entries lets a pad report 17 raw buttons, one more than the 16 that Plug
    // defaults to.
    orv::Gamepad& pad = PlugAndPoll("Hat Pad", 6, 17);
    EXPECT_EQ(pad.buttonCount, 17);
    source.joysticks[0].buttons[16] = 1;
    Frame();
    // Raw 16 is the last entry of the list, which names engine button 13.
    EXPECT_TRUE(Input::GetGamepadButton(13, 0));
    EXPECT_TRUE(Input::GetGamepadButtonDown(13, 0));
}

TEST_F(Gamepads, RawCountsAboveTheReadLimitsAreCapped) {
    orv::Gamepad& pad = PlugAndPoll("Pad", 8, 40);
    // The raw counts of 8 axes and 40 buttons are capped at 6 and 32.
    EXPECT_EQ(pad.axisCount, 6);
    EXPECT_EQ(pad.buttonCount, 32);
    // Raw 20 is read, but "Pad" lists only 16 buttons, so it maps to nothing. Raw 39 and axis 7
    // lie beyond the caps and are never read.
    source.joysticks[0].buttons[20] = 1;  // no mapping names it
    source.joysticks[0].buttons[39] = 1;
    source.joysticks[0].axes[7] = 1.0f;
    Frame();
    EXPECT_FALSE(Input::AnyGamepad(0));
}

TEST_F(Gamepads, EngineButtonNamedTwiceIsDownWhileEitherIs) {
    // Both raw buttons name engine button 15.
    BuiltInText() = "Twin [15,15] [0,1,2,3,4,5]\n";
    PlugAndPoll("Twin", 6, 2);
    for (int raw : {0, 1}) {
        // Both raw buttons are cleared each round, so only the raw button set for that round can
        // hold engine button 15.
        source.joysticks[0].buttons = {0, 0};
        source.joysticks[0].buttons[raw] = 1;
        Frame();
        EXPECT_TRUE(Input::GetGamepadButton(15, 0)) << "raw " << raw;
    }
}

}  // namespace
