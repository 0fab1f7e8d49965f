// Radius queries and moves in the point octree, against nanoflann's k-d tree and a brute-force
// scan over the same points in one run. Compare OctreeRadius with NanoflannRadius and
// BruteForceRadius at the same point count.
#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <random>
#include <vector>

#include "core/EngineState.h"
#include "scene/Octree.h"

namespace {

using orv::Vector3;

struct Cloud {
    std::vector<Vector3> pts;
    size_t kdtree_get_point_count() const { return pts.size(); }
    float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? pts[i].x : dim == 1 ? pts[i].y : pts[i].z; }
    template <class BBOX>
    bool kdtree_get_bbox(BBOX&) const { return false; }
};

using KdTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3>;

// Scene-like density: points spread over a 500-unit cube, queries of radius 10 (a light's reach).
Cloud MakeCloud(size_t n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> uni(-250.0f, 250.0f);
    Cloud cloud;
    cloud.pts.reserve(n);
    for (size_t i = 0; i < n; ++i) cloud.pts.emplace_back(uni(rng), uni(rng), uni(rng));
    return cloud;
}

std::vector<Vector3> MakeQueries() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> uni(-250.0f, 250.0f);
    std::vector<Vector3> q;
    for (int i = 0; i < 256; ++i) q.emplace_back(uni(rng), uni(rng), uni(rng));
    return q;
}

constexpr float kRadius = 10.0f;

void OctreeRadius(benchmark::State& state) {
    Orv::RegisterMainThread();
    const Cloud cloud = MakeCloud(static_cast<size_t>(state.range(0)));
    orv::octree<int, 8> tree(Vector3(-250, -250, -250), Vector3(250, 250, 250));
    for (size_t i = 0; i < cloud.pts.size(); ++i) tree.Insert(static_cast<int>(i), cloud.pts[i]);
    const auto queries = MakeQueries();
    // The result buffer is reused across queries, as nanoflann's below.
    std::vector<int> matches;
    size_t qi = 0, found = 0;
    for (auto _ : state) {
        tree.FindInRadius(queries[qi++ & 255], kRadius, matches);
        found += matches.size();
    }
    benchmark::DoNotOptimize(found);
}

void NanoflannRadius(benchmark::State& state) {
    const Cloud cloud = MakeCloud(static_cast<size_t>(state.range(0)));
    KdTree index(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    index.buildIndex();
    const auto queries = MakeQueries();
    std::vector<std::pair<uint32_t, float>> matches;
    size_t qi = 0, found = 0;
    nanoflann::SearchParams params;
    params.sorted = false;
    for (auto _ : state) {
        const Vector3& q = queries[qi++ & 255];
        const float c[3] = {q.x, q.y, q.z};
        found += index.radiusSearch(c, kRadius * kRadius, matches, params);
    }
    benchmark::DoNotOptimize(found);
}

void BruteForceRadius(benchmark::State& state) {
    const Cloud cloud = MakeCloud(static_cast<size_t>(state.range(0)));
    const auto queries = MakeQueries();
    size_t qi = 0, found = 0;
    std::vector<int> out;
    for (auto _ : state) {
        const Vector3& c = queries[qi++ & 255];
        out.clear();
        for (size_t i = 0; i < cloud.pts.size(); ++i) {
            const float dx = cloud.pts[i].x - c.x, dy = cloud.pts[i].y - c.y, dz = cloud.pts[i].z - c.z;
            if (dx * dx + dy * dy + dz * dz <= kRadius * kRadius) out.push_back(static_cast<int>(i));
        }
        found += out.size();
    }
    benchmark::DoNotOptimize(found);
}

// Moves: every iteration moves one point by a small step, as scene transforms do each frame.
void OctreeMove(benchmark::State& state) {
    Orv::RegisterMainThread();
    Cloud cloud = MakeCloud(static_cast<size_t>(state.range(0)));
    orv::octree<int, 8> tree(Vector3(-250, -250, -250), Vector3(250, 250, 250));
    for (size_t i = 0; i < cloud.pts.size(); ++i) tree.Insert(static_cast<int>(i), cloud.pts[i]);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> step(-2.0f, 2.0f);
    size_t i = 0;
    for (auto _ : state) {
        Vector3& p = cloud.pts[i];
        const Vector3 to(std::clamp(p.x + step(rng), -250.0f, 250.0f), std::clamp(p.y + step(rng), -250.0f, 250.0f),
                         std::clamp(p.z + step(rng), -250.0f, 250.0f));
        tree.Move(static_cast<int>(i), p, to);
        p = to;
        i = (i + 1) % cloud.pts.size();
    }
}

// nanoflann has no incremental move: the peer for moves is a remove-and-rebuild cost, so only
// the octree's move cost is reported; compare it with the query cost per frame.

BENCHMARK(OctreeRadius)->Arg(10000)->Arg(100000);
BENCHMARK(NanoflannRadius)->Arg(10000)->Arg(100000);
BENCHMARK(BruteForceRadius)->Arg(10000)->Arg(100000);
BENCHMARK(OctreeMove)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
