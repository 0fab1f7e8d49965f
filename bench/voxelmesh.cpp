// Chunk meshing against a plain culled mesher (tests/voxelgame/PlainMesher.h: block by block,
// a solidity table by id, six bounds-checked neighbour tests) that gives the same vertices and
// indices. Both include copying the six facing layers of the neighbours; ours also hands the
// arrays to the chunk's orv::Mesh as the game does. One core, 32^3 chunks:
//   StoneGrid  the generator's layer of single stones among generated neighbours
//   Solid      a solid chunk among solid neighbours (no face drawn)
//   HalfFull   a chunk and neighbours with a random half of the blocks stone
#include <benchmark/benchmark.h>

#include <mutex>
#include <random>

#include "apps/voxelgame/BlockRegistry.h"
#include "apps/voxelgame/Chunk.h"
#include "apps/voxelgame/ChunkPool.h"
#include "apps/voxelgame/World.h"
#include "apps/voxelgame/WorldGen.h"
#include "tests/voxelgame/PlainMesher.h"

namespace {

using dravmoor::Chunk;

enum Input { StoneGrid, Solid, HalfFull };

// Builds chunk (0, 0, 0) and its six neighbours for `input`; returns the chunk.
Chunk* MakeWorld(Input input) {
    static bool ready = false;
    if (!ready) {
        dravmoor::BuildBlockTable();
        Chunk::BuildMeshParts(3051);
        ready = true;
    }
    dravmoor::FreeRegions();
    std::mt19937 random(7);
    const int around[7][3] = {{0, 0, 0}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& c : around) {
        Chunk* chunk = dravmoor::GetChunk(c[0], c[1], c[2]);
        if (input == StoneGrid) dravmoor::WorldGen::GenerateChunk({chunk});
        if (input == Solid) chunk->Fill(1);
        if (input == HalfFull)
            for (uint32_t i = 0; i < chunk->blockCount; ++i) {
                const orv::Vector3Int p = chunk->Position(i);
                chunk->SetBlock(p.x, p.y, p.z, uint16_t(random() & 1));
            }
    }
    return dravmoor::GetChunk(0, 0, 0);
}

void Ours(benchmark::State& state) {
    Chunk* chunk = MakeWorld(Input(state.range(0)));
    for (auto _ : state) {
        std::lock_guard<dravmoor::ChunkLock> lock(chunk->dataMutex);
        chunk->GenerateMesh(true);
        benchmark::DoNotOptimize(chunk->GetMesh()->indices.Get());
    }
    state.counters["faces"] = double(chunk->GetMesh()->indexCount / 6);
}

void Plain(benchmark::State& state) {
    Chunk* chunk = MakeWorld(Input(state.range(0)));
    const dravmoor::test::PlainMesher mesher;
    size_t faces = 0;
    for (auto _ : state) {
        const std::vector<uint16_t> border = dravmoor::test::PlainBorderOf(*chunk);
        dravmoor::test::PlainMesh mesh = mesher.Mesh(chunk->blocks, border.data());
        faces = mesh.indices.size() / 6;
        benchmark::DoNotOptimize(mesh.indices.data());
    }
    state.counters["faces"] = double(faces);
}

}  // namespace

BENCHMARK(Ours)->ArgName("input")->DenseRange(StoneGrid, HalfFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(Plain)->ArgName("input")->DenseRange(StoneGrid, HalfFull)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
