// Many copies of one mesh: 10,000 cubes through one instance renderer, and through one batch
// renderer, against the same 10,000 cubes as one orv::Renderer3D each (the peer), in one run
// of the engine. Per frame it times the CPU work of preparation (the post-frame uploads and
// VkRender::PrepareFrame) and of recording (VkRender::RenderFrame: record and submit) on the
// main thread's CPU clock, and the whole frame (to the end of the GPU's work) on the wall clock.
// Needs a display (bench.sh runs it under Xvfb when there is none).
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "core/EngineState.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/VulkanDevice.h"
#include "render/BatchRenderer.h"
#include "render/InstanceRenderer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "scene/Camera.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"

namespace {

constexpr int kCubes = 10000;
constexpr int kSide = 100;  // a 100 x 100 wall
constexpr int kWarmupFrames = 20;
constexpr int kMeasuredFrames = 200;

using bench::ThreadSeconds;
using bench::WallSeconds;

orv::Vector3 CubePosition(int i) { return {float(i % kSide) * 2.0f - kSide, float(i / kSide) * 2.0f - kSide, -150.0f}; }

// Mean seconds per frame of one way of drawing the cubes.
struct Timing {
    double prepare = 0, record = 0, frame = 0;
};

// Frames drawn by hand, as the main loop's steps do, each part timed.
Timing MeasureFrames() {
    Timing sum;
    for (int frame = 0; frame < kWarmupFrames + kMeasuredFrames; ++frame) {
        const bool measured = frame >= kWarmupFrames;
        const double wallStart = WallSeconds();
        const double t0 = ThreadSeconds();
        for (orv::Scene* scene : Orv::scenes) scene->Update();
        for (orv::Scene* scene : Orv::scenes) scene->PostFrameUpload();
        VkRender::PrepareFrame(Orv::cameras, 0.0f);
        const double t1 = ThreadSeconds();
        VkRender::RenderFrame();
        const double t2 = ThreadSeconds();
        VkRender::Present();
        vkDeviceWaitIdle(vk::device);
        if (!measured) continue;
        sum.prepare += t1 - t0;
        sum.record += t2 - t1;
        sum.frame += WallSeconds() - wallStart;
    }
    return {sum.prepare / kMeasuredFrames, sum.record / kMeasuredFrames, sum.frame / kMeasuredFrames};
}

orv::sptr<orv::Material*> UnlitMaterial() {
    orv::sptr<orv::Material*> material(new orv::Material("cubes", Graphics::GetPipeline("unlit color")));
    material->SetPushConstantColor("color", orv::Color(0.2f, 0.8f, 0.3f, 1.0f));
    return material;
}

struct Results {
    Timing renderers, instanced, batched;
    bool done = false;
} results;

// Each way of drawing in a scene of its own, measured, then deleted.
Timing InScene(const std::function<void()>& build) {
    orv::Scene* previous = Orv::GetActiveScene();
    auto* scene = new orv::Scene("cubes");
    Orv::SetActiveScene(scene);
    orv::sptr<orv::Camera*> camera = orv::Camera::Create(640, 360, 0);
    camera->SetRenderTargetWindow(0);
    camera->SetFarPlane(1000.0f);
    build();
    const Timing timing = MeasureFrames();
    camera = nullptr;
    delete scene;
    Orv::SetActiveScene(previous);
    return timing;
}

void RunAll() {
    results.renderers = InScene([] {
        orv::sptr<orv::Mesh*> cube = orv::Mesh::GetCube();
        orv::sptr<orv::Material*> material = UnlitMaterial();
        for (int i = 0; i < kCubes; ++i) {
            auto object = orv::Object3D::Create(CubePosition(i), "cube");
            auto renderer = object->AddComponent<orv::Renderer3D>();
            renderer->SetMesh(cube);
            renderer->SetMaterial(material);
        }
    });
    results.instanced = InScene([] {
        orv::sptr<orv::Material*> material(
            new orv::Material("cubes", Graphics::GetPipeline(".engine/debugLine_instanced")));
        auto cubes = orv::InstanceRenderer::Create(orv::Mesh::CreateWireCube(), material, true);
        cubes->AddInstancedArrayBuffer("instance_colors");
        std::vector<orv::InstanceRenderer::Instance> list;
        for (int i = 0; i < kCubes; ++i) list.emplace_back(CubePosition(i));
        cubes->AddInstances(std::move(list));
        auto colors = cubes->GetInstancedArrayBuffer("instance_colors");
        for (uint32_t i = 0; i < uint32_t(kCubes); ++i) colors.Set(i, orv::Color(0.2f, 0.8f, 0.3f, 1.0f));
    });
    results.batched = InScene([] {
        auto batch = orv::BatchRenderer::Create(0, 0, UnlitMaterial());
        orv::sptr<orv::Mesh*> cube = orv::Mesh::GetCube();
        for (int i = 0; i < kCubes; ++i) batch->AddMesh(cube, CubePosition(i), {1, 1, 1}, orv::Quaternion());
        batch->Apply();
    });
    results.done = true;
    Orv::Quit();
}

void BM_InstancesAndBatchVsRenderer3D(benchmark::State& state) {
    for (auto _ : state) {
        char folder[] = "/tmp/orv-bench-instances-XXXXXX";
        if (!mkdtemp(folder)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        std::ofstream(std::string(folder) + "/config.ini") << "windowRes_X = 640\nwindowRes_Y = 360\n";
        Orv::dataFolder = std::string(folder) + "/";
        Orv::SetCallback_FrameUpdate([] {});
        Orv::SetCallback_BeforeFirstFrame(RunAll);
        OrvEngineStartInfo info;
        info.appName = "bench instances";
        info.splashStyle = 0;  // no splash: the run starts with the application
        EngineMain::GuardedStart(info);
        std::filesystem::remove_all(folder);
        if (!results.done) {
            state.SkipWithError("the engine did not run the measurement");
            return;
        }
        state.SetIterationTime(results.instanced.prepare + results.instanced.record);
    }
    const auto us = [](double seconds) { return seconds * 1e6; };
    const Timing& peer = results.renderers;
    for (const auto& [name, ours] : {std::pair{"instanced", results.instanced}, {"batched", results.batched}}) {
        const std::string n = name;
        state.counters[n + "_cpu_us"] = us(ours.prepare + ours.record);
        state.counters[n + "_cpu_ratio"] = (ours.prepare + ours.record) / (peer.prepare + peer.record);
        state.counters[n + "_frame_ratio"] = ours.frame / peer.frame;
    }
    state.counters["renderer3d_prepare_us"] = us(peer.prepare);
    state.counters["renderer3d_record_us"] = us(peer.record);
    state.counters["renderer3d_cpu_us"] = us(peer.prepare + peer.record);
    state.counters["instanced_prepare_us"] = us(results.instanced.prepare);
    state.counters["instanced_record_us"] = us(results.instanced.record);
    state.counters["batched_prepare_us"] = us(results.batched.prepare);
    state.counters["batched_record_us"] = us(results.batched.record);
}

}  // namespace

// Manual time: the instance renderer's CPU time per frame. The counters hold every part, the
// peer's, and the ratios (goal: CPU ratio at most 0.25 for both).
BENCHMARK(BM_InstancesAndBatchVsRenderer3D)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
