// Keyboard, mouse and typed text through a scripted source: key flags across frames, the
// console's capture rules, the held letter and its repeat, typed text, cursor and wheel.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/runtime/InputFixture.h"

namespace {

using orv::Vector2;
using orv::Vector2Int;

// Each test adds its own windows, and Frame() polls only window 0.
class KeyboardMouse : public orv::test::InputTest {};

TEST_F(KeyboardMouse, KeyFlagsFollowPressHoldAndRelease) {
    AddWindow(0);
    struct Step {
        bool held;
        bool key, down, up;
    };
    const Step steps[] = {
        {false, false, false, false},  // idle
        {true, true, true, false},     // pressed between two frames
        {true, true, false, false},    // still held
        {false, false, false, true},   // released: up for one frame
        {false, false, false, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        // F and LeftArrow are held together, and each must follow the steps on its own.
        if (steps[i].held) source.heldKeys = {GLFW_KEY_F, GLFW_KEY_LEFT};
        else source.heldKeys.clear();
        Frame();
        // Input::F and Input::LeftArrow are engine indices, while the source holds GLFW codes. The
        // loop checks that the poll translates between them.
        for (int key : {Input::F, Input::LeftArrow}) {
            EXPECT_EQ(Input::GetKey(key), steps[i].key) << "frame " << i << " key " << key;
            EXPECT_EQ(Input::GetKeyDown(key), steps[i].down) << "frame " << i << " key " << key;
            EXPECT_EQ(Input::GetKeyUp(key), steps[i].up) << "frame " << i << " key " << key;
        }
        // AnyKey follows the held flag, not the down or up flags.
        EXPECT_EQ(Input::AnyKey(), steps[i].key) << "frame " << i;
    }
}

TEST_F(KeyboardMouse, EveryPolledKeyReadsItsOwnGlfwKey) {
    AddWindow(0);
    int polled = 0;
    for (int key = 0; key < Input::kKeyCount; ++key) {
        const int glfwKey = Input::GlfwKeyOf(key);
        // A negative GlfwKeyOf marks an index with no GLFW key; such indices are never polled, so
        // they are skipped.
        if (glfwKey < 0) continue;
        ++polled;
        source.heldKeys = {glfwKey};
        Frame();
        for (int other = 0; other < Input::kKeyCount; ++other)
            ASSERT_EQ(Input::GetKey(other), other == key) << "holding index " << key << ", reading " << other;
    }
    // 65 engine indices have a GLFW key.
    EXPECT_EQ(polled, 65);
    EXPECT_EQ(Input::GlfwKeyOf(Input::Alpha0), GLFW_KEY_0);
    EXPECT_EQ(Input::GlfwKeyOf(Input::GraveAccent), GLFW_KEY_GRAVE_ACCENT);
    EXPECT_EQ(Input::GlfwKeyOf(Input::DownArrow), GLFW_KEY_DOWN);
}

TEST_F(KeyboardMouse, CaptureHidesKeysAndReportsThemAroundTheConsole) {
    orv::Window& window = AddWindow(0);
    source.heldKeys = {GLFW_KEY_A};
    source.heldButtons = {GLFW_MOUSE_BUTTON_LEFT};
    Frame();
    // After the second poll A is held but no longer newly down.
    Frame();
    EXPECT_TRUE(Input::GetKey(Input::A));
    EXPECT_FALSE(Input::GetKeyDown(Input::A));

    // The console opens while A is held: A reads as released on that frame only.
    window.input.captured = true;
    // Captured now but not last frame means capture begins on this poll.
    window.input.capturedLastFrame = false;
    Frame();
    EXPECT_FALSE(Input::GetKey(Input::A));
    EXPECT_FALSE(Input::GetKeyDown(Input::A));
    EXPECT_TRUE(Input::GetKeyUp(Input::A));
    // The held left mouse button is reported released in the same way.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::AnyKey());
    EXPECT_TRUE(Input::GetKeyRaw(Input::A));  // the console itself still sees keys

    // Capture is no longer new, so the key-up from the frame it began is not repeated.
    window.input.capturedLastFrame = true;
    source.heldKeys = {GLFW_KEY_A, GLFW_KEY_B};
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(Input::A));
    // B is pressed during capture: the game side never sees it go down, while the raw query does.
    EXPECT_FALSE(Input::GetKeyDown(Input::B));
    EXPECT_TRUE(Input::GetKeyDownRaw(Input::B));

    // The console closes with A still held: A reads as pressed on that frame.
    window.input.captured = false;
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Input::A));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Capture ended on the previous poll, so A is down on that poll only and then just held.
    window.input.capturedLastFrame = false;
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(Input::A));
    EXPECT_TRUE(Input::GetKey(Input::A));
}

