// The golf game's physics on small in-memory rooms, without a device: tile reads, contacts,
// sub-steps, aim and shot, rest and respawn, screen following and shortcut pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/roomviewer/Golf.h"
#include "apps/roomviewer/IconPlan.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "apps/roomviewer/rwdata/TileFlags.h"

namespace {

namespace TF = vrn::TileFlags;
using orv::Vector2;
using Contact = rain::Golf::Contact;

// One gravity sub-step out of water, tiles per update.
constexpr float kGravityStep = 2.0f / 60.0f * 0.05f;
// One over root two, about 0.7071, is each component of a unit normal at 45 degrees, as the corner
// and slope contacts below expect.
const float kDiagonal = 1.0f / std::sqrt(2.0f);

// Maps one drawing character to its tile flags; every character not listed, '.' included, reads as
// air (0).
uint16_t FlagsOf(char c) {
    switch (c) {
        case '#': return TF::Solid;
        case '=': return TF::Floor;
        case '/': return TF::Slope;
        case 'E': return TF::ShortcutEntrance;
        case 's': return TF::Shortcut;
        default: return 0;
    }
}

// A viewer holding a room drawn as rows ('#' solid, '=' floor, '/' slope, 'E' shortcut
// entrance, 's' shortcut passage, anything else air), with a golf game on it. The game's
// screen switches go to the viewer as in the program, and are recorded.
struct GolfRoom {
    // Rows must be non-empty, and each row at least as long as the first, because the width comes
    // from row 0 alone; by default the room has a single camera, so one screen.
    explicit GolfRoom(const std::vector<std::string>& rows, std::vector<vrn::RoomCamera> cameras = {{0, 0, 0}}) {
        const int height = int(rows.size()), width = int(rows[0].size());
        viewer.room = new vrn::Room();
        vrn::RoomGeometry& g = viewer.room->geometry;
        g.width = width;
        g.height = height;
        g.tileCount = width * height;
        // The trailing () zero-fills the new tile array, so every tile starts as air before the
        // loop writes it.
        g.tiles.reset(new uint16_t[size_t(g.tileCount)]());
        for (int y = 0; y < height; ++y) {
            // The slot comes from the room's own TileIndex, so the tile layout is whatever the
            // room uses rather than one assumed here.
            for (int x = 0; x < width; ++x) g.tiles[size_t(viewer.room->TileIndex(x, y))] = FlagsOf(rows[size_t(y)][size_t(x)]);
        }
        g.cameras = std::move(cameras);
        g.loaded = true;
        // The screen count follows the camera count, which FindScreenAt and the screen-following
        // tests rely on.
        viewer.room->screenCount = int32_t(g.cameras.size());
        viewer.roomBasePath = "/rooms/xx_golf";
        // Set before golf.showScreen is hooked up, so this first switch is neither recorded in
        // `shown` nor noted as a preference.
        viewer.SetScreen(0);
        golf.viewer = &viewer;
        // Switches go through here: record the screen, move the viewer, then let the game note it,
        // so the viewer has already changed when NoteScreen runs.
        golf.showScreen = [this](int screen) {
            shown.push_back(screen);
            viewer.SetScreen(screen);
            golf.NoteScreen(screen);
        };
    }

    // The room's shortcut network as the viewer builds it, then the golf pairs.
    void BuildShortcuts() {
        // A spatial index handed to the icon planner and the node linker; its bounds easily cover
        // these few-tile rooms.
        orv::octree<int, 8> tree({-100, -100, -100}, {100, 100, 100}, 10);
        const vrn::RoomGeometry& g = viewer.room->geometry;
        rain::IconPlan plan = rain::PlanIcons(g.width, g.height, [this](int x, int y) { return viewer.GetTileFlags(x, y); }, tree);
        rain::LinkShortcutNodes(plan, tree);
        viewer.shortcutNodes = std::move(plan.nodes);
        // Entrances are pointers into shortcutNodes, taken only after the move into the viewer, so
        // that vector must not grow afterwards or they dangle.
        for (const int32_t n : plan.entrances) viewer.shortcutEntrances.push_back(&viewer.shortcutNodes[size_t(n)]);
        // Pairs are built from the entrance list, so this must come after the list is filled.
        golf.BuildShortcutPairs();
    }

    // A moving ball at `p` with velocity `v`.
    void Throw(Vector2 p, Vector2 v) {
        // Only atRest is cleared; restSteps and restPosition keep their values.
        golf.ball.atRest = false;
        golf.ball.position = p;
        golf.ball.velocity = v;
    }

