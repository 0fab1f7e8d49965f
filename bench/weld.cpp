// Welding a 100,000-vertex triangle list (default layout, 32 bytes) into unique vertices and
// indices: Mesh::CalcIndices against meshoptimizer's remap (generate the remap table, then
// remap the vertices and the indices), on the same data in one run. Compare CalcIndices/<mesh>
// with Meshopt/<mesh>.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <vector>

#include "core/EngineState.h"
#include "render/Mesh.h"
#include "tests/render/WeldMeshes.h"

namespace {

using orv::Vertex;

// About 100,000 vertices each: a grid (six corners per inner point), a sphere (seams and
// poles keep equal positions apart) and random picks from 20,000 distinct vertices.
const std::vector<Vertex>& Input(int which) {
    static const std::vector<Vertex> meshes[] = {
        orv::test::GridTriangles(129, 129, 10.0f),
        orv::test::SphereTriangles(129, 129, 2.0f),
        orv::test::RandomDuplicates(100002, 20000, 5),
    };
    return meshes[which];
}

const char* kNames[] = {"grid", "sphere", "random"};

void CalcIndices(benchmark::State& state) {
    Orv::RegisterMainThread();
    const std::vector<Vertex>& input = Input(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    for (auto _ : state) {
        uint8_t* vertices = nullptr;
        uint32_t* indices = nullptr;
        uint32_t vertexCount = 0, indexCount = 0;
        orv::Mesh::CalcIndices(bytes, uint32_t(input.size()), nullptr, 0, nullptr, vertices, vertexCount, indices,
                               indexCount);
        benchmark::DoNotOptimize(vertices);
        delete[] vertices;
        delete[] indices;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(input.size()));
}

void Meshopt(benchmark::State& state) {
    const std::vector<Vertex>& input = Input(int(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    const size_t n = input.size();
    for (auto _ : state) {
        std::vector<unsigned int> remap(n);
        const size_t unique = meshopt_generateVertexRemap(remap.data(), nullptr, n, input.data(), n, sizeof(Vertex));
        std::vector<Vertex> vertices(unique);
        meshopt_remapVertexBuffer(vertices.data(), input.data(), n, sizeof(Vertex), remap.data());
        std::vector<unsigned int> indices(n);
        meshopt_remapIndexBuffer(indices.data(), nullptr, n, remap.data());
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}

}  // namespace

BENCHMARK(CalcIndices)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Meshopt)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
