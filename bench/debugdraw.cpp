// One frame of debug lines: 100,000 DrawLine calls, then SubmitDraw (no device: the GPU upload
// is not installed; DebugDrawLinesMeshCopy adds the copies into a line mesh). The peer is
// memcpy of the same 6.4 MB of vertex and index bytes into buffers of their own, the floor any
// accumulate-then-copy scheme pays. Compare DebugDrawLines with MemcpyLineBytes (CPU time: the
// machine is shared).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "devtools/DebugDraw.h"
#include "render/Mesh.h"

namespace {

using orv::Vector3;
namespace Debug = orv::Debug;

constexpr int kLines = 100000;
constexpr size_t kVertexBytes = size_t(kLines) * 2 * sizeof(Debug::LineVertex);
constexpr size_t kIndexBytes = size_t(kLines) * 2 * sizeof(uint32_t);

orv::Mesh* lineMesh = nullptr;

// The line mesh's copies, as the GPU upload makes them before writing the buffers.
void CopyIntoLineMesh(Debug::Drawing& d) {
    lineMesh->CopyCustomVertices(reinterpret_cast<const uint8_t*>(d.lineVertices.data()),
                                 static_cast<uint32_t>(d.lineVertices.size()), &d.lineStructure);
    lineMesh->CopyIndices(d.lineIndices.data(), static_cast<uint32_t>(d.lineIndices.size()));
}

// 100,000 lines and SubmitDraw; with `upload`, SubmitDraw also copies them into a line mesh.
void DrawFrames(benchmark::State& state, void (*upload)(Debug::Drawing&)) {
    orv::Mesh mesh;
    lineMesh = &mesh;
    Debug::uploadDrawing = upload;
    for (auto _ : state) {
        Debug::ClearDraw();
        for (int i = 0; i < kLines; ++i) {
            const float f = static_cast<float>(i);
            Debug::DrawLine(Vector3(f, 0.0f, 0.0f), Vector3(f, 1.0f, 0.0f));
        }
        Debug::SubmitDraw();
        benchmark::DoNotOptimize(Debug::GetDrawing().lineVertices.data());
        benchmark::DoNotOptimize(mesh.vertexCount);
    }
    Debug::uploadDrawing = nullptr;
    Debug::DestroyDrawing();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertexBytes + kIndexBytes));
}

// The accumulation and SubmitDraw as they stand, without a GPU upload installed.
void DebugDrawLines(benchmark::State& state) { DrawFrames(state, nullptr); }

// The same with the mesh copies of an upload through Mesh::CopyCustomVertices / CopyIndices,
// which allocate fresh arrays every frame.
void DebugDrawLinesMeshCopy(benchmark::State& state) { DrawFrames(state, &CopyIntoLineMesh); }

void MemcpyLineBytes(benchmark::State& state) {
    std::vector<uint8_t> vertices(kVertexBytes, 1), indices(kIndexBytes, 2);
    std::vector<uint8_t> vertexCopy(kVertexBytes), indexCopy(kIndexBytes);
    for (auto _ : state) {
        std::memcpy(vertexCopy.data(), vertices.data(), kVertexBytes);
        std::memcpy(indexCopy.data(), indices.data(), kIndexBytes);
        benchmark::DoNotOptimize(vertexCopy.data());
        benchmark::DoNotOptimize(indexCopy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertexBytes + kIndexBytes));
}

}  // namespace

BENCHMARK(DebugDrawLines)->Unit(benchmark::kMillisecond);
BENCHMARK(DebugDrawLinesMeshCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyLineBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
