// The pause menu's fade and tint, the button's press-and-hold repeater, and the game's console
// commands, without a device.
#include <gtest/gtest.h>

#include "apps/tilegame/Button.h"
#include "apps/tilegame/Commands.h"
#include "devtools/CommandConsole.h"
#include "tests/tilegame/GameTestSupport.h"

namespace tq::test {
namespace {

// Fixes the frame delta, then records the strength after each Update; the delta stays set until
// the clocks are reset.
std::vector<float> Fade(ui::PauseMenu& menu, double seconds, int frames) {
    Orv::SetDeltaTime(seconds);
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        menu.Update();
        out.push_back(menu.strength);
    }
    return out;
}

void ExpectValues(const std::vector<float>& got, const std::vector<float>& expected, const char* what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5f) << what << " frame " << i + 1;
}

TEST(PauseMenu, FadesInAndOutAtTenPerSecondAndTintsLinearly) {
    ui::PauseMenu menu;  // not loaded: no picture, no blur pass
    menu.SetOpen(true);
    // At ten per second a 0.03 s frame adds 0.3: 0.3, 0.6 and 0.9, then 1.2 is held at 1.0.
    // Closing at 0.04 s takes 0.4 off each frame: 0.6, 0.2, then 0 from there on.
    ExpectValues(Fade(menu, 0.03, 5), {0.3f, 0.6f, 0.9f, 1.0f, 1.0f}, "opening");
    menu.SetOpen(false);
    EXPECT_EQ(menu.strength, 1.0f) << "closing keeps the strength";
    ExpectValues(Fade(menu, 0.04, 4), {0.6f, 0.2f, 0.0f, 0.0f}, "closing");
    menu.strength = 0.5f;
    const orv::Color tint = menu.CurrentTint();
    EXPECT_NEAR(tint.r, 0.95f, 1e-6f);
    EXPECT_NEAR(tint.g, 0.75f, 1e-6f);
    EXPECT_NEAR(tint.b, 0.95f, 1e-6f);
    EXPECT_NEAR(tint.a, 1.0f, 1e-6f);
    menu.SetOpen(true);
    EXPECT_EQ(menu.strength, 0.0f) << "opening again restarts the fade";
    // The fixed delta would otherwise carry over into later tests.
    Orv::ResetFrameClocksForTests();
}

// The frames (1-based) on which a button held for `frames` frames of `seconds` fires.
std::vector<int> FiringFrames(bool repeatEnabled, double seconds, int frames) {
    // OnStart readies the button; each held frame then asks RepeatTimer whether it fires.
    Button button;
    button.repeatEnabled = repeatEnabled;
    button.OnStart();
    Orv::SetDeltaTime(seconds);
    std::vector<int> fired;
    for (int frame = 1; frame <= frames; ++frame)
        if (button.RepeatTimer(true)) fired.push_back(frame);
    // Releasing must not fire, and must reset the held time to zero.
    EXPECT_FALSE(button.RepeatTimer(false));
    EXPECT_EQ(button.repeater.heldTime, 0.0f) << "released: back to idle";
    Orv::ResetFrameClocksForTests();
    return fired;
}

TEST(TileButton, AHeldButtonFiresOncePerPressOrRepeatsAfterTheDelay) {
    // Without repeat, twelve 0.25 s frames fire only on frame 1. With repeat, frame 2 is skipped
    // and every frame from 3 on fires, so the delay runs out within two 0.25 s frames. With a zero
    // delta the held time never moves, so each frame looks like a new press and fires.
    EXPECT_EQ(FiringFrames(false, 0.25, 12), (std::vector<int>{1}));
    EXPECT_EQ(FiringFrames(true, 0.25, 7), (std::vector<int>{1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(FiringFrames(false, 0.0, 3), (std::vector<int>{1, 2, 3})) << "a zero delta leaves the hold at its start";
}

// The console is cleared both before and after, and the game's commands are registered again, so
// history and frame hooks never leak between tests.
class CommandsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        orv::CommandConsole::ResetForTests();
        RegisterCommands();
    }
    void TearDown() override {
        orv::CommandConsole::ResetForTests();
        GameTest::TearDown();
    }
    // Returns an empty string when nothing has been printed yet.
    static std::string LastLine() {
        const auto& history = orv::CommandConsole::PrintHistory();
        return history.Count() ? history.At(history.Count() - 1) : "";
    }
};

TEST_F(CommandsTest, NoclipTogglesOrSetsAndWithoutAPlayerChangesNothing) {
    orv::CommandConsole::Execute("noclip");
    EXPECT_NE(LastLine().find("noclip: there is no player."), std::string::npos) << LastLine();
    FloorChunk(0, 0);
    MakePlayer(5, 5);
    struct Case {
        const char* line;
        bool state;
        const char* printed;
    };
    // A bare "noclip" flips the state, and the cases run in order from the last state. "YES"
    // enables; "off" disables; "maybe", coming after "off", leaves noclip disabled.
    for (const Case& c : {Case{"noclip", true, "Noclip enabled!"}, Case{"noclip", false, "Noclip disabled!"},
                          Case{"noclip YES", true, "Noclip enabled!"}, Case{"noclip off", false, "Noclip disabled!"},
                          Case{"noclip maybe", false, "Noclip disabled!"}}) {
        orv::CommandConsole::Execute(c.line);
        EXPECT_EQ(player->noclip, c.state) << c.line;
        EXPECT_NE(LastLine().find(c.printed), std::string::npos) << c.line << ": " << LastLine();
    }
}

TEST_F(CommandsTest, ShowPlrVisionKeepsOneHookAndLabelsReadTheGrid) {
    // Repeating "on" or "off" does not stack hooks or remove a hook twice: the count stays at 1,
    // then at 0.
    orv::CommandConsole::Execute("showPlrVision on");
    orv::CommandConsole::Execute("showPlrVision on");
    EXPECT_EQ(orv::CommandConsole::FrameHookCount(), 1u);
    orv::CommandConsole::Execute("showPlrVision off");
    orv::CommandConsole::Execute("showPlrVision off");
    EXPECT_EQ(orv::CommandConsole::FrameHookCount(), 0u);
    orv::CommandConsole::Execute("showPlrVision");
    EXPECT_EQ(orv::CommandConsole::FrameHookCount(), 0u) << "no argument: the console's message, no change";

    // -1 is returned when there is no player to read.
    EXPECT_EQ(ShowPlayerVisibility(nullptr), -1) << "no player";
    const VisionLabel unseen = LabelFor(-1.0f);
    EXPECT_EQ(unseen.text, "-1.000000") << "before any vision the grid is empty";
    // Labels show the value with six decimals; -1 gets the colour (1, 0, 0.1, 0.8) and 1 gets
    // (0.5, 1, 0.1, 0.8).
    EXPECT_EQ((std::vector<float>{unseen.r, unseen.g, unseen.b, unseen.a}), (std::vector<float>{1, 0, 0.1f, 0.8f}));
    const VisionLabel seen = LabelFor(1.0f);
    EXPECT_EQ(seen.text, "1.000000");
    EXPECT_EQ((std::vector<float>{seen.r, seen.g, seen.b, seen.a}), (std::vector<float>{0.5f, 1.0f, 0.1f, 0.8f}));
    EXPECT_EQ(LabelFor(0.5f).text, "0.500000");
}

}  // namespace
}  // namespace tq::test
