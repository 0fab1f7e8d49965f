// The rigid-body library: slot pools, collider placement, pair search, box responses, the
// fixed-step accumulator and the fault mends (full pools, destroyed colliders, radius bookkeeping).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/DebugDraw.h"
#include "physics/Simulation.h"
#include "physics/TalPhysLog.h"

namespace {

using orv::Vector3;
using talPhys::Body;
using talPhys::Collider;
using talPhys::Simulation;

// The fixture's log callbacks append each message here; SetUp clears both, so every test sees only
// the messages its own simulation produced.
std::vector<std::string> infoLines, errorLines;

// What the debug drawer was asked to draw.
struct Drawn {
    // These are static so that the capture-less lambdas stored in talPhys::debugDraw can reach
    // them; cubes holds (position, size) pairs and lineEnds holds (start, end) pairs.
    static inline std::vector<Vector3> cubes, lineEnds;
    static inline std::vector<orv::Color> colours;
};

class TalPhysTest : public testing::Test {
protected:
    // The callbacks must be installed before a Simulation is built, because the constructor
    // already logs the "Simulation Created!" line that the creation test expects.
    void SetUp() override {
        infoLines.clear();
        errorLines.clear();
        talPhys::SetLogCallbacks([](const std::string& t) { infoLines.push_back(t); },
                                 [](const std::string& t) { errorLines.push_back(t); });
    }
    // Resetting the callbacks and the drawer keeps later tests from writing into these vectors or
    // calling this file's lambdas.
    void TearDown() override {
        talPhys::SetLogCallbacks(nullptr, nullptr);
        talPhys::debugDraw = {};
    }

    // A body of `mass` holding one unit box, at `position` with `velocity`.
    Body* UnitBody(Simulation& sim, const Vector3& position, float mass, const Vector3& velocity = {}) {
        // The box sits at local origin, so the body's position is also the box's world position.
        Collider* box = sim.CreateBox(Vector3(1, 1, 1), Vector3(0, 0, 0));
        // The single collider pointer is passed as an array of length 1. CreateBody moves the box
        // from the world body onto the new body.
        return sim.CreateBody(&box, 1, position, mass, velocity, Vector3());
    }

