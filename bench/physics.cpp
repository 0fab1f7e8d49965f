// Rigid-body stepping: 1,000 unit boxes falling onto a 60 x 60 floor, stepped at 60 Hz for four
// seconds (the fall, the impact and the settling), with the rigid-body library and with Bullet
// on the same scene in one run. Two arrangements (the benchmark argument): 1 layer of 40 x 25
// boxes with gaps between them, and 10 layers of 10 x 10 that land as stacked columns. Compare
// TalPhysFallingBoxes/N with BulletFallingBoxes/N: "step" is the time per step, "onFloor" the
// boxes still above the floor at the end (stacked columns partly sink through the floor in the
// library's position-correction scheme, so the stacked figures compare unequal work).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "core/EngineState.h"
#include "physics/Simulation.h"
#include "physics/TalPhysLog.h"

namespace {

constexpr int kBoxCount = 1000;
constexpr float kSpacing = 1.2f;         // centre distance of neighbouring boxes (units)
constexpr float kStep = 1.0f / 60.0f;    // seconds
constexpr int kStepsPerEpisode = 240;    // four seconds
constexpr float kFloorHalf = 30.0f;      // half the floor's side (units)

// Centre of box `index` for `layers` layers: columns around the origin, the lowest layer 1 unit
// up; a single layer is 40 x 25, ten layers are 10 x 10 each.
orv::Vector3 GridPosition(int index, int layers) {
    const int perLayer = kBoxCount / layers;
    const int columnsX = layers == 1 ? 40 : 10, columnsZ = perLayer / columnsX;
    const int layer = index / perLayer, i = index % perLayer % columnsX, k = index % perLayer / columnsX;
    return {(i - (columnsX - 1) * 0.5f) * kSpacing, 1.0f + layer * kSpacing, (k - (columnsZ - 1) * 0.5f) * kSpacing};
}

void Quiet(const std::string&) {}

// Whether a box centre lies between the floor's top face and the top of the grid.
bool IsOnFloor(float y) { return y > 0.0f && y < 1.0f + 10 * kSpacing; }

void TalPhysFallingBoxes(benchmark::State& state) {
    Orv::RegisterMainThread();
    talPhys::SetLogCallbacks(&Quiet, &Quiet);
    const int layers = static_cast<int>(state.range(0));
    int resting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sim = std::make_unique<talPhys::Simulation>(2000, 2000, 0, 16);
        sim->CreateBox(orv::Vector3(2 * kFloorHalf, 1, 2 * kFloorHalf), orv::Vector3(0, -0.5f, 0));
        for (int index = 0; index < kBoxCount; ++index) {
            talPhys::Collider* box = sim->CreateBox(orv::Vector3(1, 1, 1), orv::Vector3());
            sim->CreateBody(&box, 1, GridPosition(index, layers), 1.0f, orv::Vector3(), orv::Vector3());
        }
        state.ResumeTiming();
        for (int step = 0; step < kStepsPerEpisode; ++step) sim->Step(kStep);
        benchmark::DoNotOptimize(sim->bodies.front()->transform);
        state.PauseTiming();
        resting = 0;
        for (const talPhys::Body* body : sim->bodies) resting += IsOnFloor(body->GetPosition().y) ? 1 : 0;
        sim.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStepsPerEpisode,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["onFloor"] = resting;  // boxes above the floor at the end of an episode
}

// Bullet's usual discrete world: dynamic AABB-tree broad phase, sequential impulse solver.
struct BulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(kFloorHalf, 0.5f, kFloorHalf)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BulletWorld(int layers) {
        world.setGravity(btVector3(0, -10, 0));
        Add(floorShape, btVector3(0, -0.5f, 0), 0.0f);
        for (int index = 0; index < kBoxCount; ++index) {
            const orv::Vector3 p = GridPosition(index, layers);
            Add(boxShape, btVector3(p.x, p.y, p.z), 1.0f);
        }
    }
    ~BulletWorld() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
    void Add(btBoxShape& shape, const btVector3& position, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape.calculateLocalInertia(mass, inertia);
        btTransform start;
        start.setIdentity();
        start.setOrigin(position);
        motions.push_back(std::make_unique<btDefaultMotionState>(start));
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), &shape, inertia)));
        world.addRigidBody(bodies.back().get());
    }
};

void BulletFallingBoxes(benchmark::State& state) {
    const int layers = static_cast<int>(state.range(0));
    int resting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bullet = std::make_unique<BulletWorld>(layers);
        state.ResumeTiming();
        for (int step = 0; step < kStepsPerEpisode; ++step) bullet->world.stepSimulation(kStep, 0);
        benchmark::DoNotOptimize(bullet->bodies.back()->getWorldTransform());
        state.PauseTiming();
        resting = 0;
        for (size_t i = 1; i < bullet->bodies.size(); ++i)
            resting += IsOnFloor(bullet->bodies[i]->getWorldTransform().getOrigin().y()) ? 1 : 0;
        bullet.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStepsPerEpisode,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["onFloor"] = resting;  // boxes above the floor at the end of an episode
}

}  // namespace

BENCHMARK(TalPhysFallingBoxes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BulletFallingBoxes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