TEST_F(KeyboardMouse, HeldLetterFollowsAlphabetSpaceAndShift) {
    orv::Window& window = AddWindow(0);
    struct Case {
        std::set<int> keys;
        int16_t letter;
    };
    // In these cases Space wins over held letters and Shift gives capitals. Shift alone, or a
    // digit, gives -1, while shifted Space gives 0; the test keeps 0 and -1 apart.
    const Case cases[] = {
        {{GLFW_KEY_A}, 'a'},
        {{GLFW_KEY_A, GLFW_KEY_C}, 'c'},
        {{GLFW_KEY_A, GLFW_KEY_C, GLFW_KEY_SPACE}, ' '},
        {{GLFW_KEY_A, GLFW_KEY_LEFT_SHIFT}, 'A'},
        {{GLFW_KEY_LEFT_SHIFT}, -1},
        {{GLFW_KEY_SPACE, GLFW_KEY_LEFT_SHIFT}, 0},  // shifted space is no letter
        {{GLFW_KEY_1}, -1},
    };
    for (const Case& c : cases) {
        source.heldKeys = c.keys;
        Frame();
        EXPECT_EQ(window.input.currentLetter, c.letter) << "letter " << c.letter;
    }
    // The last case held only a digit, so no character was typed on that poll.
    EXPECT_EQ(Input::GetTypedChar(), 0);  // the digit produced nothing
}

TEST_F(KeyboardMouse, HeldLetterRepeatsEveryPointThreeSecondsPlusAFrame) {
    AddWindow(0);
    struct Poll {
        bool held;
        uint8_t typed;
    };
    // Produced at once; the 0.3 s countdown starts on the next frame and the frame after it runs
    // out produces the letter again, whose own frame counts down too. Quarter-second frames tell
    // 0.3 from any delay up to 0.25 s; 0.2 s frames tell it from 0.5 s and longer.
    const struct {
        double seconds;
        std::vector<Poll> frames;
    } cases[] = {
        {0.25, {{true, 'a'}, {true, 0}, {true, 0}, {true, 'a'}, {true, 0},
                {true, 'a'}, {true, 0}, {false, 0}, {true, 'a'}, {true, 0}}},
        {0.2, {{true, 'a'}, {true, 0}, {true, 0}, {true, 'a'}, {true, 0},
               {true, 'a'}, {true, 0}, {true, 'a'}, {false, 0}, {true, 'a'}}},
    };
    // With 0.25 s frames: frame 0 types 'a'; frame 1 leaves 0.05 s of the countdown, frame 2 runs
    // it out, and frame 3 types again. Frame 3's own 0.25 leaves 0.05, so from then on the letter
    // repeats every second frame. Releasing on frame 7 makes frame 8 type at once. The 0.2 s case
    // follows the same pattern: 0.1 s, then out, then type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        source.heldKeys.clear();
        Frame(c.seconds);  // nothing held: the countdown starts over
        for (size_t i = 0; i < c.frames.size(); ++i) {
            if (c.frames[i].held) source.heldKeys = {GLFW_KEY_A};
            else source.heldKeys.clear();
            Frame(c.seconds);
            EXPECT_EQ(Input::GetTypedChar(), c.frames[i].typed) << "frame " << i;
        }
    }
    // Window 99 does not exist, and it reads 0xFF rather than 0.
    EXPECT_EQ(Input::GetTypedChar(99), 0xFF);
}

