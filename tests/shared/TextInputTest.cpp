// The text box through the engine's input path (the viewer's rain::TextInput and the tile
// game's tq::TextInput are one widget, run once here): the number filter and clamp on set text,
// typing and backspace through the key callback, the length limit, the blinking caret on an
// injected application time, focus by clicks, and Enter and Escape.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <type_traits>

#include "apps/roomviewer/TextInput.h"
#include "apps/tilegame/TextInput.h"
#include "tests/shared/WidgetFixture.h"

namespace appui {
namespace {

// Both applications name the shared widget; the cases below hold for either name.
static_assert(std::is_same_v<rain::TextInput, tq::TextInput>, "the viewer and the tile game share one text box");

// Each test holds at most one box. Every MakeBox pushes another updater that reads `box` through
// `this`, so tests that make several boxes clear `widgets` in between; otherwise every Frame would
// update the newest box once per earlier call.
class TextInputTest : public test::WidgetFixture {
protected:
    /// A box of the viewer's size and type, updated every frame.
    TextInput& MakeBox(TextInput::boxTypes type) {
        // Assigning here destroys any earlier box, so updaters pushed before now reach this one.
        box = std::make_unique<TextInput>(0.15f, 0.07f, 1, type);
        widgets.push_back([this] { box->Update(); });
        return *box;
    }
    /// What the box shows.
    std::string Shown() const { return box->textRenderer->text; }

    // The box goes first, while the default font, window and pipelines the base set up still
    // exist; the base then clears `widgets` and removes those.
    void TearDown() override {
        box.reset();
        WidgetFixture::TearDown();
    }

