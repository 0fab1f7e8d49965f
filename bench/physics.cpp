// Rigid-body stepping: 1,000 unit boxes falling in a 10 x 10 x 10 grid onto a 40 x 40 floor,
// stepped at 60 Hz for four seconds (the fall, the impact and the settling stacks), with the
// rigid-body library and with Bullet on the same scene in one run. Compare TalPhysFallingBoxes
// with BulletFallingBoxes: both report the time of one episode; "step" is the time per step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "core/EngineState.h"
#include "physics/Simulation.h"
#include "physics/TalPhysLog.h"

namespace {

constexpr int kGrid = 10;                // boxes per side of the grid: 1,000 in all
constexpr float kSpacing = 2.0f;         // horizontal gap between grid columns (units)
constexpr float kLayerHeight = 1.2f;     // vertical gap between grid layers (units)
constexpr float kStep = 1.0f / 60.0f;    // seconds
constexpr int kStepsPerEpisode = 240;    // four seconds

// Centre of grid box (i, j, k): columns around the origin, the lowest layer 1 unit up.
orv::Vector3 GridPosition(int i, int j, int k) {
    const float offset = (kGrid - 1) * kSpacing * 0.5f;
    return {i * kSpacing - offset, 1.0f + j * kLayerHeight, k * kSpacing - offset};
}

void Quiet(const std::string&) {}

void TalPhysFallingBoxes(benchmark::State& state) {
    Orv::RegisterMainThread();
    talPhys::SetLogCallbacks(&Quiet, &Quiet);
    for (auto _ : state) {
        state.PauseTiming();
        auto sim = std::make_unique<talPhys::Simulation>(2000, 2000, 0, 16);
        sim->CreateBox(orv::Vector3(40, 1, 40), orv::Vector3(0, -0.5f, 0));
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                for (int k = 0; k < kGrid; ++k) {
                    talPhys::Collider* box = sim->CreateBox(orv::Vector3(1, 1, 1), orv::Vector3());
                    sim->CreateBody(&box, 1, GridPosition(i, j, k), 1.0f, orv::Vector3(), orv::Vector3());
                }
        state.ResumeTiming();
        for (int step = 0; step < kStepsPerEpisode; ++step) sim->Step(kStep);
        benchmark::DoNotOptimize(sim->bodies.front()->transform);
        state.PauseTiming();
        sim.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStepsPerEpisode,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Bullet's usual discrete world: dynamic AABB-tree broad phase, sequential impulse solver.
struct BulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    BulletWorld() {
        world.setGravity(btVector3(0, -10, 0));
        Add(floorShape, btVector3(0, -0.5f, 0), 0.0f);
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                for (int k = 0; k < kGrid; ++k) {
                    const orv::Vector3 p = GridPosition(i, j, k);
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
    for (auto _ : state) {
        state.PauseTiming();
        auto bullet = std::make_unique<BulletWorld>();
        state.ResumeTiming();
        for (int step = 0; step < kStepsPerEpisode; ++step) bullet->world.stepSimulation(kStep, 0);
        benchmark::DoNotOptimize(bullet->bodies.back()->getWorldTransform());
        state.PauseTiming();
        bullet.reset();
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStepsPerEpisode,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(TalPhysFallingBoxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BulletFallingBoxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
