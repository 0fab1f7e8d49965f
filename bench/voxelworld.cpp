// Resident memory of the voxel world against what it holds: the 3249 chunks of the slot grid
// (19 x 9 x 19) are made and the 2023 inner ones generated and meshed on the workers, as the
// game does at start. Reported (bytes, growth of VmRSS over a baseline taken before the world
// is made, so the program's own memory is left out):
//   rss_made       after the chunks are made, before generation: the chunk and region records,
//                  which the budgets below leave out (a chunk makes its mesh on first use)
//   rss_generated  after generation        budget_generated  64 KiB per chunk written to (the
//                                                            generator writes stones only)
//   rss_meshed     after meshing           budget_meshed     that plus the meshes' data
// The meshes are applied with buffer calls that do nothing: no device, and a mesh drops its CPU
// copy once applied, as in the game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bench/ResidentMemory.h"
#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/Chunk.h"
#include "apps/voxelgame/ChunkPool.h"
#include "apps/voxelgame/World.h"
#include "apps/voxelgame/WorldGen.h"
#include "core/EngineState.h"
#include "core/System.h"
#include "core/Task.h"

namespace {

using dravmoor::Chunk;

double meshBytes = 0;
void CountAndApply(Chunk& chunk) {
    if (chunk.HasMesh())  // a chunk of air may have no mesh object: nothing to count
        meshBytes += double(chunk.GetMesh()->vertexCount) * Chunk::vertexLayout.Stride() +
                     double(chunk.GetMesh()->indexCount) * sizeof(uint32_t);
    dravmoor::ApplyChunkMesh(chunk);
}

void NoCreate(uint32_t, vk::Buffer*, uint8_t) {}
void NoWrite(vk::Buffer*, uint32_t, uint32_t, const void*) {}
void NoFree(vk::Buffer*) {}

void World(benchmark::State& state) {
    // As in the game: prints on this thread are written at once, not queued with a worker's pause.
    Orv::RegisterMainThread();
    orv::System::Init();
    orv::Task::Init();
    orv::Mesh::bufferCalls = {&NoCreate, &NoWrite, &NoFree};
    dravmoor::uploadChunkMesh = &CountAndApply;
    dravmoor::InitMeshTaskBudget();
    dravmoor::BuildBlockTable();
    Chunk::BuildMeshParts(3051);

    for (auto _ : state) {
        meshBytes = 0;
        const double baseline = ResidentBytes();
        for (int x = -9; x <= 9; ++x)
            for (int y = -4; y <= 4; ++y)
                for (int z = -9; z <= 9; ++z) dravmoor::GetChunk(x, y, z);
        const double made = ResidentBytes() - baseline;
        for (int x = -9; x <= 9; ++x)
            for (int y = -4; y <= 4; ++y)
                for (int z = -9; z <= 9; ++z) {
                    Chunk* chunk = dravmoor::GetChunk(x, y, z);
                    const bool border = x == -9 || x == 9 || y == -4 || y == 4 || z == -9 || z == 9;
                    if (border) continue;
                    chunk->needsGeneration = false;
                    dravmoor::StartWorldGen(chunk);
                }
        while (!dravmoor::worldGenTasks.empty()) {
            dravmoor::CollectWorldGen();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double generated = ResidentBytes() - baseline;

        double holding = 0;
        for (dravmoor::Region* region : dravmoor::regions)
            for (Chunk* chunk : region->chunks)
                if (chunk && !chunk->pristine)  // reading the others would make them resident
                    holding += double(chunk->blockCount) * sizeof(uint16_t);

        while (!dravmoor::meshQueue.empty()) dravmoor::ScheduleMeshing();
        const double meshed = ResidentBytes() - baseline;

        state.counters["rss_made"] = made;
        state.counters["rss_generated"] = generated;
        state.counters["budget_generated"] = holding;
        state.counters["rss_meshed"] = meshed;
        state.counters["budget_meshed"] = holding + meshBytes;
        dravmoor::FreeRegions();
    }
    orv::Task::Shutdown();
}

}  // namespace

BENCHMARK(World)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
