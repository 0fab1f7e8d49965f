// Frame times of the voxel game while its world meshes, in one run of the game as bin/voxelgame
// starts it (640 x 360 window, lavapipe, no frame-rate cap):
//   meshing     frames from the first until every generation is collected and the queue is
//               empty: generation and the budget's meshes on the workers (the game's way)
//   meshed      60 frames of the meshed world: the drawing alone
//   mainthread  the peer: the 2023 generated chunks queued again and meshed at the same budget
//               per frame, nearest first, on the main thread
// Each reports p50, p99 and max frame time in ms; also the frames the grid needed and the
// process's resident memory once meshed. Needs a display (bench.sh runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/ResidentMemory.h"
#include "apps/voxelgame/ChunkSlot.h"
#include "apps/voxelgame/Game.h"
#include "apps/voxelgame/Program.h"
#include "apps/voxelgame/WorldGen.h"
#include "core/EngineState.h"
#include "gpu/Swapchain.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/FramePacing.h"

namespace {

using Clock = std::chrono::steady_clock;
using dravmoor::Chunk;

constexpr int kMeshedFrames = 60;
constexpr int kFrameLimit = 5000;  // a run that never finishes meshing ends here

enum Phase { kMeshing, kMeshed, kMainThread, kPhaseCount };

struct Measure {
    bool ran = false;
    bool finished = false;
    int phase = kMeshing;
    int frames = 0;
    int framesToMesh = 0;
    double residentMeshed = 0;
    std::vector<double> ms[kPhaseCount];
    std::vector<Chunk*> peerQueue;
    Clock::time_point last;
} measure;

// The peer's frame work: the nearest `budget` queued chunks meshed and uploaded on this thread
// (the priorities are the ones the game's scheduling gave them).
void MeshBudgetOnMainThread() {
    auto& queue = measure.peerQueue;
    std::stable_sort(queue.begin(), queue.end(), dravmoor::CompareChunkPriority);
    const size_t count = std::min(queue.size(), size_t(std::max(dravmoor::meshTaskBudget, 1)));
    for (size_t i = 0; i < count; ++i) {
        Chunk::TaskContainer_GenerateChunkMesh record{queue[i]};
        dravmoor::RunTask(record);
        dravmoor::uploadChunkMesh(*queue[i]);
    }
    queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(count));
}

void QueueGridAgain() {
    for (dravmoor::ChunkSlot* slot : dravmoor::slotList)
        if (!slot->IsBorder()) measure.peerQueue.push_back(slot->chunk);
}

void Frame() {
    const Clock::time_point now = Clock::now();
    Measure& m = measure;
    if (m.frames > 0) m.ms[m.phase].push_back(std::chrono::duration<double, std::milli>(now - m.last).count());
    m.last = now;
    ++m.frames;
    if (m.phase == kMainThread) MeshBudgetOnMainThread();
    dravmoor::FrameUpdate();
    if (m.phase == kMeshing && dravmoor::IsWorldMeshed()) {
        m.phase = kMeshed;
        m.framesToMesh = m.frames;
        m.residentMeshed = ResidentBytes();
    } else if (m.phase == kMeshed && int(m.ms[kMeshed].size()) >= kMeshedFrames) {
        m.phase = kMainThread;
        QueueGridAgain();
    } else if (m.phase == kMainThread && m.peerQueue.empty()) {
        m.finished = true;
        Orv::Quit();
    }
    if (m.frames >= kFrameLimit) Orv::Quit();
}

bool RunGameOnce() {
    if (measure.ran) return measure.finished;
    measure.ran = true;
    char folder[] = "/tmp/orv-bench-voxelframes-XXXXXX";
    if (!mkdtemp(folder)) return false;
    std::ofstream(std::string(folder) + "/config.ini") << "windowRes_X = 640\nwindowRes_Y = 360\n";
    Orv::dataFolder = std::string(folder) + "/";
    Graphics::presentMode = VK_PRESENT_MODE_IMMEDIATE_KHR;
    Orv::frameInterval = 0.0;
    dravmoor::RegisterProgramCallbacks(false);
    Orv::SetCallback_FrameUpdate(Frame);
    OrvEngineStartInfo info = dravmoor::ProgramStartInfo();
    EngineMain::GuardedStart(info);
    std::filesystem::remove_all(folder);
    return measure.finished;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

void BM_VoxelFrames(benchmark::State& state) {
    const auto phase = int(state.range(0));
    for (auto _ : state) {
        if (!RunGameOnce()) {
            state.SkipWithError("the game did not mesh its world");
            return;
        }
        state.SetIterationTime(Percentile(measure.ms[phase], 0.5) / 1000.0);
    }
    const std::vector<double>& ms = measure.ms[phase];
    state.counters["frames"] = double(ms.size());
    state.counters["p50_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    if (phase == kMeshing) {
        state.counters["frames_to_mesh"] = measure.framesToMesh;
        state.counters["rss_meshed_MB"] = measure.residentMeshed / 1e6;
        state.counters["budget"] = dravmoor::meshTaskBudget;
    }
}

}  // namespace

// Manual time: the phase's median frame. Arg 0 meshing on the workers, 1 meshed, 2 the
// main-thread peer.
BENCHMARK(BM_VoxelFrames)->Arg(kMeshing)->Arg(kMeshed)->Arg(kMainThread)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