    // The comparison is per component. The default 1e-5 tolerance absorbs float rounding in sums
    // such as 0.9f + 0.06f.
    static void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
};

// 70 slots fill one 64-bit occupancy word plus 6 bits of a second word.
TEST(TalPhysPool, TakesLowestFirstReusesFreedSlotsAndNeverPassesTheCapacity) {
    // 70 slots: the second occupancy word has 58 spare bits that must never be handed out.
    talPhys::Pool<int> pool(70);
    std::vector<int*> taken;
    for (int i = 0; i < 70; ++i) {
        int* record = pool.Take(i);
        ASSERT_NE(record, nullptr);
        // Take hands out the lowest free slot, so the i-th take lands in slot i.
        EXPECT_EQ(record, pool.At(static_cast<uint32_t>(i)));
        taken.push_back(record);
    }
    // Once all 70 slots are taken, no free bit is reported, even though the second word still has
    // unset spare bits.
    EXPECT_EQ(pool.FindFreeSlot().bit, talPhys::Pool<int>::kNoFreeBit);
    EXPECT_EQ(pool.Take(99), nullptr);

    // Slot 65 is freed before slot 3 to show that freeing order does not matter: slot 3 (word 0,
    // bit 3) is found first.
    pool.Free(taken[65]);
    pool.Free(taken[3]);
    EXPECT_EQ(pool.FindFreeSlot().word, 0u);
    EXPECT_EQ(pool.FindFreeSlot().bit, 3u);
    // Slot 3 is reused first, then slot 65 (word 1, bit 1).
    EXPECT_EQ(pool.Take(7), taken[3]);
    EXPECT_EQ(pool.Take(8), taken[65]);

    int visited = 0, last = -1;
    bool ordered = true;
    pool.ForEachTaken([&](int& record) {
        // The record's index is its pointer distance from slot 0.
        const int index = static_cast<int>(&record - pool.At(0));
        ordered = ordered && index > last;
        last = index;
        ++visited;
    });
    EXPECT_TRUE(ordered);
    // All 70 slots are taken again after the two re-takes.
    EXPECT_EQ(visited, 70);
}

TEST_F(TalPhysTest, CreationLogsAndPlacesCollidersOnTheWorldBody) {
    Simulation sim(8, 8, 0, 8);
    EXPECT_EQ(infoLines, std::vector<std::string>{"[TalPhys]: Simulation Created!"});
    Collider* box = sim.CreateBox(Vector3(2, 4, 6), Vector3(3, 4, 5));
    EXPECT_EQ(box->GetType(), Collider::kBox);
    // Size (2, 4, 6) gives half extents (1, 2, 3), so the radius is sqrt(1 + 4 + 9) = sqrt(14),
    // about 3.74.
    EXPECT_FLOAT_EQ(box->boundingRadius, std::sqrt(14.0f));
    EXPECT_EQ(box->body, &sim.worldBody);
    ExpectNear(box->GetWorldPosition(), Vector3(3, 4, 5));
    // A world-body collider is placed in the tree at its world position.
    EXPECT_EQ(sim.tree.FindExact(Vector3(3, 4, 5)), std::vector<Collider*>{box});
    EXPECT_FLOAT_EQ(sim.GetLargestRadius(), std::sqrt(14.0f));

    Collider* sphere = sim.CreateSphere(5.0f, Vector3(0, 0, 0));
    EXPECT_EQ(sphere->GetType(), Collider::kSphere);
    ExpectNear(sphere->halfExtents, Vector3(5, 5, 5));
    // 5 exceeds sqrt(14), so the sphere becomes the largest radius.
    EXPECT_FLOAT_EQ(sim.GetLargestRadius(), 5.0f);

    // A body carries its colliders at body position + local position.
    Body* body = sim.CreateBody(&box, 1, Vector3(10, 0, 0), 1.0f, Vector3(), Vector3());
    EXPECT_EQ(box->body, body);
    // The world position is the body position plus the local position: (10 + 3, 0 + 4, 0 + 5).
    ExpectNear(box->GetWorldPosition(), Vector3(13, 4, 5));
    // Moving the box onto the body removes its old tree entry at (3, 4, 5).
    EXPECT_TRUE(sim.tree.FindExact(Vector3(3, 4, 5)).empty());
    // GetBoxes lists only box colliders; the sphere is left out.
    EXPECT_EQ(sim.GetBoxes(), std::vector<Collider*>{box});
}

TEST_F(TalPhysTest, BoxDroppedOnAStaticBoxIsPushedOutAndBouncesByTwiceTheDepth) {
    Simulation sim(8, 8, 0, 8);
    // With gravity off, only the given velocity moves the body.
    sim.gravity = Vector3();
    Collider* ground = sim.CreateBox(Vector3(1, 1, 1), Vector3(0, 0, 0));
    // The unit box's bottom is at 0.4 and the ground's top is at 0.5, so the two already overlap
    // by 0.1 before the step.
    Body* body = UnitBody(sim, Vector3(0, 0.9f, 0), 1.0f, Vector3(0, -1, 0));
    sim.Step(0.1f);  // falls to 0.8: 0.2 deep in the ground
    // The ground belongs to the immovable world body, so the whole 0.2 depth goes to the falling
    // box: 0.8 + 0.2 = 1.0.
    ExpectNear(body->GetPosition(), Vector3(0, 1.0f, 0));
    ExpectNear(body->velocity, Vector3(0, 0.4f, 0));  // -1 cancelled, 2 x 0.2 added upward
    // The static ground is not moved by the response.
    ExpectNear(ground->GetWorldPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(body->colliders[0]->flags & Collider::kTouching);
    EXPECT_TRUE(body->colliders[0]->contacts.empty());  // cleared at the end of the step
}

TEST_F(TalPhysTest, EqualMassesMeetAndShareTheirMomentum) {
    Simulation sim(8, 8, 0, 8);
    sim.gravity = Vector3();
    Body* a = UnitBody(sim, Vector3(0, 0, 0), 1.0f, Vector3(2, 0, 0));
    // b's left face is at 0.4 and a's right face starts at 0.5, so they begin 0.1 deep.
    Body* b = UnitBody(sim, Vector3(0.9f, 0, 0), 1.0f);
    sim.Step(0.01f);  // a at 0.02: 0.12 deep in b
    // Each moves half the depth away from the other; each velocity is the average plus twice
    // its own correction.
    ExpectNear(a->GetPosition(), Vector3(0.02f - 0.06f, 0, 0));
    ExpectNear(b->GetPosition(), Vector3(0.9f + 0.06f, 0, 0));
    ExpectNear(a->velocity, Vector3(1.0f - 0.12f, 0, 0));
    ExpectNear(b->velocity, Vector3(1.0f + 0.12f, 0, 0));
    // The two corrections are equal and opposite, so the total of 2 is kept.
    EXPECT_NEAR(a->velocity.x + b->velocity.x, 2.0f, 1e-5f);
    // Both searches saw the pair; it was resolved once.
    EXPECT_TRUE(a->colliders[0]->flags & Collider::kTouching);
    EXPECT_TRUE(b->colliders[0]->flags & Collider::kTouching);
}

TEST_F(TalPhysTest, PairsThatGetNoResponse) {
    Simulation sim(8, 8, 0, 8);
    sim.gravity = Vector3();
    // Two overlapping boxes on one body never collide.
    Collider* pair[2] = {sim.CreateBox(Vector3(1, 1, 1), Vector3(0, 0, 0)), sim.CreateBox(Vector3(1, 1, 1), Vector3(0.5f, 0, 0))};
    Body* both = sim.CreateBody(pair, 2, Vector3(0, 0, 0), 1.0f, Vector3(), Vector3());
    // Two immovable bodies touching: found, not pushed.
    Body* still1 = UnitBody(sim, Vector3(10, 0, 0), 0.0f);
    Body* still2 = UnitBody(sim, Vector3(10.5f, 0, 0), 0.0f);
    // Spheres set the touching flag but are not pushed apart.
    Collider* s1 = sim.CreateSphere(0.5f, Vector3(0, 0, 0));
    Collider* s2 = sim.CreateSphere(0.5f, Vector3(0, 0, 0));
    Body* ball1 = sim.CreateBody(&s1, 1, Vector3(20, 0, 0), 1.0f, Vector3(), Vector3());
    Body* ball2 = sim.CreateBody(&s2, 1, Vector3(20.5f, 0, 0), 1.0f, Vector3(), Vector3());
    sim.Step(0.01f);
    EXPECT_FALSE(pair[0]->flags & Collider::kTouching);
    EXPECT_FALSE(pair[1]->flags & Collider::kTouching);
    ExpectNear(both->GetPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(still1->colliders[0]->flags & Collider::kTouching);
    ExpectNear(still1->GetPosition(), Vector3(10, 0, 0));
    ExpectNear(still2->GetPosition(), Vector3(10.5f, 0, 0));
    EXPECT_TRUE(s1->flags & Collider::kTouching);
    ExpectNear(ball1->GetPosition(), Vector3(20, 0, 0));
    ExpectNear(ball2->GetPosition(), Vector3(20.5f, 0, 0));
    // Different layers never pair.
    still2->colliders[0]->layerMask = 2;
    sim.Step(0.01f);
    EXPECT_FALSE(still1->colliders[0]->flags & Collider::kTouching);
}

TEST_F(TalPhysTest, ContactsAreDrawnAtTheOverlapCentreWithTheirNormal) {
    // The static vectors keep their content across tests, so they are emptied first.
    Drawn::cubes.clear();
    Drawn::lineEnds.clear();
    Drawn::colours.clear();
    talPhys::debugDraw.setColor = [](const orv::Color& c) { Drawn::colours.push_back(c); };
    talPhys::debugDraw.drawCube = [](const Vector3& p, const Vector3& s) {
        Drawn::cubes.push_back(p);
        Drawn::cubes.push_back(s);
    };
    talPhys::debugDraw.drawLine = [](const Vector3& a, const Vector3& b) {
        Drawn::lineEnds.push_back(a);
        Drawn::lineEnds.push_back(b);
    };
    Simulation sim(8, 8, 0, 8);
    sim.gravity = Vector3();
    sim.CreateBox(Vector3(1, 1, 1), Vector3(0, 0, 0));
    // The body's bottom at 0.3 and the ground's top at 0.5 give an overlap 0.2 tall, centred at y
    // = 0.4.
    UnitBody(sim, Vector3(0, 0.8f, 0), 1.0f);
    sim.Step(0.01f);
    ASSERT_EQ(Drawn::cubes.size(), 2u);
    ExpectNear(Drawn::cubes[0], Vector3(0, 0.4f, 0));  // overlap y from 0.3 to 0.5
    ExpectNear(Drawn::cubes[1], Vector3(0.5f, 0.5f, 0.5f));
    ASSERT_EQ(Drawn::lineEnds.size(), 2u);
    // The normal line ends one unit above the overlap centre: 0.4 + 1 = 1.4, along +y.
    ExpectNear(Drawn::lineEnds[1], Vector3(0, 1.4f, 0));
    ASSERT_EQ(Drawn::colours.size(), 2u);
    // Yellow is set first and green second, so two colour changes are made for the single contact.
    EXPECT_EQ(Drawn::colours[0], orv::Color(1, 1, 0, 1));
    EXPECT_EQ(Drawn::colours[1], orv::Color(0, 1, 0, 1));
}

TEST_F(TalPhysTest, FixedStepAccumulatorRunsWhileMoreThanAStepIsStored) {
    struct Case {
        float frame;
        int maxSteps;
        int expectedSteps;
        bool overrun;
    };
    const float h = 1.0f / 60.0f;
    // With h = 1/60, a frame of 0.5 needs 30 steps and is cut to 10 with an error. A frame of
    // exactly h runs none, because only a stored time greater than one step runs. 2.5h runs 2
    // steps and leaves 0.5h. 0 runs none.
    for (const Case c : {Case{0.5f, 10, 10, true}, Case{h, 10, 0, false}, Case{2.5f * h, 10, 2, false},
                         Case{0.0f, 10, 0, false}}) {
        errorLines.clear();
        Simulation sim(8, 8, 0, 8);
        EXPECT_EQ(sim.Update(h, c.frame, c.maxSteps), c.expectedSteps) << c.frame;
        EXPECT_EQ(errorLines.size(), c.overrun ? 1u : 0u) << c.frame;
        if (c.overrun) {
            EXPECT_EQ(errorLines[0], "[TalPhys ERROR]: Physics frame(s) skipped. maximum steps exceeded.");
            // After an overrun, the stored time is set to the frame time.
            EXPECT_FLOAT_EQ(sim.GetAccumulator(), c.frame);  // restarts at the frame time, not 0
        }
    }
}

TEST_F(TalPhysTest, BoxesDroppedOnAFloorComeToRest) {
    Simulation sim(64, 64, 0, 8);
    // A 1-unit-thick slab centred at -0.5 has its top face at 0.
    sim.CreateBox(Vector3(40, 1, 40), Vector3(0, -0.5f, 0));  // top face at y = 0
    std::vector<Body*> boxes;
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 5; ++k)
            boxes.push_back(UnitBody(sim, Vector3(i * 3.0f - 6, 2.0f + (i + k) * 0.7f, k * 3.0f - 6), 1.0f));
    // Each frame is slightly longer than one step, so every Update runs exactly one step; 600
    // steps cover 10 seconds.
    for (int step = 0; step < 600; ++step) sim.Update(1.0f / 60.0f, 1.0f / 60.0f + 1e-6f, 10);
    for (Body* body : boxes) {
        EXPECT_NEAR(body->GetPosition().y, 0.5f, 0.01f);      // resting on the top face
        EXPECT_LT(std::fabs(body->velocity.y), 0.02f);        // only the contact's jitter is left
        // Only the floor pushes the boxes, so no sideways velocity appears.
        EXPECT_FLOAT_EQ(body->velocity.x, 0.0f);
    }
}

TEST_F(TalPhysTest, FullPoolsRefuseWithAnErrorAndCreatorsCopeWithNull) {
    // With these capacities two boxes, one sphere and one body fit, as the calls below show.
    Simulation sim(1, 2, 0, 1);
    Collider* a = sim.CreateBox(Vector3(1, 1, 1), Vector3());
    Collider* b = sim.CreateBox(Vector3(1, 1, 1), Vector3());
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(sim.CreateBox(Vector3(1, 1, 1), Vector3()), nullptr);
    EXPECT_NE(sim.CreateSphere(1, Vector3()), nullptr);
    EXPECT_EQ(sim.CreateSphere(1, Vector3()), nullptr);
    Collider* none = nullptr;
    Body* body = sim.CreateBody(&none, 1, Vector3(), 1, Vector3(), Vector3());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->colliderCount, 0);  // the null entry is left out
    // The single body slot is already taken, so the second body is refused and not added to
    // bodies.
    EXPECT_EQ(sim.CreateBody(&a, 1, Vector3(), 1, Vector3(), Vector3()), nullptr);
    EXPECT_EQ(sim.bodies.size(), 1u);
    // The three errors are: the third box, the second sphere and the second body.
    ASSERT_EQ(errorLines.size(), 3u);
    EXPECT_EQ(errorLines[0], "[TalPhys ERROR]: Failed to create box: the pool of 2 is full.");
    sim.Step(0.01f);  // a body without colliders steps safely
}

TEST_F(TalPhysTest, DestroyedColliderLeavesItsBodyAndTheBroadPhase) {
    Simulation sim(8, 8, 0, 8);
    Body* body = UnitBody(sim, Vector3(5, 5, 5), 1.0f);
    Collider* box = body->colliders[0];
    const Vector3 where = box->GetWorldPosition();
    // DestroyCollider sets the caller's pointer to null, as the next check shows.
    sim.DestroyCollider(box);
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(body->colliderCount, 0);
    // Removing the body's last collider leaves no collider array at all.
    EXPECT_EQ(body->colliders, nullptr);
    EXPECT_TRUE(sim.tree.FindExact(where).empty());
    EXPECT_TRUE(sim.GetBoxes().empty());
    // The freed slot is taken again by a new world box, which the old body must not move.
    Collider* reused = sim.CreateBox(Vector3(1, 1, 1), Vector3(-3, 0, 0));
    // The step runs with default gravity, so the old body moves while the reused box must stay
    // put.
    sim.Step(0.1f);
    ExpectNear(reused->GetWorldPosition(), Vector3(-3, 0, 0));
    EXPECT_EQ(sim.tree.FindExact(Vector3(-3, 0, 0)), std::vector<Collider*>{reused});

    // Destroying a body returns its colliders to the world body at their local positions.
    Body* carrier = UnitBody(sim, Vector3(7, 0, 0), 1.0f);
    Collider* carried = carrier->colliders[0];
    // DestroyBody also sets the caller's pointer to null.
    sim.DestroyBody(carrier);
    EXPECT_EQ(carrier, nullptr);
    EXPECT_EQ(carried->body, &sim.worldBody);
    // The carried box's local origin becomes its world position.
    ExpectNear(carried->GetWorldPosition(), Vector3(0, 0, 0));
    // Only the first body remains in bodies; the world body is not counted there.
    EXPECT_EQ(sim.bodies.size(), 1u);
}

TEST_F(TalPhysTest, LargestRadiusIsRecomputedFromEveryLiveColliderAfterADestroy) {
    Simulation sim(8, 8, 0, 8);
    sim.gravity = Vector3();
    sim.CreateBox(Vector3(40, 1, 40), Vector3(0, 0, 0));
    // This floor has the same radius as the first one, so destroying it must still leave the first
    // floor's radius as the maximum.
    Collider* farFloor = sim.CreateBox(Vector3(40, 1, 40), Vector3(100, 0, 0));
    sim.DestroyCollider(farFloor);
    // A box landing near the corner of the remaining floor, about 21 units from its centre.
    Body* body = UnitBody(sim, Vector3(15, 0.9f, 15), 1.0f);
    sim.Step(0.01f);
    // The unit box's radius, about 0.87, is smaller than the floor's, so the maximum stays the
    // floor's.
    EXPECT_FLOAT_EQ(sim.GetLargestRadius(), Vector3(20, 0.5f, 20).Distance(Vector3()));
    EXPECT_TRUE(body->colliders[0]->flags & Collider::kTouching);
    EXPECT_GT(body->GetPosition().y, 0.9f);
}

TEST_F(TalPhysTest, SecondSimulationPlacesCollidersInItsOwnTree) {
    auto first = std::make_unique<Simulation>(4, 4, 0, 4);
    Simulation second(4, 4, 0, 4);
    // First() returns the simulation that was built first.
    EXPECT_EQ(Simulation::First(), first.get());
    Collider* box = second.CreateBox(Vector3(1, 1, 1), Vector3(1, 2, 3));
    EXPECT_EQ(box->body, &second.worldBody);
    EXPECT_TRUE(first->tree.FindExact(Vector3(1, 2, 3)).empty());
    first.reset();
    // When the first simulation is destroyed, First() becomes null.
    EXPECT_EQ(Simulation::First(), nullptr);
    Collider* later = second.CreateBox(Vector3(1, 1, 1), Vector3(4, 5, 6));  // no dangling placement
    EXPECT_EQ(second.tree.FindExact(Vector3(4, 5, 6)), std::vector<Collider*>{later});
}

// This plain TEST does not use the fixture, so it clears the callbacks itself to reach the
// fallback.
TEST(TalPhysLog, UnsetSinksFallBackToStandardOutput) {
    talPhys::SetLogCallbacks(nullptr, nullptr);
    testing::internal::CaptureStdout();
    talPhys::Log("hello");
    talPhys::LogError("oops");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[TalPhys]: hello\n[TalPhys ERROR]: oops\n");
}

}  // namespace