TEST_F(KeyboardMouse, TypedTextEditsWithBackspaceAndShift) {
    orv::Window& window = AddWindow(0);
    Frame();
    for (int key : {GLFW_KEY_A, GLFW_KEY_B, GLFW_KEY_BACKSPACE, GLFW_KEY_C})
        Orv::KeyCallback(window.handle, key, 0, GLFW_PRESS, 0);
    Orv::KeyCallback(window.handle, GLFW_KEY_D, 0, GLFW_RELEASE, 0);  // releases type nothing
    std::string text = "x";
    Input::ApplyTypedText(text);
    EXPECT_EQ(text, "xac");

    Input::ClearTypedText();
    // Backspace on empty typed text must leave the target string empty as well.
    Orv::KeyCallback(window.handle, GLFW_KEY_BACKSPACE, 0, GLFW_REPEAT, 0);
    std::string empty;
    Input::ApplyTypedText(empty);
    EXPECT_EQ(empty, "");

    // Captured: only the raw variant edits.
    window.input.captured = true;
    std::string line;
    Orv::KeyCallback(window.handle, GLFW_KEY_Q, 0, GLFW_PRESS, 0);
    Input::ApplyTypedText(line);
    EXPECT_EQ(line, "");
    Input::ApplyTypedTextRaw(line);
    EXPECT_EQ(line, "q");
}

TEST_F(KeyboardMouse, UsLayoutCharacterTable) {
    orv::Window& window = AddWindow(0);
    source.heldKeys = {GLFW_KEY_LEFT_SHIFT};
    Frame();  // shift is read from the last poll
    // With Shift held, the US layout gives 9 → '(' and 2 → '@'. Apostrophe, Enter and keypad 1 add
    // nothing, which is why eight presses yield five characters.
    for (int key : {GLFW_KEY_9, GLFW_KEY_2, GLFW_KEY_SLASH, GLFW_KEY_BACKSLASH, GLFW_KEY_APOSTROPHE, GLFW_KEY_K,
                    GLFW_KEY_ENTER, GLFW_KEY_KP_1})
        Orv::KeyCallback(window.handle, key, 0, GLFW_PRESS, 0);
    EXPECT_EQ(window.input.typedText, "(@?|K");

    const struct {
        int key;
        char plain, shifted;
    } table[] = {{GLFW_KEY_SPACE, ' ', ' '},     {GLFW_KEY_COMMA, ',', '<'}, {GLFW_KEY_MINUS, '-', '_'},
                 {GLFW_KEY_PERIOD, '.', '>'},    {GLFW_KEY_0, '0', ')'},     {GLFW_KEY_6, '6', '^'},
                 {GLFW_KEY_SEMICOLON, ';', ':'}, {GLFW_KEY_EQUAL, '=', '+'}, {GLFW_KEY_LEFT_BRACKET, '[', '{'},
                 {GLFW_KEY_RIGHT_BRACKET, ']', '}'}, {GLFW_KEY_Z, 'z', 'Z'}, {GLFW_KEY_BACKSPACE, '\b', '\b'},
                 {GLFW_KEY_GRAVE_ACCENT, 0, 0},  {GLFW_KEY_TAB, 0, 0},       {GLFW_KEY_UP, 0, 0}};
    for (const auto& row : table) {
        EXPECT_EQ(Input::CharacterForKey(row.key, false), row.plain) << "key " << row.key;
        EXPECT_EQ(Input::CharacterForKey(row.key, true), row.shifted) << "key " << row.key;
    }
}

