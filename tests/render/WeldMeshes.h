#pragma once
// Generated vertex arrays for welding: unindexed triangle lists of default-layout vertices, as
// a model importer hands them over (one vertex per triangle corner).
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/Vertex.h"

namespace orv::test {

/// Two triangles per cell of a `columns` × `rows` grid of corners `at(x, y)`, x in
/// 0..columns, y in 0..rows: every inner corner appears six times.
template <class Corner>
std::vector<Vertex> CellTriangles(uint32_t columns, uint32_t rows, Corner&& at) {
    std::vector<Vertex> out;
    out.reserve(size_t(columns) * rows * 6);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < columns; ++x)
            for (auto [dx, dy] : {std::pair{0u, 0u}, {1u, 0u}, {1u, 1u}, {0u, 0u}, {1u, 1u}, {0u, 1u}})
                out.push_back(at(x + dx, y + dy));
    return out;
}

/// A flat grid over `size` units (z = 0): equal corners are equal in every byte.
inline std::vector<Vertex> GridTriangles(uint32_t columns, uint32_t rows, float size) {
    return CellTriangles(columns, rows, [&](uint32_t x, uint32_t y) {
        const float u = float(x) / float(columns), v = float(y) / float(rows);
        return Vertex({u * size, v * size, 0}, {u, v}, {0, 0, 1});
    });
}

/// A UV sphere of `rings` × `segments` cells: the seam repeats positions with another u, and
/// the poles repeat one position with many u, so equal positions are not always one vertex.
inline std::vector<Vertex> SphereTriangles(uint32_t rings, uint32_t segments, float radius) {
    return CellTriangles(segments, rings, [&](uint32_t segment, uint32_t ring) {
        const float theta = float(M_PI) * float(ring) / float(rings);
        const float phi = 2.0f * float(M_PI) * float(segment) / float(segments);
        const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        return Vertex(n * radius, {float(segment) / float(segments), float(ring) / float(rings)}, n);
    });
}

/// `count` picks from a pool of `distinct` random vertices; a third of the pool shares its
/// position with another pool vertex but differs in normal or uv.
inline std::vector<Vertex> RandomDuplicates(uint32_t count, uint32_t distinct, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    std::vector<Vertex> pool;
    for (uint32_t i = 0; i < distinct; ++i) {
        Vertex v({coordinate(rng), coordinate(rng), coordinate(rng)}, {coordinate(rng), coordinate(rng)},
                 {coordinate(rng), coordinate(rng), coordinate(rng)});
        if (i % 3 == 2) {
            v.position = pool[i - 1].position;
            if (i % 2) v.uv.x += 1.0f; else v.normal.y += 1.0f;
        }
        pool.push_back(v);
    }
    std::uniform_int_distribution<uint32_t> pick(0, distinct - 1);
    std::vector<Vertex> out(count);
    for (Vertex& v : out) v = pool[pick(rng)];
    return out;
}

}  // namespace orv::test
