// Entities without a device: falling floors counting player steps and dropping away, the
// dimension's pass over dead entities, creature steps and facing, the eased blend, the game's
// clean-up of entities, and the depth-of-field strength.
#include <gtest/gtest.h>

#include "tests/tilegame/GameTestSupport.h"

namespace tq::test {
namespace {

class EntityTest : public GameTest {};

TEST_F(EntityTest, FallingFloorsFallAfterTheirStepsAndAreGoneTheFirstFrameBelowMinusThree) {
    FloorChunk(0, 0);
    struct Case {
        int steps;
        int fallsAfter;  // player steps; -1 never
    };
    for (const Case c : {Case{1, 1}, Case{3, 3}, Case{0, -1}}) {
        // The constructor registers the floor with the world, as the next assertion expects.
        // DeleteEntities later frees it.
        auto* floor = new FallingFloor(kFloor, 4, 4, c.steps);
        ASSERT_EQ(world->entities.back(), floor);
        for (int step = 1; step <= 5; ++step) {
            // Each notification counts as one player step. With 0 steps the floor never falls.
            NotifyEntities();
            EXPECT_EQ(floor->falling, c.fallsAfter != -1 && step >= c.fallsAfter) << c.steps << " step " << step;
        }
        // Each case's floor is deleted before the next one is made, so entities.back() is always
        // the new floor.
        world->DeleteEntities();
    }

    auto* floor = new FallingFloor(kFloor, 4, 4, 1);
    NotifyEntities();
    // Nine frames at 0.35 units move the floor down by 3.15 in all. After frame 8 it is at -2.8,
    // still above -3, so it must survive every pass until frame 9.
    Orv::SetDeltaTime(0.1);  // 0.35 units a frame
    for (int frame = 1; frame <= 9; ++frame) {
        world->UpdateEntities();
        world->RemoveDeadEntities();
        if (frame < 9) { ASSERT_EQ(world->entities.size(), 1u) << "base " << floor->position.y << " at frame " << frame; }
    }
    EXPECT_TRUE(world->entities.empty()) << "-3.15 at frame 9";
}

// An entity that counts its deletions.
class CountedEntity : public Entity {
public:
    // Entity's constructor registers it with the world, as the entities check below relies on.
    // `deleted` must outlive it.
    CountedEntity(int& deleted, bool isDead) : deleted(deleted) { dead = isDead; }
    ~CountedEntity() override { ++deleted; }
    int& deleted;
};

TEST_F(EntityTest, OnePassDeletesEveryDeadEntityAlsoSideBySide) {
    int deleted = 0;
    auto* first = new CountedEntity(deleted, false);
    // Two dead entities side by side, with another dead one last. The test checks that removing
    // one entry does not skip the entry after it.
    new CountedEntity(deleted, true);
    new CountedEntity(deleted, true);
    auto* fourth = new CountedEntity(deleted, false);
    new CountedEntity(deleted, true);
    world->RemoveDeadEntities();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(world->entities, (std::vector<Entity*>{first, fourth}));
    world->DeleteEntities();  // before the counter goes
    EXPECT_EQ(deleted, 5);
}

TEST_F(EntityTest, ATremblingFloorLendsItsOffsetToThePlayerOnItsTile) {
    FloorChunk(0, 0);
    auto* floor = new FallingFloor(kFloor, 6, 5, 0);
    Orv::applicationTime = 0.3;
    MakePlayer(5, 5);
    world->UpdateEntities();
    EXPECT_NE(floor->standingOffset.y, 0.0f);
    EXPECT_LE(std::abs(floor->standingOffset.y), 0.03f);
    player->noclip = true;
    player->MoveTo(6, 5);
    player->Update(0);
    EXPECT_EQ(player->standingOffset.y, floor->standingOffset.y);
}

TEST_F(EntityTest, MoveToStepsWithEasingAndFlipsTheFacingThroughZeroWidth) {
    FloorChunk(0, 0);
    CreatureEntity creature;
    creature.SetTilePosition(5, 5);
    // Placing sets drawPos at once, and moving to the same tile afterwards starts no step.
    EXPECT_EQ(creature.motion.drawPos, (orv::Vector2{5, 5})) << "placing never animates";
    creature.MoveTo(5, 5);
    EXPECT_EQ(creature.motion.progress, 0.0f);
    EXPECT_EQ(creature.scale.x, 1.0f) << "the same tile changes nothing";

    creature.MoveTo(4, 5);
    EXPECT_EQ(creature.scale.x, -1.0f) << "west";
    EXPECT_EQ(creature.motion.from, (orv::Vector2{5, 5}));
    // A delta of 1/12 s is half a step, so drawPos moves halfway from x 5 to x 4.
    Orv::SetDeltaTime(1.0 / 12.0);  // half a step
    creature.Update(0);
    EXPECT_NEAR(creature.motion.drawPos.x, 4.5f, 1e-5f);
    // The eased scale goes from 1 to -1, so halfway through the step it passes through x 0.
    EXPECT_NEAR(EaseLerp(creature.motion.fromScale, creature.scale, creature.motion.progress, true).x, 0.0f, 1e-5f)
        << "mid-step the sprite is edge-on";

    creature.MoveTo(5, 5);
    EXPECT_EQ(creature.scale.x, 1.0f) << "east again";
    // A step ordered mid-step starts from the drawn x 4.5, not from the tile it left.
    EXPECT_NEAR(creature.motion.from.x, 4.5f, 1e-5f) << "a step during a step starts where the sprite is drawn";
    creature.Update(0);
    // Two more half-step updates finish the move back to x 5.
    creature.Update(0);
    EXPECT_EQ(creature.motion.drawPos, (orv::Vector2{5, 5}));
    // The creature lives on the stack, so it is taken off the world's list before anything can
    // delete it.
    world->entities.clear();
}

TEST(EaseLerp, EndsMidpointAndClamping) {
    const orv::Vector2 a{0, 10}, b{4, 20};
    struct Case {
        float t;
        bool clampT;
        orv::Vector2 expected;
    };
    // At t 0.5 the midpoint is (2, 15). With clamping, t 2 gives b and t -1 gives a. Without
    // clamping, t 2 is expected to give a.
    for (const Case& c : {Case{0, true, a}, Case{1, true, b}, Case{0.5f, true, {2, 15}}, Case{2, true, b},
                          Case{-1, true, a}, Case{2, false, a}}) {
        const orv::Vector2 got = EaseLerp(a, b, c.t, c.clampT);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.t << " " << c.clampT;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.t << " " << c.clampT;
    }
}

TEST_F(EntityTest, CleanupDeletesEveryFloorStillRegisteredAndNullsTheGlobals) {
    FloorChunk(0, 0);
    for (int i = 0; i < 5; ++i) new FallingFloor(kFloor, i, 0, 2);
    MakePlayer(10, 10);
    Cleanup();  // ASan reports a floor deleted twice or left behind
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(dimension, nullptr);
    EXPECT_TRUE(dimensions.empty());
    // Cleanup freed the world and nulled the globals, so a fresh world is registered for the
    // fixture's tear-down to delete.
    world = new Dimension();  // for the fixture's tear-down
    dimensions.push_back(world);
    dimension = world;
}

TEST(DepthOfField, StrengthIsTenAtTheCameraAndZeroFromSixPointSixSevenUnits) {
    // The cases fit 10 - 1.5 d clamped at zero. That gives 10 - 4.5 = 5.5 at d 3, and at 6.67 the
    // line falls just under zero, so the result is 0.
    EXPECT_EQ(DepthOfFieldStrength(0.0f), 10.0f);
    EXPECT_NEAR(DepthOfFieldStrength(3.0f), 5.5f, 1e-5f);
    EXPECT_EQ(DepthOfFieldStrength(6.67f), 0.0f);
    EXPECT_EQ(DepthOfFieldStrength(20.0f), 0.0f);
}

}  // namespace
}  // namespace tq::test
