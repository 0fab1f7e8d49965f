// The engine's physics facade: presence checks, the fixed rate, the test scene, the arrow keys,
// pausing, collider drawing and the rigid-body list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "physics/DebugDraw.h"
#include "physics/Physics.h"
#include "physics/Simulation.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

using orv::Physics;
using orv::Vector3;

// File-scope state read and written by the hook lambdas, which capture nothing. SetUp clears it
// for each test.
std::set<int> heldKeys;
std::vector<Vector3> watched;
std::vector<orv::Color> drawnColours;

class PhysicsFacadeTest : public testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        heldKeys.clear();
        watched.clear();
        drawnColours.clear();
        // A key counts as held only if it is in heldKeys; the second argument is ignored.
        Physics::hooks.getKey = [](int key, int) { return heldKeys.count(key) != 0; };
        // Only vectors watched under the name "Velocity" are kept.
        Physics::hooks.watchVector = [](const char* name, const Vector3& v) {
            if (std::string(name) == "Velocity") watched.push_back(v);
        };
    }
    void TearDown() override {
        // Shutdown removes the instance so the next test starts without one, and the hooks and
        // debugDraw are reset to empty.
        Physics::Shutdown();
        Physics::hooks = {};
        talPhys::debugDraw = {};
    }
};

// Counts history lines containing the text anywhere. Taking the count before and after a call
// shows how many lines that call added.
size_t Count(const std::string& line) {
    const auto& history = orv::CommandConsole::PrintHistory();
    size_t n = 0;
    for (uint32_t i = 0; i < history.Count(); ++i) n += history.At(i).find(line) != std::string::npos ? 1 : 0;
    return n;
}

TEST_F(PhysicsFacadeTest, CallsWithoutAnInstanceReportAndReturnNeutralValues) {
    ASSERT_FALSE(Physics::PhysicsPresent());
    EXPECT_FALSE(Physics::GetEnabled());
    EXPECT_EQ(Physics::GetFPS(), 0);
    EXPECT_EQ(Physics::SetFPS(30), 0.0f);
    EXPECT_EQ(Physics::GetGravity(), Vector3());
    Physics::SetEnabled(true);
    Physics::DrawColliders();
    // Six missing-instance errors after these calls form the baseline that the box call is
    // compared against.
    EXPECT_EQ(scenetest::CountErrors(Physics::kMissingMessage), 6u);
    const size_t warnings = Count("Physics::AddCollisionShape_Box()");
    Physics::AddCollisionShape_Box(1, 2, 3);
    // Adding a box logs a warning line naming the method, not another missing-instance error.
    EXPECT_EQ(scenetest::CountErrors(Physics::kMissingMessage), 6u) << "only its warning";
    EXPECT_EQ(Count("Physics::AddCollisionShape_Box()"), warnings + 1);
    Physics::Update();  // nothing without an instance
}

TEST_F(PhysicsFacadeTest, FixedRateRange) {
    Physics::Init();
    struct Case {
        int fps;
        float step;
    };
    // 0, 1001 and -5 are out of range. Each returns a step of 0 and logs one error (three in all)
    // without changing the rate. 1 gives a step of 1.0 and 1000 gives 0.001.
    for (const Case c : {Case{0, 0.0f}, Case{1001, 0.0f}, Case{1, 1.0f}, Case{1000, 0.001f}, Case{-5, 0.0f}}) {
        EXPECT_FLOAT_EQ(Physics::SetFPS(c.fps), c.step) << c.fps;
    }
    EXPECT_EQ(scenetest::CountErrors("Failed to set physics fps [out of range]. Allowed range is (1 - 1,000)"), 3u);
    // The last valid rate set, 1000, is the one kept.
    EXPECT_EQ(Physics::GetFPS(), 1000);
    EXPECT_FLOAT_EQ(Physics::Instance()->fixedStep, 0.001f);
}

TEST_F(PhysicsFacadeTest, TestSceneIsBuiltAndSteppedAtTheFixedRate) {
    Physics::Init();
    talPhys::Simulation& sim = *Physics::Instance()->simulation;
    ASSERT_EQ(sim.bodies.size(), 91u);
    EXPECT_EQ(sim.GetBoxes().size(), 92u);
    // Grid box (column 3, row 2) sits at (3 * 1.2 + 2.3, -2 * 1.2, 0) on a body at the origin.
    const talPhys::Body& gridBody = *sim.bodies[1 + 3 * 9 + 1];
    EXPECT_EQ(gridBody.GetPosition(), Vector3());
    // Column 3, row 2 gives x = 3*1.2 + 2.3 = 5.9 and y = -2*1.2 = -2.4.
    scenetest::ExpectNear(gridBody.colliders[0]->GetWorldPosition(), Vector3(3 * 1.2f + 2.3f, -2 * 1.2f, 0));
    // Half a second of frames runs 30 fixed steps: the boxes fall freely at 10 units/s².
    for (int frame = 0; frame < 30; ++frame) Physics::Instance()->FrameUpdate(1.0f / 60.0f + 1e-5f);
    EXPECT_NEAR(gridBody.velocity.y, -5.0f, 1e-3f);
    // The last box is the floor, which has not moved after the 30 steps.
    scenetest::ExpectNear(sim.GetBoxes().back()->GetWorldPosition(), Vector3(20, -50, 0));  // the floor stays
    ASSERT_EQ(watched.size(), 30u);
    // One Velocity entry per frame, the last being the test body's current velocity.
    EXPECT_EQ(watched.back(), Physics::Instance()->testBody->velocity);
}

