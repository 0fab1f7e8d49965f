// Welding runs on worker threads (model decoding): four threads weld at once, each its own
// mesh and each the same shared input, and get what one thread alone gets.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "render/Mesh.h"
#include "tests/render/WeldMeshes.h"

namespace {

using orv::Vertex;

// Holds copies of one weld's vertex bytes and indices, so the arrays that CalcIndices hands back
// can be freed at once and whole results compared by value with ==.
struct Result {
    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
};

// Welds without an index array (null pointer, count 0), then copies vertexCount * sizeof(Vertex)
// bytes and indexCount indices into the Result before releasing both outputs with delete[].
Result Weld(const std::vector<Vertex>& input) {
    uint8_t* vertices = nullptr;
    uint32_t* indices = nullptr;
    uint32_t vertexCount = 0, indexCount = 0;
    orv::Mesh::CalcIndices(reinterpret_cast<const uint8_t*>(input.data()), uint32_t(input.size()), nullptr, 0,
                           nullptr, vertices, vertexCount, indices, indexCount);
    Result result{std::vector<uint8_t>(vertices, vertices + size_t(vertexCount) * sizeof(Vertex)),
                  std::vector<uint32_t>(indices, indices + indexCount)};
    delete[] vertices;
    delete[] indices;
    return result;
}

TEST(MeshWeldThreads, FourThreadsWeldAtOnceAndAgreeWithOneThread) {
    const std::vector<std::vector<Vertex>> inputs = {
        orv::test::GridTriangles(60, 60, 5.0f), orv::test::SphereTriangles(40, 40, 1.0f),
        orv::test::RandomDuplicates(12000, 3000, 3), orv::test::GridTriangles(30, 80, 100.0f)};
    // The single-threaded answers are computed before any thread starts, so they cannot be
    // affected by the concurrent runs they check.
    std::vector<Result> expected;
    for (const auto& input : inputs) expected.push_back(Weld(input));

    // Unshared, thread t welds inputs[t]; shared, all four threads read inputs[0] at the same
    // time, which tests that concurrent welds of one input still match.
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one input for all" : "an input each");
        std::vector<Result> results(4);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < 4; ++t)
            threads.emplace_back([&, t] { results[t] = Weld(inputs[shared ? 0 : t]); });
        for (auto& thread : threads) thread.join();
        for (size_t t = 0; t < 4; ++t) {
            EXPECT_EQ(results[t].vertices, expected[shared ? 0 : t].vertices) << t;
            EXPECT_EQ(results[t].indices, expected[shared ? 0 : t].indices) << t;
        }
    }
}

}  // namespace
