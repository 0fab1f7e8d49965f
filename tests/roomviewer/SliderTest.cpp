// The slider through the engine's input path: knob placement, the label formats, a drag begun
// on the track's band and held past its ends, and one active slider at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/roomviewer/Slider.h"
#include "tests/roomviewer/WidgetFixture.h"

namespace rain {
namespace {

class SliderTest : public test::WidgetFixture {
protected:
    /// A slider of the viewer's fade size at `y`, updated every frame on `active`.
    Slider& MakeSlider(float y, float value, bool label = true) {
        sliders.push_back(std::make_unique<Slider>(orv::Vector3(0.0f, y, 0.0f), 0.3f, 0.0f, 1.0f, value, label));
        Slider* slider = sliders.back().get();
        widgets.push_back([this, slider] { slider->Update(active); });
        return *slider;
    }
    /// The knob's local x for `value` on a slider of range 0..1.
    static float KnobX(const Slider& slider, float value) {
        const float h = 0.5f - slider.knob->GetTransform2D().GetUiLocalScale().x / 2.0f;
        return value * 2.0f * h - h;
    }
    float KnobNow(const Slider& slider) const { return slider.knob->GetTransform2D().GetUiLocalPosition().x; }
    std::string Label(const Slider& slider) const { return slider.labelRenderer->text; }

    void TearDown() override {
        sliders.clear();
        WidgetFixture::TearDown();
    }

    std::vector<std::unique_ptr<Slider>> sliders;
    Slider* active = nullptr;
};

TEST_F(SliderTest, TheKnobSitsForTheValueAndStaysOnTheTrack) {
    Slider& slider = MakeSlider(0.0f, 0.375f);
    EXPECT_NEAR(slider.knob->GetTransform2D().GetUiLocalScale().x, 0.1f, 1e-5f) << "0.03 of a 0.3 track";
    EXPECT_NEAR(KnobNow(slider), KnobX(slider, 0.375f), 1e-6f);
    slider.SetValue(1.0f);
    EXPECT_NEAR(KnobNow(slider), 0.45f, 1e-6f) << "the knob's right edge at the track's end";
    slider.SetValue(0.0f);
    EXPECT_NEAR(KnobNow(slider), -0.45f, 1e-6f);
    slider.SetValue(1.5f);
    EXPECT_EQ(slider.GetValue(), 1.5f) << "not clamped";
    EXPECT_GT(KnobNow(slider), 0.45f);
}

TEST_F(SliderTest, LabelModesCutTheNumberWithoutRounding) {
    Slider& slider = MakeSlider(0.0f, 0.375f);
    struct Case {
        uint8_t mode;
        const char* label;
    };
    const Case cases[] = {{3, "37%"}, {2, "0.37"}, {0, "0.37"}, {1, "0.00"}, {9, "0.37"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode));
        slider.SetLabelMode(c.mode);
        EXPECT_EQ(Label(slider), c.label);
    }
    slider.SetLabelMode(Slider::kLabelPercent);
    slider.SetValue(0.999f);
    EXPECT_EQ(Label(slider), "99%");
    Slider& bare = MakeSlider(0.5f, 0.2f, false);
    EXPECT_FALSE(bare.labelObject);
    bare.SetLabelMode(3);  // nothing to write
    EXPECT_EQ(bare.LabelText(), "20%");
}

TEST_F(SliderTest, APressOnTheBandDragsUntilReleaseAndHoldsAtTheEnds) {
    Slider& slider = MakeSlider(0.0f, 0.5f);
    slider.SetLabelMode(Slider::kLabelPercent);
    // A press just under the band (outside the knob's height) starts nothing.
    PointAt(PointIn(slider.track, 0.3f, -3.0f));
    HoldLeft(true);
    Frame();
    EXPECT_FALSE(slider.dragging);
    HoldLeft(false);
    Frame();

    // On the band away from the knob: the knob jumps to the pointer at once.
    PointAt(PointIn(slider.track, 0.3f, 1.0f));
    HoldLeft(true);
    Frame();
    EXPECT_TRUE(slider.dragging);
    EXPECT_EQ(active, &slider);
    EXPECT_NEAR(KnobNow(slider), 0.3f, 1e-3f);
    EXPECT_NEAR(slider.GetValue(), (0.3f + 0.45f) / 0.9f, 1e-3f);
    EXPECT_EQ(Label(slider), std::to_string(int((0.3f + 0.45f) / 0.9f * 100.0f)) + "%");

    // Held anywhere, past either end: the knob stops at the end, the value at the limit.
    PointAt(PointIn(slider.track, 3.0f, 5.0f));
    Frame();
    EXPECT_NEAR(KnobNow(slider), 0.45f, 1e-6f);
    EXPECT_NEAR(slider.GetValue(), 1.0f, 1e-6f);
    PointAt(PointIn(slider.track, -3.0f, 0.0f));
    Frame();
    EXPECT_NEAR(slider.GetValue(), 0.0f, 1e-6f);
    EXPECT_EQ(Label(slider), "0%");

    HoldLeft(false);
    Frame();
    EXPECT_FALSE(slider.dragging);
    EXPECT_EQ(active, nullptr);
    PointAt(PointIn(slider.track, 0.4f, 0.0f));
    Frame();
    EXPECT_NEAR(slider.GetValue(), 0.0f, 1e-6f) << "no drag without a press";
}

TEST_F(SliderTest, OnlyOneSliderDragsAtATime) {
    Slider& first = MakeSlider(0.0f, 0.5f);
    Slider& second = MakeSlider(0.0f, 0.5f);  // on top of the first: one press hits both bands
    PointAt(PointIn(first.track, -0.2f, 0.0f));
    HoldLeft(true);
    Frame();
    EXPECT_TRUE(first.dragging);
    EXPECT_FALSE(second.dragging) << "the first took the active slot";
    EXPECT_EQ(active, &first);
    EXPECT_NEAR(second.GetValue(), 0.5f, 1e-6f);
    HoldLeft(false);
    Frame();
    EXPECT_EQ(active, nullptr);
}

TEST_F(SliderTest, AHiddenCanvasFreezesTheSlider) {
    Slider& slider = MakeSlider(0.0f, 0.5f);
    slider.track->GetTransform2D().canvas->SetVisible(false, false);
    PointAt(PointIn(slider.track, 0.3f, 0.0f));
    HoldLeft(true);
    Frame();
    EXPECT_FALSE(slider.dragging);
    EXPECT_NEAR(slider.GetValue(), 0.5f, 1e-6f);
    slider.track->GetTransform2D().canvas->SetVisible(true, false);
}

}  // namespace
}  // namespace rain
