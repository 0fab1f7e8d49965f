// The player through scripted input: steps, walls and noclip, key combinations, zoom limits,
// pause, mouse picking of targets, and the south wall row.
#include <gtest/gtest.h>

#include "tests/tilegame/GameTestSupport.h"

namespace tq::test {
namespace {

class PlayerTest : public PlayerInputTest {
protected:
    void SetUp() override {
        PlayerInputTest::SetUp();
        FloorChunk(0, 0);
    }
};

// The wall sits one tile east of the player, so D, which steps +x, is blocked; the falling floor
// at (30, 30) is far off, and its falling flag only records whether a step notified the entities.
TEST_F(PlayerTest, AStepIntoAWallDoesNothingAndNoclipWalksThrough) {
    Wall(21, 20);
    MakePlayer(20, 20);
    auto* floor = new FallingFloor(kFloor, 30, 30, 1);
    // Vision is copied so a blocked step can be shown to leave it untouched, not just the tile
    // position.
    const std::vector<float> before = player->vision;
    Frame({GLFW_KEY_D});
    EXPECT_EQ(player->tilePos, (orv::Vector2Int{20, 20}));
    EXPECT_FALSE(floor->falling) << "no step, no notification";
    EXPECT_EQ(player->vision, before);
    // An empty frame releases D; without it the next D would still be held and, since keys step
    // once per press, would not move the player.
    Frame();
    player->noclip = true;
    Frame({GLFW_KEY_D});
    EXPECT_EQ(player->tilePos, (orv::Vector2Int{21, 20}));
    EXPECT_TRUE(floor->falling) << "a step notifies the entities";
}

TEST_F(PlayerTest, KeysStepOncePerPressOppositesCancelAndCombinationsGoDiagonally) {
    MakePlayer(20, 20);
    struct Case {
        std::initializer_list<int> keys;
        orv::Vector2Int step;
    };
    // Each case starts from wherever the last one left the player. Pressing W and S together gives
    // {0, 0}, and W with D steps both axes at once: (0, -1) + (1, 0) = (1, -1).
    const Case cases[] = {
        {{GLFW_KEY_W}, {0, -1}},
        {{GLFW_KEY_S}, {0, 1}},
        {{GLFW_KEY_A}, {-1, 0}},
        {{GLFW_KEY_W, GLFW_KEY_S}, {0, 0}},
        {{GLFW_KEY_W, GLFW_KEY_D}, {1, -1}},
    };
    for (const Case& c : cases) {
        const orv::Vector2Int start = player->tilePos;
        for (int frame = 0; frame < 5; ++frame) Frame(c.keys);  // held: one step only
        // Releasing all keys ends the press, so the next case's keys count as a fresh press.
        Frame();
        EXPECT_EQ(player->tilePos, start + c.step) << "step " << c.step.x << ", " << c.step.y;
    }
}

// The camera starts 3 units out and each scroll notch moves it 0.5: one notch gives 3 - 0.5 = 2.5.
// A hundred notches would give 2.5 - 50 and stop at 1, and minus a hundred would give 1 + 50 and
// stop at 20.
TEST_F(PlayerTest, ZoomStaysBetweenOneAndTwentyUnits) {
    MakePlayer(20, 20, camera);
    EXPECT_FLOAT_EQ(camera->GetLocalPositionZ(), 3.0f);
    Orv::ScrollCallback(window->handle, 0, 1);
    Frame();
    EXPECT_FLOAT_EQ(camera->GetLocalPositionZ(), 2.5f) << "a notch up: half a unit closer";
    Orv::ScrollCallback(window->handle, 0, 100);
    Frame();
    EXPECT_FLOAT_EQ(camera->GetLocalPositionZ(), 1.0f);
    Orv::ScrollCallback(window->handle, 0, -100);
    Frame();
    EXPECT_FLOAT_EQ(camera->GetLocalPositionZ(), 20.0f);
}

TEST_F(PlayerTest, EscapeStopsTheUpdateAndInputUntilPressedAgain) {
    MakePlayer(20, 20);
    Frame({GLFW_KEY_ESCAPE});
    EXPECT_TRUE(player->paused);
    EXPECT_EQ(pauseMenu.target, 1.0f);
    // Escape has to be released before its next press can toggle the pause back off.
    Frame();
    Frame({GLFW_KEY_D});
    EXPECT_EQ(player->tilePos, (orv::Vector2Int{20, 20}));
    // The row is planted by hand; it is still 7 after a paused frame, so the per-frame input pass
    // did not recompute it.
    player->southWallRow = 7.0f;
    Frame();
    EXPECT_EQ(player->southWallRow, 7.0f) << "input handling is off too";
    Frame({GLFW_KEY_ESCAPE});
    EXPECT_FALSE(player->paused);
    EXPECT_EQ(pauseMenu.target, 0.0f);
    Frame({GLFW_KEY_D});
    EXPECT_EQ(player->tilePos, (orv::Vector2Int{21, 20}));
}

// The camera straight above (x, 8, y) looking down: the screen centre points at tile (x, y).
// Frames run only the input handling, so the player's zoom leaves the camera where it is put.
class PickingTest : public PlayerTest {
protected:
    // A -90 degree pitch about x turns the camera to look straight down; UpdateView(true) rebuilds
    // the view at once, so the next pick casts from the new pose.
    void LookDownAt(float x, float z) {
        camera->GetTransform().SetPosition(x, 8.0f, z);
        camera->GetTransform().SetRotation(orv::Quaternion::Euler(-90.0f, 0.0f, 0.0f));
        camera->UpdateView(true);
    }
    // Input is advanced with a fixed 60 Hz delta and only HandleInput runs, and the frame count is
    // bumped as a full frame would do.
    void PickFrame() {
        Input::Update(0, 1.0 / 60.0);
        player->HandleInput();
        ++Orv::frameCount;
    }
    // A press frame followed by a release frame, so every Click is a new press even when clicks
    // come back to back.
    void Click() {
        source.heldButtons = {GLFW_MOUSE_BUTTON_LEFT};
        PickFrame();
        source.heldButtons = {};
        PickFrame();
    }
};

TEST_F(PickingTest, ClicksSetMoveAndClearTheTargetAndATargetOutOfSightIsCleared) {
    MakePlayer(20, 20, camera);
    player->pickingEnabled = true;
    source.cursor = {320, 240};  // the window's centre
    LookDownAt(22.0f, 21.0f);
    PickFrame();
    ASSERT_EQ(player->hoverTile, (orv::Vector2Int{22, 21})) << "the floor under the screen centre";
    Click();
    EXPECT_TRUE(player->hasTarget);
    EXPECT_EQ(player->targetTile, (orv::Vector2Int{22, 21}));
    LookDownAt(18.0f, 17.0f);
    Click();
    EXPECT_EQ(player->targetTile, (orv::Vector2Int{18, 17})) << "another visible tile moves the target";
    Click();
    EXPECT_FALSE(player->hasTarget) << "the target clicked again";
    // Tile (45, 20) lies 25 tiles east of the player, beyond its vision, so nothing is hovered and
    // the click leaves no target.
    LookDownAt(45.0f, 20.0f);
    Click();
    EXPECT_FALSE(player->hasTarget) << "no visible tile hovered";
    LookDownAt(25.0f, 20.0f);
    Click();
    ASSERT_TRUE(player->hasTarget);
    // Moving the player to (12, 20) puts it 13 tiles from the target at (25, 20); the next input
    // pass drops the target and resets the tile to kNoTile.
    player->SetTilePosition(12, 20);
    PickFrame();
    EXPECT_FALSE(player->hasTarget) << "the player walked away: the target left the vision";
    EXPECT_EQ(player->targetTile, kNoTile);
}

TEST_F(PlayerTest, SouthWallRowIsTheFarthestWallRowWithinTheRowsStretch) {
    struct Case {
        std::vector<orv::Vector2Int> walls;  // offsets from the player
        float expected;
    };
    // -99999 marks that no wall row was found. Rows up to six below the player count, so 7 does
    // not. A wall at (2, 0) on the player's own row hides the wall at x + 3 beyond it, while a
    // wall west of the player at (-4, 6) still counts.
    const Case cases[] = {
        {{}, -99999.0f},
        {{{0, 2}}, 2.0f},
        {{{0, 2}, {3, 5}}, 5.0f},
        {{{0, 7}}, -99999.0f},          // past six rows
        {{{2, 0}, {3, 4}}, -99999.0f},  // beyond the wall to the east on the player's row
        {{{-4, 6}}, 6.0f},
    };
    for (const Case& c : cases) {
        // Walls go down before the player is made, so the search sees them.
        for (const auto& w : c.walls) Wall(20 + w.x, 20 + w.y);
        MakePlayer(20, 20);
        player->FindSouthWall();
        EXPECT_EQ(player->southWallRow, c.expected) << c.walls.size() << " walls";
        // The player is deleted, and the chunk is refilled with floor and its colliders rebuilt,
        // so the next case starts with no walls.
        delete player;
        player = nullptr;
        world->chunks[0]->Fill(kFloor);
        world->chunks[0]->BuildColliders();
    }
}

}  // namespace
}  // namespace tq::test
