// The panel buttons' logic without a GPU: the press-and-hold repeater on the engine's frame
// time, palette positions stepping through the registry's list, effect colours through the
// table's rows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/ViewerButton.h"
#include "runtime/FramePacing.h"

namespace {

// Fixture that puts back the two globals these tests write: the engine's frame time returns to
// zero and the palette registry to an empty list, so no later test inherits a delta or a palette
// list.
class ViewerButtonTest : public testing::Test {
protected:
    void TearDown() override {
        Orv::deltaTime = 0.0;
        rain::paletteRegistry = {};
    }
};

TEST_F(ViewerButtonTest, AHeldButtonFiresAtOnceAfterTheDelayThenEveryInterval) {
    // Each case holds one frame time for a whole hold and lists the frames on which RepeatTimer
    // must report a press. In the listed numbers the 0.5 s delay is met once the deltas of the
    // frames after the press reach it: at 0.2 s, frames 2 to 4 add up to 0.6 s, so the first
    // repeat is frame 4. After that a press comes each time another 0.1 s has built up, which
    // means every frame when the delta is 0.1 s or more, and every sixth frame at 1/60 s.
    struct Case {
        double delta;
        int frames;
        std::vector<int> firing;
    } cases[] = {
        {0.25, 6, {1, 3, 4, 5, 6}},        // the delta of the firing frame counts: never frame 2
        {0.2, 8, {1, 4, 5, 6, 7, 8}},
        {1.0 / 60, 50, {1, 31, 37, 43, 49}},  // 0.5 s, then 0.1 s at 60 frames a second
        {0.1, 8, {1, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        // A fresh Button for each case, so no held time carries over from the case before.
        rain::Button button;
        Orv::deltaTime = c.delta;
        std::vector<int> firing;
        for (int frame = 1; frame <= c.frames; ++frame)
            if (button.RepeatTimer(true)) firing.push_back(frame);
        EXPECT_EQ(firing, c.firing) << "delta " << c.delta;

        // A release reports no press and must clear both the held time and the repeating flag; the
        // last check then proves a new hold starts with an immediate press again.
        EXPECT_FALSE(button.RepeatTimer(false));
        EXPECT_EQ(button.repeater.heldTime, 0.0f) << "released: idle again";
        EXPECT_FALSE(button.repeater.repeating);
        EXPECT_TRUE(button.RepeatTimer(true)) << "the next hold fires at once, delta " << c.delta;
    }
}

// The position is an index into the registry's numbers. An index outside the list counts as the
// index of palette 0, or index 0 when the list has no palette 0, and the step is applied from
// there. For example, 50 in {0,1,2,3,100} becomes index 0, and next gives 1. An empty list returns
// the position untouched.
TEST_F(ViewerButtonTest, PalettePositionsWrapAndAStrayPositionStartsFromPaletteZero) {
    struct Case {
        const char* label;
        std::vector<int32_t> numbers;
        int32_t position;
        int32_t step;
        int32_t want;
    } cases[] = {
        {"next", {0, 1, 2, 3, 100}, 2, 1, 3},
        {"next from the last wraps to the first", {0, 1, 2, 3, 100}, 4, 1, 0},
        {"previous from the first wraps to the last", {0, 1, 2, 3, 100}, 0, -1, 4},
        {"a palette number left as position, next", {0, 1, 2, 3, 100}, 50, 1, 1},
        {"a negative position, previous", {0, 1, 2, 3, 100}, -7, -1, 4},
        {"a stray position without palette 0", {5, 7, 9}, 12, 1, 1},
        {"one palette", {4}, 0, 1, 0},
        {"empty list: unchanged", {}, 3, 1, 3},
        {"empty list, previous: unchanged", {}, 0, -1, 0},
    };
    for (const Case& c : cases) {
        // The list is replaced for each case, and TearDown empties it afterwards.
        rain::paletteRegistry.numbers = c.numbers;
        EXPECT_EQ(rain::paletteRegistry.StepPosition(c.position, c.step), c.want) << c.label;
    }
}

// The table rows run 0 to 21 and a step wraps around at either end. A value outside that range is
// first pulled to the nearer end: 30 counts as 21, so previous gives 20, and -4 counts as 0, so
// next gives 1.
TEST_F(ViewerButtonTest, EffectColoursWrapThroughTheTablesRows) {
    struct Case {
        int32_t value, step, want;
    } cases[] = {
        {21, 1, 0}, {0, -1, 21}, {5, 1, 6}, {5, -1, 4}, {30, -1, 20}, {30, 1, 0}, {-4, 1, 1}, {-4, -1, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rain::StepEffectColor(c.value, c.step), c.want) << c.value << " stepped by " << c.step;
}

TEST(ViewerButtons, TheMarkupCarriesEveryButtonAndAura) {
    std::ifstream file(std::string(ORV_SOURCE_DIR) + "/assets/ui.txt");
    const std::string markup((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Stops here if the markup file is missing or unreadable, since an empty text would fail every
    // lookup below with less clear messages.
    ASSERT_FALSE(markup.empty());
    // A declaration is matched by its ending ": name]". An aura element has the button's name with
    // "_aura" added.
    const auto declared = [&](const std::string& name) { return markup.find(": " + name + "]") != std::string::npos; };
    for (const rain::ButtonElement& b : rain::buttonElements) {
        EXPECT_TRUE(declared(b.element)) << b.element;
        if (b.hasAura) { EXPECT_TRUE(declared(std::string(b.element) + "_aura")) << b.element; }
    }
}

}  // namespace