TEST_F(KeyboardMouse, CursorCornersDeltaAndLocking) {
    // The window is 640 by 480, and every y below is flipped from the source's top-left origin.
    orv::Window& window = AddWindow(0, 640, 480);
    source.cursor = {300, 200};
    Frame();
    // There is no previous position on the first poll, so the delta is zero and AnyMouse stays
    // false.
    EXPECT_EQ(Input::GetMouseDelta(), (Vector2{0, 0}));  // the first frame reports no movement
    EXPECT_FALSE(Input::AnyMouse());

    source.cursor = {0, 0};
    Frame();
    // The top-left screen corner maps to pixel y = 480 − 0 = 480, NDC (−1, 1) and viewport (0, 1).
    // The delta from (300, 200) is (−300, +200).
    EXPECT_EQ(Input::GetMousePixel(), (Vector2Int{0, 480}));
    EXPECT_EQ(Input::GetMouseNDC(), (Vector2{-1, 1}));
    EXPECT_EQ(Input::GetMouseViewport(), (Vector2{0, 1}));
    EXPECT_EQ(Input::GetMouseDelta(), (Vector2{-300, 200}));  // y up
    EXPECT_TRUE(Input::AnyMouse());

    source.cursor = {640, 480};
    Frame();
    EXPECT_EQ(Input::GetMousePixel(), (Vector2Int{640, 0}));
    EXPECT_EQ(Input::GetMouseNDC(), (Vector2{1, -1}));

    Input::LockCursor(42);  // unknown id: the main window
    EXPECT_TRUE(source.cursorLocked);
    EXPECT_EQ(source.lockedWindow, window.handle);
    source.cursor = {650, 470};
    Frame();
    // While locked, the reported pixel stays where it was. The delta still follows the source: x
    // 650 − 640 = 10, y 480 − 470 = 10.
    EXPECT_EQ(Input::GetMousePixel(), (Vector2Int{640, 0}));
    EXPECT_EQ(Input::GetMouseNDC(), (Vector2{1, -1}));
    EXPECT_EQ(Input::GetMouseDelta(), (Vector2{10, 10}));
    Input::UnlockCursor();
    EXPECT_FALSE(source.cursorLocked);
    Frame();
    // After unlocking, the pixel follows the source again: (650, 480 − 470).
    EXPECT_EQ(Input::GetMousePixel(), (Vector2Int{650, 10}));
}

TEST_F(KeyboardMouse, ZeroSizeWindowKeepsTheLastNormalisedCursor) {
    orv::Window& window = AddWindow(0, 400, 200);
    source.cursor = {100, 50};
    Frame();
    const Vector2 before = Input::GetMouseNDC();
    // (100, 50) in 400 by 200 gives x = 100 / 400 · 2 − 1 = −0.5 and y = 1 − 50 / 200 · 2 = 0.5.
    EXPECT_EQ(before, (Vector2{-0.5f, 0.5f}));
    window.size = {0, 0};  // minimised to 0x0
    source.cursor = {120, 70};
    Frame();
    EXPECT_EQ(Input::GetMouseNDC(), before);
    // The viewport value (0.25, 0.75) is the one from (100, 50), so it is kept as well and not
    // recomputed from (120, 70).
    EXPECT_EQ(Input::GetMouseViewport(), (Vector2{0.25f, 0.75f}));
}

