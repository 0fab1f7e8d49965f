// Welding against meshoptimizer's vertex remap on generated meshes: the same unique vertices,
// numbered in the same first-seen order, with and without an index array.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cstring>
#include <vector>

#include "render/Mesh.h"
#include "tests/render/WeldMeshes.h"

namespace {

using orv::Vertex;

struct Input {
    const char* label;
    std::vector<Vertex> vertices;
};

std::vector<Input> Inputs() {
    return {{"grid", orv::test::GridTriangles(40, 30, 10.0f)},
            {"far grid", [] {
                 auto grid = orv::test::GridTriangles(20, 20, 0.01f);
                 for (Vertex& v : grid) v.position = v.position + orv::Vector3(1000, -2000, 300);
                 return grid;
             }()},
            {"sphere", orv::test::SphereTriangles(24, 32, 3.0f)},
            {"random duplicates", orv::test::RandomDuplicates(6000, 900, 11)},
            // Nearly as many distinct vertices as lookups: the weld's memo of recent positions
            // keeps evicting, and vertices sharing a position meet in its slots.
            {"random, mostly distinct", orv::test::RandomDuplicates(3000, 2500, 13)}};
}

TEST(MeshWeldOracle, UniqueVerticesAndTheirOrderMatchMeshoptimizersRemap) {
    for (const Input& input : Inputs()) {
        SCOPED_TRACE(input.label);
        const uint32_t n = uint32_t(input.vertices.size());
        // Half of the corners through an index array that walks them backwards.
        std::vector<uint32_t> backwards(n / 2);
        for (uint32_t k = 0; k < n / 2; ++k) backwards[k] = n - 1 - k;
        const std::vector<uint32_t>* forms[] = {nullptr, &backwards};
        for (const std::vector<uint32_t>* indices : forms) {
            const size_t count = indices ? indices->size() : n;
            std::vector<unsigned int> remap(n);
            const size_t unique = meshopt_generateVertexRemap(remap.data(), indices ? indices->data() : nullptr, count,
                                                              input.vertices.data(), n, sizeof(Vertex));
            uint8_t* vertices = nullptr;
            uint32_t* welded = nullptr;
            uint32_t vertexCount = 0, indexCount = 0;
            orv::Mesh::CalcIndices(reinterpret_cast<const uint8_t*>(input.vertices.data()), n,
                                   indices ? indices->data() : nullptr, indices ? uint32_t(indices->size()) : 0,
                                   nullptr, vertices, vertexCount, welded, indexCount);
            ASSERT_EQ(vertexCount, unique);
            ASSERT_EQ(indexCount, count);
            for (size_t k = 0; k < count; ++k) {
                const uint32_t source = indices ? (*indices)[k] : uint32_t(k);
                ASSERT_EQ(welded[k], remap[source]) << k;
                ASSERT_EQ(std::memcmp(vertices + size_t(welded[k]) * sizeof(Vertex), &input.vertices[source],
                                      sizeof(Vertex)),
                          0)
                    << k;
            }
            delete[] vertices;
            delete[] welded;
        }
    }
}

}  // namespace