    std::unique_ptr<TextInput> box;
};

// The cases trace the filter, the read, then the clamp. "-5" reads -5, below 0, so it becomes "0".
// "99999999999" fits no int32, so it is left as given. "x-12.25" filters to "-12.25", below -10,
// and is written back with six decimals as "-10.000000".
TEST_F(TextInputTest, SetTextFiltersAndClampsByBoxType) {
    struct Case {
        TextInput::boxTypes type;
        int min, max;
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {TextInput::WholeNumber, 0, 21, "99", "21"},
        {TextInput::WholeNumber, 0, 21, "-5", "0"},
        {TextInput::WholeNumber, 0, 21, "12a-3", "12"},  // filtered to 12-3; the read stops at "-"
        {TextInput::WholeNumber, 0, 21, "abc", ""},      // nothing numeric: kept as filtered
        {TextInput::WholeNumber, 0, 21, "-", "-"},
        {TextInput::WholeNumber, INT_MIN, INT_MAX, "99999999999", "99999999999"},  // no int32: unchanged
        {TextInput::DecimalNumber, -10, 10, "1,5", "1.000000"},  // the read stops at the comma
        {TextInput::DecimalNumber, -10, 10, ".5", "0.500000"},
        {TextInput::DecimalNumber, -10, 10, "x-12.25", "-10.000000"},
        {TextInput::FreeText, 0, 0, "Any text, 12!", "Any text, 12!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << int(c.type) << " given '" << c.given << "'");
        TextInput& input = MakeBox(c.type);
        // Free text is never parsed, so its cases set no range.
        if (c.type != TextInput::FreeText) input.SetRange(c.min, c.max);
        input.SetText(c.given);
        EXPECT_EQ(input.text, c.kept);
        // SetText updates the renderer itself; no Frame runs here.
        EXPECT_EQ(Shown(), c.kept);
        widgets.clear();
    }
}

TEST_F(TextInputTest, LimitsStartAtTheTypesExtremes) {
    const TextInput& whole = MakeBox(TextInput::WholeNumber);
    EXPECT_EQ(whole.minValue.i, INT_MIN);
    EXPECT_EQ(whole.maxValue.i, INT_MAX);
    EXPECT_EQ(whole.maxLength, 256);
    EXPECT_FALSE(whole.focused);
    // No Frame has run, so the renderer still holds the text it was built with.
    EXPECT_EQ(Shown(), "UwU") << "until the first update";
    widgets.clear();
    TextInput& decimal = MakeBox(TextInput::DecimalNumber);
    EXPECT_EQ(decimal.minValue.f, -FLT_MAX);
    EXPECT_EQ(decimal.maxValue.f, FLT_MAX);
    // SetRange takes whole numbers; a decimal box stores them in the float members.
    decimal.SetRange(-2, 3);
    EXPECT_EQ(decimal.minValue.f, -2.0f);
    EXPECT_EQ(decimal.maxValue.f, 3.0f);
}

// maxLength cuts only the shown text: "abcdefg" with a limit of 4 shows "abcd" while `text` keeps
// all seven characters.
TEST_F(TextInputTest, SetTextShowsAtMostMaxLengthButKeepsItAll) {
    TextInput& input = MakeBox(TextInput::FreeText);
    input.maxLength = 4;
    input.SetText("abcdefg");
    EXPECT_EQ(input.text, "abcdefg");
    EXPECT_EQ(Shown(), "abcd");
}

// Each typed key is appended and then filtered, read and clamped like SetText: "0" + "7" = "07"
// reads as 7; "-" + "3" = "-3" clamps to 0; "0" + "99" = "099" reads as 99 and clamps to 21.
TEST_F(TextInputTest, TypingGoesThroughTheFilterAndTheClamp) {
    TextInput& input = MakeBox(TextInput::WholeNumber);
    input.SetRange(0, 21);
    input.SetText("");
    // Focus is set directly, so no click is needed before typing.
    input.SetFocused(true);
    Type({GLFW_KEY_0});
    // Typing only lands in a Frame, which empties the typed text after the widgets' updates so
    // each key counts once.
    Frame();
    EXPECT_EQ(input.text, "0");
    Type({GLFW_KEY_7});
    Frame();
    EXPECT_EQ(input.text, "7") << "07 reads as 7";
    Type({GLFW_KEY_MINUS});
    Frame();
    EXPECT_EQ(input.text, "7") << "a minus after a digit is dropped";
    Type({GLFW_KEY_BACKSPACE, GLFW_KEY_MINUS});
    Frame();
    EXPECT_EQ(input.text, "-") << "a lone minus stays until more is typed";
    Type({GLFW_KEY_3});
    Frame();
    EXPECT_EQ(input.text, "0") << "-3 clamps to the minimum";
    Type({GLFW_KEY_9, GLFW_KEY_9});
    Frame();
    EXPECT_EQ(input.text, "21") << "099 clamps to the maximum";
}

TEST_F(TextInputTest, BackspaceAndTheLengthLimit) {
    TextInput& input = MakeBox(TextInput::WholeNumber);
    // No SetRange: the limits stay at INT_MIN..INT_MAX, so no digit typed below is clamped.
    input.SetText("12");
    input.SetFocused(true);
    Type({GLFW_KEY_BACKSPACE});
    Frame();
    EXPECT_EQ(input.text, "1");
    input.maxLength = 4;
    Type({GLFW_KEY_2, GLFW_KEY_3, GLFW_KEY_4});
    Frame();
    EXPECT_EQ(input.text, "1234");
    Type({GLFW_KEY_5});
    Frame();
    EXPECT_EQ(input.text, "1234") << "a fifth digit is cut";
    // Five presses on four characters: the last finds the text empty.
    Type({GLFW_KEY_BACKSPACE, GLFW_KEY_BACKSPACE, GLFW_KEY_BACKSPACE, GLFW_KEY_BACKSPACE, GLFW_KEY_BACKSPACE});
    Frame();
    EXPECT_EQ(input.text, "") << "backspace on an empty text does nothing";
}

TEST_F(TextInputTest, AnUnfocusedBoxIgnoresTypingAndShowsItsText) {
    TextInput& input = MakeBox(TextInput::FreeText);
    // Assigned directly, bypassing SetText, so the Shown check shows that Update copies the text
    // to the renderer.
    input.text = "kept";
    Type({GLFW_KEY_A});
    Frame();
    EXPECT_EQ(input.text, "kept");
    EXPECT_EQ(Shown(), "kept");
}

// The samples show the caret in the first half of each second (0.2, 1.1, 2.49) and not in the
// second half (0.7, 1.5).
TEST_F(TextInputTest, TheCaretBlinksByHalfSecondsAndNeverEntersTheText) {
    TextInput& input = MakeBox(TextInput::WholeNumber);
    input.SetText("12");
    input.SetFocused(true);
    struct Case {
        double seconds;
        const char* shown;
    };
    for (const Case c : {Case{0.2, "12|"}, Case{0.7, "12"}, Case{1.1, "12|"}, Case{1.5, "12"}, Case{2.49, "12|"}}) {
        SCOPED_TRACE(::testing::Message() << "at " << c.seconds << " s");
        // Set before the Frame so that frame's update reads it.
        Orv::applicationTime = c.seconds;
        Frame();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(input.text, "12");
    }
    input.SetFocused(false);
    Orv::applicationTime = 3.2;
    Frame();
    EXPECT_EQ(Shown(), "12") << "no caret without focus";
}

TEST_F(TextInputTest, ClicksInsideFocusAndElsewhereUnfocus) {
    TextInput& input = MakeBox(TextInput::FreeText);
    // A quarter of the box's size from its centre lies inside; twice its width to the right lies
    // outside.
    const orv::Vector2 inside = PointIn(input.box, 0.25f, 0.25f);
    const orv::Vector2 outside = PointIn(input.box, 2.0f, 0.0f);
    struct Step {
        orv::Vector2 at;
        bool focused;
    };
    for (const Step step : {Step{inside, true}, Step{outside, false}, Step{inside, true}}) {
        PointAt(step.at);
        HoldLeft(true);
        Frame();
        EXPECT_EQ(input.focused, step.focused);
        HoldLeft(false);
        // Focus is decided on the frame the button goes down; the release frame is checked to stay
        // the same.
        Frame();
        EXPECT_EQ(input.focused, step.focused) << "the release changes nothing";
    }
}

TEST_F(TextInputTest, EnterOrEscapeEndsTheFocusAfterTheFramesTyping) {
    for (const int key : {GLFW_KEY_ENTER, GLFW_KEY_ESCAPE}) {
        SCOPED_TRACE(key == GLFW_KEY_ENTER ? "enter" : "escape");
        TextInput& input = MakeBox(TextInput::WholeNumber);
        input.SetText("4");
        input.SetFocused(true);
        Type({GLFW_KEY_2});
        // The end key is held in the same frame the "2" is typed, so both reach one update.
        HoldKey(key, true);
        Frame();
        EXPECT_EQ(input.text, "42") << "this frame's typing still lands";
        EXPECT_FALSE(input.focused);
        HoldKey(key, false);
        // The key is released and a frame runs before the next loop, so the next box does not
        // start with it held.
        Frame();
        widgets.clear();
    }
}

// Leading spaces are skipped and the read stops at the first character that cannot continue the
// number ("3.75" reads 3 as a whole number). A failed read gives INT_MIN or -FLT_MAX and clears
// ok.
TEST(TextInputNumbers, ParseReadsTheNumberAtTheStartOrGivesTheLowestValue) {
    using rain::ParseFloat;
    using rain::ParseInt;
    struct Case {
        const char* text;
        bool wholeOk;
        int32_t whole;
        bool decimalOk;
        float decimal;
    };
    const Case cases[] = {
        {"42", true, 42, true, 42.0f},
        {"  -7x", true, -7, true, -7.0f},
        {"3.75", true, 3, true, 3.75f},
        {"", false, INT_MIN, false, -FLT_MAX},
        {"abc", false, INT_MIN, false, -FLT_MAX},
        {"2147483648", false, INT_MIN, true, 2147483648.0f},  // beyond int32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // ok starts opposite to the expected result, so the check proves the call writes it.
        bool ok = !c.wholeOk;
        EXPECT_EQ(ParseInt(c.text, &ok), c.whole);
        EXPECT_EQ(ok, c.wholeOk);
        ok = !c.decimalOk;
        EXPECT_EQ(ParseFloat(c.text, &ok), c.decimal);
        EXPECT_EQ(ok, c.decimalOk);
        EXPECT_EQ(ParseInt(c.text), c.whole) << "ok is optional";
    }
}

}  // namespace
}  // namespace appui
