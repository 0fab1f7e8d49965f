// The flying player through a scripted input source: keyboard movement, the mouse look and its
// pitch limit, switching between mouse and gamepad, and the gamepad look keeping the camera
// level and the heading across modes.
#include <cmath>

#include "tests/voxelgame/PlayerFixture.h"

namespace {

using dravmoor::player;
using dravmoor::test::PlayerTest;
using scenetest::ExpectNear;

constexpr int kKeyW = 22, kKeyS = 18, kKeyA = 0, kKeyD = 3, kKeySpace = 31, kKeyLeftShift = 26;

TEST_F(PlayerTest, KeysMoveOneSecondAtTheSpeedAlongTheHeading) {
    const orv::Vector3 northEast = orv::Quaternion::Euler(0, -90, 0).GetForward() * 10.0f;
    const struct {
        const char* label;
        std::initializer_list<int> keys;
        float yaw;
        float speed;
        orv::Vector3 move;
    } cases[] = {
        {"W", {kKeyW}, 0, 10, {0, 0, -10}},
        {"W at yaw 90", {kKeyW}, 90, 10, northEast},
        {"S", {kKeyS}, 0, 10, {0, 0, 10}},
        {"W and S cancel", {kKeyW, kKeyS}, 0, 10, {0, 0, 0}},
        {"W and D, not normalised", {kKeyW, kKeyD}, 0, 10, {10, 0, -10}},
        {"A", {kKeyA}, 0, 10, {-10, 0, 0}},
        {"space and shift", {kKeySpace}, 0, 10, {0, 10, 0}},
        {"left shift", {kKeyLeftShift}, 0, 10, {0, -10, 0}},
        {"negative speed reverses", {kKeyW, kKeySpace}, 0, -5, {0, -5, 5}},
    };
    for (const auto& c : cases) {
        player->position = {};
        player->look = {c.yaw, 0, 0};
        player->speed = c.speed;
        HoldAndUpdate(c.keys);
        ExpectNear(Position(), c.move, 1e-3f, c.label);
    }
    // The diagonal is the straight step times the square root of two.
    player->position = {};
    player->speed = 10;
    HoldAndUpdate({kKeyW, kKeyD});
    EXPECT_NEAR(std::hypot(Position().x, Position().z) / 10.0f, 1.41421f, 1e-4f);
}

TEST_F(PlayerTest, MousePitchStopsAtNinetyDegrees) {
    source.cursor.y -= 2000;  // 2000 pixels up
    HoldAndUpdate({});
    EXPECT_FLOAT_EQ(player->look.y, 90.0f);
    EXPECT_FLOAT_EQ(player->look.x, 0.0f);
    source.cursor.y += 4000;
    HoldAndUpdate({});
    EXPECT_FLOAT_EQ(player->look.y, -90.0f);
}

class PlayerPadTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        orv::test::BuiltInText() = "Pad [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15] [0,1,2,3,4,5]\n";
        source.Plug(0, "Pad");
        Frame();
    }
    /// One update with the right stick at (x, y) (raw, y down).
    void Stick(float x, float y) {
        source.joysticks[0].axes[3] = x;
        source.joysticks[0].axes[4] = y;
        Frame();
        player->Update();
    }
    /// The camera's heading in degrees, turning right positive (0: looking along -z).
    float Heading() const {
        const orv::Vector3 f = player->camera->GetTransform().GetForward();
        return std::atan2(f.x, -f.z) * 57.29578f;
    }
};

TEST_F(PlayerPadTest, MouseMovementSwitchesBeforeTheLookAndThePadSwitchesBack) {
    Orv::SetDeltaTime(0.1);
    Stick(1, 0);
    ASSERT_TRUE(player->gamepadMode);
    const float heading = Heading();
    // Full deflection for 0.1 s at 140 degrees per second, turning as the stick always has.
    EXPECT_NEAR(heading, -14.0f, 1e-3f);

    // The stick stays right, but the mouse moved: mouse mode takes this frame's look (straight
    // up only, so the heading stays).
    source.cursor.y -= 100;
    Stick(1, 0);
    EXPECT_FALSE(player->gamepadMode);
    EXPECT_NEAR(player->look.y, 10.0f, 1e-4f);
    EXPECT_NEAR(Heading(), heading, 1e-3f);

    // The pad is touched again (the mouse rests): gamepad mode from the next update on.
    Stick(1, 0);
    EXPECT_TRUE(player->gamepadMode);
    EXPECT_NEAR(Heading(), heading - 14.0f, 1e-3f);
}

TEST_F(PlayerPadTest, GamepadLookNeverRollsTheCamera) {
    Orv::SetDeltaTime(0.3);
    for (int frame = 0; frame < 8; ++frame) {
        Stick(0.9f, -0.6f);  // right and forward
        const orv::Vector3 right = player->camera->GetTransform().GetRight();
        EXPECT_NEAR(right.y, 0.0f, 1e-4f) << "frame " << frame << " yaw " << player->look.x;
    }
    EXPECT_FLOAT_EQ(player->look.y, -90.0f);  // 8 x 0.3 s x 70 x 0.6 passes the limit
}

}  // namespace