    // One fixed step's physics.
    void Step(const rain::GolfInput& input = {}) {
        // The ball's sub-steps run first, then the rest, respawn and screen checks on their
        // result.
        golf.StepBall(input);
        golf.SettleBall();
    }

    rain::Rain viewer;
    rain::Golf golf;
    std::vector<int> shown;  // screens the game asked for, in order
};

// `rows` x `columns` of air.
std::vector<std::string> OpenAir(int columns, int rows) { return std::vector<std::string>(size_t(rows), std::string(size_t(columns), '.')); }

void ExpectVectorNear(Vector2 actual, Vector2 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// The aim is the pointer offset over 5, cut to length 1.5: (5, 0) gives (1, 0); (10, 0) gives (2,
// 0), cut to (1.5, 0); (-6, 8) gives (-1.2, 1.6), length 2, scaled by 0.75 to (-0.9, 1.2).
TEST(GolfPhysics, AimIsCutAtOneAndAHalfAndTheReleaseShootsAwayFromThePointer) {
    struct Case {
        const char* label;
        Vector2 pointerOffset;  // from the ball
        Vector2 aim;
    };
    const Case cases[] = {
        {"ten tiles right: (2, 0) cut", {10, 0}, {1.5f, 0}},
        {"five tiles right", {5, 0}, {1, 0}},
        {"diagonal, cut along its direction", {-6, 8}, {-0.9f, 1.2f}},
        {"on the ball", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        GolfRoom r(OpenAir(60, 40));
        const Vector2 start{30, 20};
        r.golf.ball.atRest = true;
        r.golf.ball.position = start;
        const Vector2 pointer = start + c.pointerOffset;
        ExpectVectorNear(r.golf.Aim(pointer), c.aim, 1e-6f, c.label);

        // Input fields are pointer, left held, right held, shift; holding the left button only
        // aims.
        r.Step({pointer, true, false, false});
        EXPECT_TRUE(r.golf.ball.atRest) << c.label << ": held, not yet shot";
        EXPECT_EQ(r.golf.ball.position, start) << c.label;
        // The shot fires on release after a press, with velocity equal to the negated aim, away
        // from the pointer.
        r.Step({pointer, false, false, false});
        EXPECT_FALSE(r.golf.ball.atRest) << c.label << ": released";
        // In open air the sub-steps add only gravity.
        ExpectVectorNear(r.golf.ball.velocity, Vector2{-c.aim.x, -c.aim.y + 20 * kGravityStep}, 1e-5f, c.label);
    }
}

// Shots and the right-button placement fire only when a button changes state, so the game must
// remember the last state of each.
TEST(GolfPhysics, ButtonsMoveTheBallOnlyOnTheirEdges) {
    GolfRoom r(OpenAir(60, 40));
    r.golf.ball.atRest = true;
    r.golf.ball.position = {30, 20};
    r.Step({{40, 20}, false, false, false});
    EXPECT_TRUE(r.golf.ball.atRest) << "a release without a press shoots nothing";
    r.Step({{12, 7}, false, true, false});
    EXPECT_FALSE(r.golf.ball.atRest);
    // x stays at 12 because the placed ball has no sideways velocity; only y moves under gravity.
    EXPECT_NEAR(r.golf.ball.position.x, 12.0f, 1e-6f) << "the right button holds the ball at the pointer";
    EXPECT_NEAR(r.golf.ball.velocity.y, 20 * kGravityStep, 1e-6f) << "and lets it fall from there";
    // Kept so the next update can tell a held button from a new press.
    EXPECT_TRUE(r.golf.rightWasDown);
}

// kGravityStep is 2/60 times 0.05, about 0.001667; out of water y velocity is capped at 1.2, in
// water each step is 0.3 of that and the cap is 0.36.
TEST(GolfPhysics, GravityPerSubStepUpToTheFallLimitAndLessInWater) {
    struct Case {
        const char* label;
        bool inWater;
        float before, after;
    };
    const Case cases[] = {
        {"from still", false, 0.0f, kGravityStep},
        {"capped at 1.2", false, 1.1999f, 1.2f},
        {"faster than the cap is left alone", false, 1.5f, 1.5f},
        {"rising", false, -0.5f, -0.5f + kGravityStep},
        {"in water 0.3 of it", true, 0.0f, 0.3f * kGravityStep},
        {"in water capped at 0.36", true, 0.3599f, 0.36f},
        {"in water above its cap", true, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        GolfRoom r(OpenAir(10, 10));
        r.Throw({5, 5}, {0, c.before});
        r.golf.ball.inWater = c.inWater;
        // An empty contact means no hit, so this sub-step applies gravity alone.
        r.golf.SubStep(Contact{});
        EXPECT_NEAR(r.golf.ball.velocity.y, c.after, 1e-6f) << c.label;
        // Each sub-step moves the ball by 0.05 of its new velocity.
        EXPECT_NEAR(r.golf.ball.position.y, 5.0f + c.after * 0.05f, 1e-6f) << c.label << ": moved by the new velocity";
    }
}

// Out of water one update adds about 0.0333, so the cap of 1.2 is reached in 36 updates; in water
// 0.01 per update reaches 0.36 in 36 too. At most 1.2 tiles per update, 200 updates stay inside
// the 400 rows.
TEST(GolfPhysics, FallingForManyUpdatesReachesTheLimit) {
    for (const bool inWater : {false, true}) {
        GolfRoom r(OpenAir(10, 400));
        r.Throw({5, 1}, {0, 0});
        r.golf.ball.inWater = inWater;
        r.Step();
        EXPECT_NEAR(r.golf.ball.velocity.y, 20 * kGravityStep * (inWater ? 0.3f : 1.0f), 1e-5f) << inWater;
        for (int i = 0; i < 200; ++i) r.Step();
        EXPECT_FLOAT_EQ(r.golf.ball.velocity.y, inWater ? 0.36f : 1.2f) << inWater;
    }
}

// Outside the room every column to the left or right is solid; above or below, an air edge tile
// stays open while a solid or slope edge tile becomes plain solid.
TEST(GolfPhysics, TileFlagsAtWallsTheSidesAndKeepsAirOpenAboveAndBelow) {
    const GolfRoom r({
        "./#.",
        "....",
        "/..#",
    });
    const uint16_t wall = TF::Solid;
    struct Case {
        const char* label;
        int x, y;
        uint16_t flags;
    };
    const Case cases[] = {
        {"inside: a slope", 1, 0, TF::Slope},
        {"inside: air", 1, 1, 0},
        {"left of the room beside air", -1, 1, wall},
        {"left of a slope edge tile: a wall without the slope", -1, 2, wall},
        {"far right", 40, 0, wall},
        {"below a slope edge tile: solid", 0, 3, wall},
        {"above a slope edge tile: solid", 1, -1, wall},
        {"above air: open", 0, -5, 0},
        {"below air: open", 2, 9, 0},
        {"above a solid edge tile: as it stands", 2, -1, TF::Solid},
        {"corner outside: a wall", -3, -3, wall},
    };
    for (const Case& c : cases) EXPECT_EQ(r.golf.TileFlagsAt(c.x, c.y), c.flags) << c.label;
}

// Tile centres sit on whole coordinates and the ball radius is 0.25: a floor row 2 has its top at
// 1.5, so a ball at 1.3 reaches 1.55, depth 0.05. At (0.4, 0.4) the corner (0.5, 0.5) is about
// 0.1414 away, depth about 0.1086.
TEST(GolfPhysics, ContactsWithBlocksAndSlopes) {
    struct Case {
        const char* label;
        std::vector<std::string> rows;
        Vector2 ball;
        bool hit;
        Vector2 normal, groundNormal;
        float depth;
    };
    const Vector2 none{0, 0};
    const Case cases[] = {
        {"on a floor block", {"...", "...", "###"}, {1, 1.3f}, true, {0, -1}, {0, -1}, 0.05f},
        {"under a ceiling", {"###", "...", "..."}, {1, 0.7f}, true, {0, 1}, {0, 1}, 0.05f},
        {"against a wall on the right", {"..#", "..#", "..#"}, {1.3f, 1}, true, {-1, 0}, {-1, 0}, 0.05f},
        {"against a wall on the left", {"#..", "#..", "#.."}, {0.7f, 1}, true, {1, 0}, {1, 0}, 0.05f},
        {"on the corner of a lone block", {"...", ".#.", "..."}, {0.4f, 0.4f}, true, {-kDiagonal, -kDiagonal},
         {-kDiagonal, -kDiagonal}, 0.25f - std::sqrt(0.02f)},
        {"open air", {"...", "...", "..."}, {1, 1}, false, none, none, 0.0f},
        {"buried in rock: touching, but no side is open", {"###", "###", "###"}, {1, 1}, false, none, none, 0.25f},
        // Slopes: the surface 0.15 outside the diagonal, 0.2 from the ball's centre.
        {"slope, solid left and below", {"...", "#/.", "###"}, {1, 0.65f}, true, {kDiagonal, -kDiagonal}, {0, -1}, 0.05f},
        {"slope, solid left and above", {"###", "#/.", "..."}, {1, 1.05f}, true, {kDiagonal, kDiagonal}, {0, 1}, 0.05f},
        {"slope, solid right and above", {"###", "./#", "..."}, {1, 1.05f}, true, {-kDiagonal, kDiagonal}, {0, 1}, 0.05f},
        {"slope, solid right and below", {"...", "./#", "###"}, {1, 0.65f}, true, {-kDiagonal, -kDiagonal}, {0, -1}, 0.05f},
        {"slope, not yet reached", {"...", "#/.", "###"}, {1, 0.55f}, false, none, none, 0.0f},
        {"slope leaning on nothing", {"...", "./.", "..."}, {1, 1}, false, none, none, 0.0f},
    };
    for (const Case& c : cases) {
        GolfRoom r(c.rows);
        // Every case asks about tile (1, 1), the middle of each three by three drawing, with the
        // ball's own position.
        const Contact contact = r.golf.Move(1, 1, c.ball.x, c.ball.y);
        EXPECT_EQ(contact.hit, c.hit) << c.label;
        ExpectVectorNear(contact.normal, c.normal, 1e-5f, c.label);
        ExpectVectorNear(contact.groundNormal, c.groundNormal, 1e-5f, c.label);
        EXPECT_NEAR(contact.depth, c.depth, 1e-5f) << c.label;
    }
}

// A floor tile row 2 has its top at 1.5: only a ball centred above it and falling with y velocity
// 0.3 is carried; 0.7, rising, zero, or a centre at 1.6 pass through.
TEST(GolfPhysics, AFloorCarriesOnlyASlowFallingBallAboveIt) {
    struct Case {
        const char* label;
        float y, vy;
        bool carried;
    };
    const Case cases[] = {
        {"slow fall", 1.3f, 0.3f, true},
        {"fast fall", 1.3f, 0.7f, false},
        {"rising", 1.3f, -0.3f, false},
        {"at rest on it", 1.3f, 0.0f, false},
        {"centre below the floor's top", 1.6f, 0.3f, false},
    };
    for (const Case& c : cases) {
        GolfRoom r({"...", "...", "===", "..."});
        // Move reads the ball's velocity, so it is set here without throwing.
        r.golf.ball.velocity = {0, c.vy};
        const Contact contact = r.golf.Move(1, 1, 1, c.y);
        EXPECT_EQ(contact.hit, c.carried) << c.label;
        if (c.carried) ExpectVectorNear(contact.normal, {0, -1}, 1e-6f, c.label);
    }
}

// Each sub-step in ground contact keeps 0.997003 of the speed: over 20 sub-steps 0.5 becomes about
// 0.4709.
TEST(GolfPhysics, RollingOnFlatGroundLosesATinyShareOfItsSpeedPerSubStep) {
    GolfRoom r({"..........", "..........", "##########"});
    // Resting 0.001 into the ground: the contact holds the ball up, no push out yet.
    r.Throw({2, 1.251f}, {0.5f, 0});
    float expected = 0.5f;
    int subSteps = 0;
    // Called after each of the update's sub-steps, with the contact used for it.
    r.golf.onSubStep = [&](int, const Contact& c) {
        EXPECT_TRUE(c.hit);
        EXPECT_EQ(c.normal, (Vector2{0, -1}));
        expected *= 0.997003f;
        EXPECT_NEAR(r.golf.ball.velocity.x, expected, 1e-6f) << subSteps;
        // Ground contact cancels gravity, so y velocity stays exactly zero.
        EXPECT_EQ(r.golf.ball.velocity.y, 0.0f) << subSteps;
        ++subSteps;
    };
    r.Step();
    EXPECT_EQ(subSteps, 20);
    // A 0.001 overlap is not pushed out within an update.
    EXPECT_NEAR(r.golf.ball.position.y, 1.251f, 1e-6f) << "still on the ground";
}

TEST(GolfPhysics, ABallOnASlopeRollsDownhill) {
    GolfRoom r({"......", "#/....", "######"});
    r.Throw({1, 0.65f}, {0, 0});
    // One sub-step with the 0.05-deep slope contact from the contact cases.
    r.golf.SubStep(r.golf.Move(1, 1, 1, 0.65f));
    EXPECT_GT(r.golf.ball.velocity.x, 0.0f) << "pushed along the slope, away from the solid side";
}

// The ground row 4 has its top at 3.5, so a resting ball's centre is at 3.5 minus the 0.25 radius,
// 3.25; 600 updates bound the loop.
TEST(GolfPhysics, ABallDroppedOnGroundBouncesThenComesToRest) {
    GolfRoom r(std::vector<std::string>{"..........", "..........", "..........", "..........", "##########"});
    r.Throw({5, 1}, {0, 0});
    bool bounced = false;
    for (int i = 0; i < 600 && !r.golf.ball.atRest; ++i) {
        r.Step();
        if (r.golf.ball.velocity.y < 0.0f) bounced = true;
        ASSERT_LT(r.golf.ball.position.y, 3.5f) << "never sinks into the ground, update " << i;
    }
    EXPECT_TRUE(bounced);
    EXPECT_TRUE(r.golf.ball.atRest);
    EXPECT_NEAR(r.golf.ball.position.y, 3.25f, 0.02f) << "resting on the ground";
    EXPECT_EQ(r.golf.ball.restPosition, r.golf.ball.position);
}

// Updates at speeds 0.005 and 0.01 count toward rest; the twentieth counted one rests the ball,
// zeroes the count and stores the position.
TEST(GolfPhysics, TwentySlowUpdatesPutTheBallToRestWithoutNeedingToBeInARow) {
    GolfRoom r(OpenAir(60, 40));
    r.Throw({30, 20}, {0.005f, 0});
    for (int i = 0; i < 19; ++i) r.golf.SettleBall();
    EXPECT_FALSE(r.golf.ball.atRest);
    EXPECT_EQ(r.golf.ball.restSteps, 19);
    r.golf.ball.velocity = {0.5f, 0};
    r.golf.SettleBall();
    // At speed 0.5 the count is neither raised nor reset.
    EXPECT_EQ(r.golf.ball.restSteps, 19) << "a fast update neither counts nor resets";
    r.golf.ball.velocity = {0, 0.01f};
    r.golf.ball.position = {31, 20};
    r.golf.SettleBall();
    EXPECT_TRUE(r.golf.ball.atRest);
    EXPECT_EQ(r.golf.ball.restSteps, 0);
    EXPECT_EQ(r.golf.ball.restPosition, (Vector2{31, 20}));
}

// The room is 40 rows tall: 10 rows below it, y 50, does not respawn, while 50.01 does.
TEST(GolfPhysics, ABallFarBelowTheRoomGoesBackToItsRestingPlace) {
    struct Case {
        const char* label;
        float y;
        bool respawned;
    };
    const Case cases[] = {
        {"ten tiles below: not yet", 40.0f + 10.0f, false},
        {"just beyond", 50.01f, true},
    };
    for (const Case& c : cases) {
        // Two screens side by side; the resting place is on the second only.
        GolfRoom r(OpenAir(100, 40), {{0, 0, 0}, {1400, 0, 1}});
        // Screen 0 ends at column 68.3 and screen 1 starts at 70, so x 90 is on screen 1 only.
        r.golf.ball.SetRestPosition({90, 20});
        r.Throw({10, c.y}, {0.2f, 1.2f});
        r.golf.SettleBall();
        EXPECT_EQ(r.golf.ball.atRest, c.respawned) << c.label;
        if (!c.respawned) continue;
        EXPECT_EQ(r.golf.ball.position, (Vector2{90, 20})) << c.label;
        EXPECT_EQ(r.golf.ball.velocity, (Vector2{0, 0})) << c.label;
        // The respawn switch went through showScreen, which notes the screen, so the preference
        // follows.
        EXPECT_EQ(r.shown, std::vector<int>{1}) << c.label;
        EXPECT_EQ(r.viewer.screenIndex, 1) << c.label;
        EXPECT_EQ(r.golf.preferredScreen, 1) << c.label << ": not the game's own switch";
    }
}

// Outside the 20-column room and the view, 0.05 is added toward the room with the push capped at
// 0.5: 0.3 gives 0.25, -0.48 gives -0.53 cut to -0.5, and 0.49 gives 0.54 cut to 0.5.
TEST(GolfPhysics, ABallBeyondTheRoomsSidesAndOffTheViewIsPushedBack) {
    struct Case {
        const char* label;
        float x, vx, after;
    };
    // One screen: home.x is 34.5, the view runs from 0.35 to 68.65.
    const Case cases[] = {
        {"right of room and view", 70.0f, 0.3f, 0.25f},
        {"right, pushed back at most 0.5", 70.0f, -0.48f, -0.5f},
        {"left of room and view", -1.0f, -0.3f, -0.25f},
        {"left, capped", -1.0f, 0.49f, 0.5f},
        {"beyond the room but on screen", 20.5f, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        GolfRoom r(OpenAir(20, 40));
        r.Throw({c.x, 20}, {c.vx, 0});
        r.golf.SettleBall();
        EXPECT_NEAR(r.golf.ball.velocity.x, c.after, 1e-6f) << c.label;
    }
}

// Each update takes one fixed step off the cooldown: 0.25 minus 10/60 is about 0.0833, and with
// shift 0.25 minus 10/600 is about 0.2333.
TEST(GolfPhysics, LeftShiftMakesEachStepATenthAsLong) {
    struct Case {
        bool shift;
        float step;
        float cooldownAfterTenSteps;
    };
    const Case cases[] = {{false, 1.0f / 60.0f, 0.25f - 10.0f / 60.0f}, {true, 1.0f / 600.0f, 0.25f - 10.0f / 600.0f}};
    for (const Case& c : cases) {
        GolfRoom r(OpenAir(60, 40));
        // A resting ball with no button pressed, so only the step length and cooldown change.
        r.golf.ball.atRest = true;
        r.golf.screenCooldown = 0.25f;
        for (int i = 0; i < 10; ++i) r.Step({{30, 20}, false, false, c.shift});
        EXPECT_FLOAT_EQ(r.viewer.fixedStep, c.step) << c.shift;
        EXPECT_NEAR(r.golf.screenCooldown, c.cooldownAfterTenSteps, 1e-5f) << c.shift;
    }
}

TEST(GolfPhysics, FindScreenAtPrefersThePreferredScreen) {
    // Screens 0 and 1 overlap in columns 60 to 68.3; screen 2 lies below screen 0 and overlaps
    // it in rows 30 to 38.4.
    GolfRoom r(OpenAir(200, 100), {{0, 0, 0}, {1200, 0, 1}, {0, 600, 2}});
    struct Case {
        const char* label;
        Vector2 p;
        int preferred;
        int screen;
    };
    // In an overlap the preferred screen wins if it covers the point, else the highest-numbered
    // covering screen; edges count as covered, and -1 means no screen.
    const Case cases[] = {
        {"on screen 0 only", {10, 10}, 1, 0},
        {"overlap, 0 preferred", {64, 10}, 0, 0},
        {"overlap, 1 preferred", {64, 10}, 1, 1},
        {"overlap, preferred screen elsewhere: the last", {64, 10}, 2, 1},
        {"bounds included", {68.3f, 38.4f}, 0, 0},
        {"overlap below, preferred screen elsewhere: the last", {10, 35}, 1, 2},
        {"overlap below, 0 preferred", {10, 35}, 0, 0},
        {"on no screen", {150, 90}, 0, -1},
    };
    for (const Case& c : cases) {
        // The same room serves every case; only the preference changes.
        r.golf.preferredScreen = c.preferred;
        EXPECT_EQ(r.golf.FindScreenAt(c.p), c.screen) << c.label;
    }
}

TEST(GolfPhysics, NoteScreenKeepsTheViewersChoiceNotTheGames) {
    GolfRoom r(OpenAir(200, 40), {{0, 0, 0}, {1400, 0, 1}});
    r.golf.NoteScreen(1);
    EXPECT_EQ(r.golf.preferredScreen, 1);
    r.golf.SwitchScreen(0);
    EXPECT_EQ(r.viewer.screenIndex, 0);
    EXPECT_EQ(r.golf.preferredScreen, 1) << "the game's own switch is not a preference";
    // The switching flag holds only while SwitchScreen runs, so it is clear afterwards.
    EXPECT_FALSE(r.golf.switchingScreen);
}

// The ball's tile y grows downwards and the camera home's y is world y (upwards): the view test
// negates the ball's y. Screen 1 lies below screen 0 and overlaps it in rows 30 to 38.4.
TEST(GolfPhysics, TheViewFollowsTheBallOnlyWhenItLeavesTheShownScreen) {
    struct Case {
        const char* label;
        Vector2 ball;
        std::vector<int> shown;
    };
    // The ball stays on the shown screen 1 at rows 35 and 60; row 20 lies only on screen 0, so the
    // view moves there; column 150 lies on no screen, so nothing switches.
    const Case cases[] = {
        {"on screen 1, in the overlap", {30, 35}, {}},
        {"on screen 1 only", {30, 60}, {}},
        {"above screen 1's view, on screen 0", {30, 20}, {0}},
        {"beyond every screen", {150, 20}, {}},
    };
    for (const Case& c : cases) {
        GolfRoom r(OpenAir(100, 80), {{0, 0, 0}, {0, 600, 1}});
        r.golf.NoteScreen(0);
        // Through showScreen, but the preference stays 0 since this is the game's switch.
        r.golf.SwitchScreen(1);  // the game took the view to screen 1 before
        ASSERT_EQ(r.viewer.screenIndex, 1);
        r.shown.clear();
        r.Throw(c.ball, {0.1f, 0});
        r.golf.SettleBall();
        EXPECT_EQ(r.shown, c.shown) << c.label;
        // The 0.25 cooldown is set only when a switch happens.
        EXPECT_EQ(r.golf.screenCooldown, c.shown.empty() ? 0.0f : 0.25f) << c.label;
    }
}

// The ball at row 10 lies only on screen 0 while screen 1 is shown, so each check below isolates
// one condition that holds back the switch.
TEST(GolfPhysics, ScreenSwitchesWaitForTheCooldownAndAMovingBall) {
    GolfRoom r(OpenAir(100, 80), {{0, 0, 0}, {0, 600, 1}});
    r.golf.SwitchScreen(1);
    r.shown.clear();
    r.golf.screenCooldown = 0.25f;
    r.Throw({30, 10}, {0.1f, 0});
    r.golf.SettleBall();
    EXPECT_TRUE(r.shown.empty()) << "cooling down";
    r.golf.screenCooldown = 0.0f;
    r.golf.ball.atRest = true;
    r.golf.SettleBall();
    EXPECT_TRUE(r.shown.empty()) << "a resting ball is not followed";
    r.golf.ball.atRest = false;
    r.golf.SettleBall();
    EXPECT_EQ(r.shown, std::vector<int>{0});
}

// Each quarter turn maps (x, y) to (y, -x); for example in 1, out 4 takes three turns.
TEST(GolfPhysics, TurnThroughShortcutFollowsTheQuarterTurnTable) {
    // Quarter turns by (in, out), codes 1 up, 2 down, 3 right, 4 left.
    const int turns[4][4] = {{2, 0, 0, 3}, {0, 2, 3, 1}, {0, 1, 2, 0}, {1, 3, 0, 2}};
    const Vector2 v{0.3f, -0.7f};
    for (uint8_t in = 1; in <= 4; ++in) {
        for (uint8_t out = 1; out <= 4; ++out) {
            Vector2 expected = v;
            for (int k = 0; k < turns[in - 1][out - 1]; ++k) expected = {expected.y, -expected.x};
            EXPECT_EQ(rain::Golf::TurnThroughShortcut(v, in, out), expected) << int(in) << " -> " << int(out);
        }
    }
    // A missing direction counts as angle 0 on its side.
    EXPECT_EQ(rain::Golf::TurnThroughShortcut(v, 0, 0), (Vector2{-0.3f, 0.7f})) << "180 degrees: two turns";
    EXPECT_EQ(rain::Golf::TurnThroughShortcut(v, 0, 4), (Vector2{-0.3f, 0.7f}));
    EXPECT_EQ(rain::Golf::TurnThroughShortcut(v, 4, 0), (Vector2{-0.3f, 0.7f}));
    // (0.3, -0.7) to (-0.7, -0.3): one turn of the table's kind.
    EXPECT_EQ(rain::Golf::Rotate90(v), (Vector2{-0.7f, -0.3f}));
}

// A link of -1 means none; one link gives its direction code, while none or several give 0.
TEST(GolfPhysics, ExitDirectionIsTheNodesOnlyLink) {
    struct Case {
        int up, down, right, left;
        uint8_t code;
    };
    const Case cases[] = {
        {5, -1, -1, -1, 1}, {-1, 5, -1, -1, 2}, {-1, -1, 5, -1, 3}, {-1, -1, -1, 5, 4},
        {-1, -1, -1, -1, 0}, {5, 6, -1, -1, 0}, {-1, -1, 5, 6, 0},
    };
    for (const Case& c : cases) {
        rain::ShortcutNode node(nullptr, 3, 0, 0);
        node.up = c.up;
        node.down = c.down;
        node.right = c.right;
        node.left = c.left;
        EXPECT_EQ(rain::Golf::ExitDirection(node), c.code) << c.up << c.down << c.right << c.left;
    }
}

// An L-shaped shortcut: entrance (1, 4) leads up to (1, 2), then right to entrance (4, 2).
const std::vector<std::string> kLShortcut = {
    "......",
    "......",
    ".sssE.",
    ".s....",
    ".E....",
    "......",
};

// Pairs come one per entrance in entrance order; the path leaves the lower entrance upward and
// reaches the upper one going left.
TEST(GolfPhysics, ShortcutPairsSendTheBallToThePartnerTurned) {
    GolfRoom r(kLShortcut);
    r.BuildShortcuts();
    ASSERT_EQ(r.golf.pairs.size(), 2u);
    rain::Golf::ShortcutPair& low = r.golf.pairs[0];
    rain::Golf::ShortcutPair& high = r.golf.pairs[1];
    EXPECT_EQ(low.position, (Vector2{1, 4}));
    EXPECT_EQ(high.position, (Vector2{4, 2}));
    EXPECT_EQ(low.partner, &high);
    EXPECT_EQ(high.partner, &low);
    EXPECT_EQ(rain::Golf::ExitDirection(r.viewer.shortcutNodes[size_t(low.startNode)]), 1);
    EXPECT_EQ(rain::Golf::ExitDirection(r.viewer.shortcutNodes[size_t(low.endNode)]), 4);

    // Falling onto the lower entrance: out of the upper one, turned three quarter turns.
    r.Throw({1, 3.3f}, {0.1f, 0.4f});
    const auto updatePairs = [&] {
        for (rain::Golf::ShortcutPair& pair : r.golf.pairs) pair.Update(r.golf);
    };
    // The lower pair updates first; sending the ball marks its partner inside, so the partner's
    // own update does not send it straight back.
    updatePairs();
    EXPECT_EQ(r.golf.ball.position, (Vector2{4, 2}));
    ExpectVectorNear(r.golf.ball.velocity, {-0.4f, 0.1f}, 1e-6f, "(x, y) to (-y, x)");
    EXPECT_TRUE(low.inside);
    EXPECT_TRUE(high.inside) << "arrived: inside without being sent back";
    EXPECT_FALSE(high.justArrived);

    updatePairs();
    EXPECT_EQ(r.golf.ball.position, (Vector2{4, 2})) << "staying on the entrance sends nothing";
    // The ball must leave the entrance before it can be sent again.
    r.golf.ball.position = {4, 0};
    updatePairs();
    EXPECT_FALSE(high.inside) << "left the entrance";
    r.golf.ball.position = {4, 2};
    updatePairs();
    EXPECT_EQ(r.golf.ball.position, (Vector2{1, 4})) << "coming back in sends it down again";
}

TEST(GolfPhysics, AShortcutPairWithoutAPartnerLeadsNowhere) {
    GolfRoom r(kLShortcut);
    r.BuildShortcuts();
    // Removing the upper entrance before rebuilding leaves the lower pair with no partner.
    r.viewer.shortcutEntrances.pop_back();  // the upper entrance makes no pair
    r.golf.BuildShortcutPairs();
    ASSERT_EQ(r.golf.pairs.size(), 1u);
    EXPECT_EQ(r.golf.pairs[0].partner, nullptr);
    r.Throw({1, 3.8f}, {0.1f, 0.4f});
    // The ball is marked inside, yet with no partner it is neither moved nor turned.
    r.golf.pairs[0].Update(r.golf);
    EXPECT_TRUE(r.golf.pairs[0].inside);
    EXPECT_EQ(r.golf.ball.position, (Vector2{1, 3.8f}));
    EXPECT_EQ(r.golf.ball.velocity, (Vector2{0.1f, 0.4f}));

    r.golf.ClearPairs();
    EXPECT_TRUE(r.golf.pairs.empty());
}

TEST(GolfPhysics, ADisabledPairIsInert) {
    GolfRoom r(kLShortcut);
    r.BuildShortcuts();
    // Any nonzero disabled value makes Update do nothing, not even mark the ball inside.
    r.golf.pairs[0].disabled = 2;
    r.Throw({1, 4}, {0, 0.4f});
    r.golf.pairs[0].Update(r.golf);
    EXPECT_FALSE(r.golf.pairs[0].inside);
    EXPECT_EQ(r.golf.ball.position, (Vector2{1, 4}));
}

// Without a viewer a tile reads as air, not a wall, no screen is found, and no pairs are built.
TEST(GolfPhysics, NoRoomMeansNoTilesAndNoScreens) {
    rain::Golf golf;
    EXPECT_FALSE(golf.HasRoom());
    EXPECT_EQ(golf.TileFlagsAt(0, 0), 0);
    EXPECT_EQ(golf.FindScreenAt({0, 0}), -1);
    golf.BuildShortcutPairs();
    EXPECT_TRUE(golf.pairs.empty());
}

}  // namespace
