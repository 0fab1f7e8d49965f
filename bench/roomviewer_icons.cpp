// The room viewer's icons on the demo generator's large room ds_big (300 x 100 tiles, dense in
// every tile kind and in shortcuts), in one run of the engine:
//  - frame time with every icon shown (tile icons on, shortcut network off, so the end markers
//    show too), the viewer's own update included, against the same number of quads drawn by
//    one orv::InstanceRenderer in a scene of its own (the peer); goal: ratio at most 1.5;
//  - the time of BuildIcons on that room (sprites, materials, nodes and links).
// Per frame it times the CPU work (update, post-frame uploads, PrepareFrame, RenderFrame) on the
// main thread's CPU clock, and the whole frame to the end of the GPU's work on the wall clock.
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

#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "bench/BenchClock.h"
#include "core/EngineState.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/VulkanDevice.h"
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
#include "tools/demogame/DemoGame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmupFrames = 20;
constexpr int kMeasuredFrames = 200;
constexpr int kBuilds = 3;

using bench::ThreadSeconds;
using bench::WallSeconds;

// Mean seconds per frame.
struct Timing {
    double cpu = 0, frame = 0;
};

// Frames drawn by hand as the main loop's steps do, `update` first in each.
Timing MeasureFrames(const std::function<void()>& update) {
    Timing sum;
    for (int frame = 0; frame < kWarmupFrames + kMeasuredFrames; ++frame) {
        const bool measured = frame >= kWarmupFrames;
        const double wallStart = WallSeconds();
        const double t0 = ThreadSeconds();
        update();
        for (orv::Scene* scene : Orv::scenes) scene->Update();
        for (orv::Scene* scene : Orv::scenes) scene->PostFrameUpload();
        VkRender::PrepareFrame(Orv::cameras, 0.0f);
        VkRender::RenderFrame();
        const double t1 = ThreadSeconds();
        VkRender::Present();
        vkDeviceWaitIdle(vk::device);
        if (!measured) continue;
        sum.cpu += t1 - t0;
        sum.frame += WallSeconds() - wallStart;
    }
    return {sum.cpu / kMeasuredFrames, sum.frame / kMeasuredFrames};
}

struct Results {
    Timing viewer, viewerWithoutIcons, instanced;
    double buildIcons = 0;  // seconds, mean
    size_t shownIcons = 0;
    bool done = false;
} results;

// The sprites F2 on and F1 off leave enabled: all but the pulsing network markers.
size_t ShownIcons(const rain::Rain& viewer) {
    size_t shown = 0;
    for (const orv::sptr<rain::Sprite*>& sprite : viewer.iconSprites) shown += sprite->pulses ? 0 : 1;
    return shown;
}

void ClearIcons(rain::Rain& viewer) {
    viewer.iconSprites.clear();
    viewer.shortcutEntrances.clear();
    viewer.shortcutNodes.clear();
    viewer.nodeTree.Clear();
}

// The same number of quads through one instance renderer, in a scene of its own with a camera
// that sees them all; the viewer's cameras are switched off meanwhile.
Timing MeasureInstancedQuads(size_t count) {
    std::vector<orv::Camera*> viewerCameras = Orv::cameras;
    for (orv::Camera* camera : viewerCameras) camera->SetEnabled(false);
    orv::Scene* previous = Orv::GetActiveScene();
    auto* scene = new orv::Scene("quads");
    Orv::SetActiveScene(scene);
    Timing timing;
    {
        orv::sptr<orv::Camera*> camera = orv::Camera::Create(1366, 768, 0);
        camera->SetRenderTargetWindow(0);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(300.0f, 100.0f, 1000.0f);
        camera->SetPosition(orv::Vector3(150.0f, -50.0f, 10.0f));
        orv::sptr<orv::Material*> material(
            new orv::Material("quads", Graphics::GetPipeline(".engine/debugLine_instanced")));
        auto quads = orv::InstanceRenderer::Create(orv::Mesh::CreateQuad(true), material, true);
        quads->AddInstancedArrayBuffer("instance_colors");
        std::vector<orv::InstanceRenderer::Instance> list;
        for (size_t i = 0; i < count; ++i) list.emplace_back(orv::Vector3(float(i % 300), -float(i / 300 % 100), 1.0f));
        quads->AddInstances(std::move(list));
        auto colors = quads->GetInstancedArrayBuffer("instance_colors");
        for (uint32_t i = 0; i < uint32_t(count); ++i) colors.Set(i, orv::Color(0.2f, 0.8f, 0.2f, 1.0f));
        timing = MeasureFrames([] {});
    }
    delete scene;
    Orv::SetActiveScene(previous);
    for (orv::Camera* camera : viewerCameras) camera->SetEnabled(true);
    return timing;
}

