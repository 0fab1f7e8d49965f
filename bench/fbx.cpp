// FBX import, ours against assimp, on the same 100,352-triangle binary FBX 7.5 file (a
// terrain-like grid with per-corner normals and indexed UVs, zlib-compressed arrays, as DCC
// tools write them). Both produce welded triangle meshes: ours with welding on, assimp with
// triangulation and joining identical vertices. Compare the times as a ratio (ours / assimp).
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

#include "resources/fbx/FbxImport.h"
#include "tests/resources/FbxTestWriter.h"

namespace {

constexpr int kCells = 224;  // 224 x 224 cells, two triangles each

const std::string& GridFbx() {
    static const std::string bytes = [] {
        namespace w = orv::test::fbxw;
        const int points = kCells + 1;
        std::vector<double> positions, normals, uvs;
        std::vector<int32_t> polygons, uvIndex;
        auto height = [](int x, int z) { return std::sin(x * 0.2) * std::cos(z * 0.15); };
        for (int z = 0; z < points; ++z)
            for (int x = 0; x < points; ++x) {
                positions.insert(positions.end(), {double(x), height(x, z), double(z)});
                uvs.insert(uvs.end(), {double(x) / kCells, double(z) / kCells});
            }
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const int a = z * points + x, b = a + 1, c = a + points, d = c + 1;
                const int corners[6] = {a, c, b, b, c, d};
                for (int i = 0; i < 6; ++i) {
                    polygons.push_back(i % 3 == 2 ? -corners[i] - 1 : corners[i]);
                    uvIndex.push_back(corners[i]);
                    // Smooth normals from the height field: shared between the corners of a point,
                    // so welding finds them equal.
                    const int px = corners[i] % points, pz = corners[i] / points;
                    const double nx = -(height(px + 1, pz) - height(px - 1, pz)) / 2, nz = -(height(px, pz + 1) - height(px, pz - 1)) / 2;
                    const double length = std::sqrt(nx * nx + 1 + nz * nz);
                    normals.insert(normals.end(), {nx / length, 1 / length, nz / length});
                }
            }
        w::LayerSpec normalLayer{"ByPolygonVertex", "Direct", normals, {}};
        w::LayerSpec uvLayer{"ByPolygonVertex", "IndexToDirect", uvs, uvIndex};
        w::GeometrySpec grid{"Mesh", positions, polygons, &normalLayer, &uvLayer};
        return w::WriteBinary(w::Document({grid}), {7500, true, false});
    }();
    return bytes;
}

void BM_FbxImport_Ours(benchmark::State& state) {
    const std::string& file = GridFbx();
    uint32_t vertices = 0;
    for (auto _ : state) {
        const orv::ModelData model =
            orv::Fbx::Import(reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), true);
        if (model.meshCount != 1 || model.meshes[0].indexCount != kCells * kCells * 6) throw std::runtime_error("import failed");
        vertices = model.meshes[0].vertexCount;
        benchmark::DoNotOptimize(model.meshes[0].vertices.get());
    }
    state.counters["vertices"] = vertices;
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_FbxImport_Ours)->Unit(benchmark::kMillisecond);

void BM_FbxImport_Assimp(benchmark::State& state) {
    const std::string& file = GridFbx();
    uint32_t vertices = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(file.data(), file.size(),
                                                           aiProcess_Triangulate | aiProcess_JoinIdenticalVertices, "fbx");
        if (!scene || scene->mNumMeshes != 1 || scene->mMeshes[0]->mNumFaces != kCells * kCells * 2)
            throw std::runtime_error("assimp import failed");
        vertices = scene->mMeshes[0]->mNumVertices;
        benchmark::DoNotOptimize(scene);
    }
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_FbxImport_Assimp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