TEST_F(PhysicsFacadeTest, ArrowKeysPushTheTestBodyAndOppositeKeysCancel) {
    Physics::Init();
    talPhys::Body& body = *Physics::Instance()->testBody;
    heldKeys = {Physics::kKeyRight};
    // Even with zero delta time, a held right arrow adds 0.1 to x velocity.
    Physics::Instance()->FrameUpdate(0.0f);
    EXPECT_FLOAT_EQ(body.velocity.x, 0.1f);
    heldKeys = {Physics::kKeyRight, Physics::kKeyLeft, Physics::kKeyUp, Physics::kKeyDown};
    // Right cancels left and up cancels down, so x keeps its earlier 0.1 and y stays 0.
    Physics::Instance()->FrameUpdate(0.0f);
    EXPECT_FLOAT_EQ(body.velocity.x, 0.1f);
    EXPECT_FLOAT_EQ(body.velocity.y, 0.0f);
}

TEST_F(PhysicsFacadeTest, DisabledPhysicsHoldsStill) {
    Physics::Init();
    // The deltaTime hook makes each Update advance by 0.1 s.
    Physics::hooks.deltaTime = [] { return 0.1; };
    Physics::SetEnabled(false);
    const Vector3 start = Physics::Instance()->testBody->GetPosition();
    // While disabled, Update neither moves the body nor reports its velocity.
    for (int i = 0; i < 5; ++i) Physics::Update();
    EXPECT_EQ(Physics::Instance()->testBody->GetPosition(), start);
    EXPECT_TRUE(watched.empty());
    Physics::SetEnabled(true);
    Physics::Update();
    EXPECT_NE(Physics::Instance()->testBody->GetPosition(), start);
    // Velocity is watched once for this single Update.
    EXPECT_EQ(watched.size(), 1u);
}

TEST_F(PhysicsFacadeTest, DrawCollidersColoursTouchingBoxesAndRestoresTheColour) {
    Physics::Init();
    talPhys::debugDraw.getColor = [] { return orv::Color(0.1f, 0.2f, 0.3f, 1); };
    talPhys::debugDraw.setColor = [](const orv::Color& c) { drawnColours.push_back(c); };
    talPhys::debugDraw.drawCube = [](const Vector3&, const Vector3&) {};
    Physics::DrawColliders();
    // 93 setColor calls: the first sets the touching colour, and the last restores the colour
    // getColor returned before drawing.
    ASSERT_EQ(drawnColours.size(), 93u);
    EXPECT_EQ(drawnColours.front(), orv::Color(0.3f, 0.3f, 1, 1));
    EXPECT_EQ(drawnColours.back(), orv::Color(0.1f, 0.2f, 0.3f, 1));
}

TEST_F(PhysicsFacadeTest, RigidbodiesLeaveTheListWhenDestroyed) {
    Physics::Init();
    auto* kept = new orv::Rigidbody();
    {
        orv::Rigidbody scoped;
        // Constructing a Rigidbody adds it to the instance's list, which holds kept and scoped
        // here.
        EXPECT_EQ(Physics::Instance()->rigidbodies.size(), 2u);
        // A new Rigidbody has mass 1, the identity rotation and is not complete.
        EXPECT_FLOAT_EQ(scoped.GetMass(), 1.0f);
        EXPECT_EQ(scoped.GetPhysRotation(), orv::Quaternion());
        EXPECT_FALSE(scoped.IsComplete());
    }
    // The destructor removed scoped from the list, leaving only kept.
    EXPECT_EQ(Physics::Instance()->rigidbodies, std::vector<orv::Rigidbody*>{kept});
    const size_t farewells = Count("Physics::~Physics()");
    Physics::Shutdown();
    EXPECT_FALSE(Physics::PhysicsPresent());
    // Shutdown destroys the instance, and its destructor logs exactly one farewell line.
    EXPECT_EQ(Count("Physics::~Physics()"), farewells + 1);
    delete kept;  // after the instance is gone: nothing to leave
}

}  // namespace