void RunAll() {
    rain::BeforeFirstFrame();
    rain::Rain& viewer = *rain::app;
    if (!viewer.room || viewer.room->name != "ds_big") {
        Orv::Quit();
        return;
    }
    double build = 0;
    for (int i = 0; i < kBuilds; ++i) {
        ClearIcons(viewer);
        const double t0 = WallSeconds();
        viewer.BuildIcons();
        build += WallSeconds() - t0;
    }
    results.buildIcons = build / kBuilds;
    viewer.showTileIcons = true;
    viewer.showShortcutNetwork = false;
    viewer.RefreshIconVisibility();
    results.shownIcons = ShownIcons(viewer);
    results.viewer = MeasureFrames([] { rain::app->Update(); });
    // Where the time goes: the same viewer frame with the icons switched off.
    viewer.showTileIcons = false;
    viewer.showShortcutNetwork = true;
    viewer.RefreshIconVisibility();
    for (const orv::sptr<rain::Sprite*>& sprite : viewer.iconSprites)
        if (!sprite->pulses && !sprite->isPath && !sprite->isTileIcon)  // passages behind the room
            if (auto renderer = sprite->object->GetComponent<orv::Renderer3D>()) renderer->SetEnabled(false);
    for (const orv::sptr<rain::Sprite*>& sprite : viewer.iconSprites)
        if (sprite->pulses)
            if (auto renderer = sprite->object->GetComponent<orv::Renderer3D>()) renderer->SetEnabled(false);
    results.viewerWithoutIcons = MeasureFrames([] { rain::app->Update(); });
    results.instanced = MeasureInstancedQuads(results.shownIcons);
    results.done = true;
    Orv::Quit();
}

void BM_IconsFrameVsInstancedQuads(benchmark::State& state) {
    for (auto _ : state) {
        char folder[] = "/tmp/orv-bench-icons-XXXXXX";
        if (!mkdtemp(folder)) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const fs::path root = folder, demoFolder = root / "demo-game";
        if (!demo::WriteDemoGame(demoFolder) || !demo::WriteLargeRoom(demoFolder)) {
            state.SkipWithError("the demo folder could not be written");
            return;
        }
        std::ofstream(root / "config.ini") << "windowRes_X = 1366\nwindowRes_Y = 768\n";
        Orv::dataFolder = root.string() + "/";
        static std::vector<std::string> arguments;
        static std::vector<char*> argv;
        arguments = {"roomviewer", (demoFolder / "RainWorld_Data/StreamingAssets/world/ds-rooms/ds_big_1.png").string(),
                     "-rwpath=" + demoFolder.string() + "/"};
        argv.clear();
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        Orv::argc = int(arguments.size());
        Orv::argv = argv.data();
        Orv::SetCallback_BeforeFirstFrame(RunAll);
        Orv::SetCallback_FrameUpdate([] {});
        Orv::SetCallback_Exit(rain::OnExit);
        OrvEngineStartInfo info;
        info.appName = rain::windowTitle;
        info.splashStyle = 0;
        info.physics = false;
        EngineMain::GuardedStart(info);
        fs::remove_all(root);
        if (!results.done) {
            state.SkipWithError("the engine did not run the measurement");
            return;
        }
        state.SetIterationTime(results.viewer.frame);
    }
    const auto us = [](double seconds) { return seconds * 1e6; };
    state.counters["icons_shown"] = double(results.shownIcons);
    state.counters["viewer_frame_us"] = us(results.viewer.frame);
    state.counters["viewer_cpu_us"] = us(results.viewer.cpu);
    state.counters["instanced_frame_us"] = us(results.instanced.frame);
    state.counters["instanced_cpu_us"] = us(results.instanced.cpu);
    state.counters["frame_ratio"] = results.viewer.frame / results.instanced.frame;
    state.counters["cpu_ratio"] = results.viewer.cpu / results.instanced.cpu;
    state.counters["build_icons_ms"] = results.buildIcons * 1e3;
    // The icons' own share of the viewer's frame against the peer drawing as many quads.
    state.counters["no_icons_frame_us"] = us(results.viewerWithoutIcons.frame);
    state.counters["no_icons_cpu_us"] = us(results.viewerWithoutIcons.cpu);
    state.counters["icons_frame_ratio"] =
        (results.viewer.frame - results.viewerWithoutIcons.frame) / results.instanced.frame;
    state.counters["icons_cpu_ratio"] = (results.viewer.cpu - results.viewerWithoutIcons.cpu) / results.instanced.cpu;
}

}  // namespace

// Manual time: the viewer's whole frame with every icon shown. The counters hold the peer's
// frame, both ratios (goal: frame ratio at most 1.5) and the time of BuildIcons.
BENCHMARK(BM_IconsFrameVsInstancedQuads)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