TEST_F(KeyboardMouse, CapturedWindowReportsCentreAndNoMovement) {
    orv::Window& window = AddWindow(0, 640, 480);
    // The pixel size is odd on purpose: 1281 / 2 and 721 / 2 give the centre (640, 360).
    window.pixelSize = {1281, 721};
    source.cursor = {10, 10};
    Frame();
    source.cursor = {20, 30};
    // This scroll event arrives before the captured poll, and the captured window reports it as 0.
    Orv::ScrollCallback(window.handle, 0.0, 2.0);
    window.input.captured = true;
    Frame();
    EXPECT_EQ(Input::GetMousePixel(), (Vector2Int{640, 360}));
    EXPECT_EQ(Input::GetMouseNDC(), (Vector2{0, 0}));
    EXPECT_EQ(Input::GetMouseViewport(), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(Input::GetMouseDelta(), (Vector2{0, 0}));
    EXPECT_EQ(Input::GetScroll(), 0.0f);
    EXPECT_FALSE(Input::AnyMouse());
}

TEST_F(KeyboardMouse, ScrollKeepsTheLastEventOfTheFrame) {
    orv::Window& main = AddWindow(0);
    orv::Window& second = AddWindow(1);
    Orv::ScrollCallback(main.handle, 5.0, 1.0);
    Orv::ScrollCallback(main.handle, 0.0, -3.0);
    Orv::ScrollCallback(second.handle, 0.0, 2.0);
    // Only the last event's y counts, per window: −3, not the sum of both events, and the x offset
    // of 5 is not used.
    EXPECT_EQ(Input::GetScroll(0), -3.0f);
    EXPECT_EQ(Input::GetScroll(1), 2.0f);
    // One ResetScroll clears every window.
    Input::ResetScroll();
    EXPECT_EQ(Input::GetScroll(0), 0.0f);
    EXPECT_EQ(Input::GetScroll(1), 0.0f);
}

TEST_F(KeyboardMouse, UnknownWindowsAndIndicesOutsideTheTablesReadNeutral) {
    AddWindow(0);
    source.heldKeys = {GLFW_KEY_A};
    source.heldButtons = {0, 1, 2};
    Frame();
    // -1, kKeyCount and 1000 all lie outside the key table and must read false on every variant.
    for (int key : {-1, Input::kKeyCount, 1000}) {
        EXPECT_FALSE(Input::GetKey(key)) << key;
        EXPECT_FALSE(Input::GetKeyRaw(key)) << key;
        EXPECT_FALSE(Input::GetKeyUpRaw(key)) << key;
    }
    // Only mouse buttons 0–2 are read, so button 3 reads false even though button 2, which is
    // held, reads true.
    for (int button : {-1, 3}) EXPECT_FALSE(Input::GetMouseButton(button)) << button;
    EXPECT_TRUE(Input::GetMouseButton(2));
    // Window id 7 was never added, so every query for it reads neutral.
    EXPECT_FALSE(Input::GetKey(Input::A, 7));
    EXPECT_FALSE(Input::AnyKey(7));
    EXPECT_EQ(Input::GetMousePixel(7), (Vector2Int{0, 0}));
    EXPECT_EQ(Input::GetMouseViewport(7), (Vector2{0, 0}));
    std::string text = "kept";
    Input::ApplyTypedTextRaw(text, 7);
    EXPECT_EQ(text, "kept");
    // The test expects this call with an unknown handle to return without touching any window.
    Orv::KeyCallback(reinterpret_cast<GLFWwindow*>(0x9999), GLFW_KEY_A, 0, GLFW_PRESS, 0);  // no such window
}

TEST_F(KeyboardMouse, SecondWindowIsPolledOnItsOwnAndUsesTheMainShift) {
    AddWindow(0);
    orv::Window& second = AddWindow(3);
    source.heldKeys = {GLFW_KEY_LEFT_SHIFT, GLFW_KEY_Q};
    Frame();
    // Frame() polls only window 0, so window 3 is polled here on its own.
    Input::Update(3, 1.0 / 60.0);
    EXPECT_TRUE(Input::GetKey(Input::Q, 3));
    // Shift is held, so the second window's letter comes out as capital Q.
    EXPECT_EQ(Input::GetTypedChar(3), 'Q');
    Orv::KeyCallback(second.handle, GLFW_KEY_1, 0, GLFW_PRESS, 0);
    EXPECT_EQ(second.input.typedText, "!");
    // ClearTypedText takes no window id here, yet it still empties the second window's text.
    Input::ClearTypedText();
    EXPECT_EQ(second.input.typedText, "");
}

}  // namespace
