/*
 * Tests barycentric weights and the point-in-triangle check in both their 2D and 3D forms, where
 * the 3D form reads only x and y. Fixed cases use a right triangle. Random cases check two things:
 * the weights rebuild the point as the weighted sum of the vertices, and PointInTriangle agrees
 * with "all three weights are non-negative". Points on vertices and edges count as inside. NaN
 * points and flat triangles contain nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/Triangle.h"

namespace orv {
namespace {

// For this right triangle, B's weight is x/4, C's weight is y/2, and A takes the rest. For (1,
// 0.5) that gives B 0.25, C 0.25 and A 0.5.
const Vector2 kA(0, 0), kB(4, 0), kC(0, 2);

TEST(Triangle, BarycentricWeights) {
    struct Case {
        Vector2 p;
        Vector3 weights;
    };
    // (-4, 0) lies outside along the AB line, so the weights become (2, -1, 0). A weight goes
    // negative but the three still sum to 1.
    const Case cases[] = {
        {kA, {1, 0, 0}}, {kB, {0, 1, 0}}, {kC, {0, 0, 1}}, {{2, 0}, {0.5f, 0.5f, 0}}, {{1, 0.5f}, {0.5f, 0.25f, 0.25f}},
        {{-4, 0}, {2, -1, 0}},
    };
    // Exact equality holds because every expected weight is a sum of powers of two.
    for (const Case& c : cases) {
        EXPECT_EQ(Barycentric(kA, kB, kC, c.p), c.weights) << c.p.ToString();
        // The 3D form reads x and y only.
        EXPECT_EQ(Barycentric(Vector3(kA.x, kA.y, 9), Vector3(kB.x, kB.y, -9), Vector3(kC.x, kC.y, 1),
                              Vector3(c.p.x, c.p.y, 5)),
                  c.weights);
    }
}

TEST(Triangle, WeightsRebuildThePoint) {
    // The fixed seed makes the 200 random triangles and points the same on every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    for (int i = 0; i < 200; ++i) {
        const Vector2 a(coordinate(rng), coordinate(rng)), b(coordinate(rng), coordinate(rng));
        const Vector2 c(coordinate(rng), coordinate(rng)), p(coordinate(rng), coordinate(rng));
        // This is twice the triangle's area, from the cross product of two edges. Triangles below
        // 1 are skipped.
        const float area = std::fabs((b - a).x * (c - a).y - (b - a).y * (c - a).x);
        if (area < 1.0f) continue;  // nearly flat triangles amplify rounding
        const Vector3 w = Barycentric(a, b, c, p);
        const Vector2 rebuilt = a * w.x + b * w.y + c * w.z;
        EXPECT_NEAR(rebuilt.x, p.x, 1e-3f);
        EXPECT_NEAR(rebuilt.y, p.y, 1e-3f);
        // The inside test must agree with the sign of all three weights, including on the random
        // points outside.
        EXPECT_EQ(PointInTriangle(a, b, c, p), w.x >= 0 && w.y >= 0 && w.z >= 0);
    }
}

// Vertices and edge points count as inside. Just left of the edge x = 0, or below y = 0, is
// outside. A NaN coordinate is never inside. The 3D vertices have different z values and still
// give the same answers.
TEST(Triangle, PointInTriangle) {
    struct Case {
        Vector2 p;
        bool inside;
    };
    const Case cases[] = {
        {{1, 0.5f}, true},  {kA, true},          {kB, true},      {kC, true},  {{2, 0}, true},  // vertices, edges
        {{3, 1}, false},    {{-0.01f, 1}, false}, {{1, -1}, false}, {{NAN, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointInTriangle(kA, kB, kC, c.p), c.inside) << c.p.ToString();
        EXPECT_EQ(PointInTriangle(Vector3(0, 0, 1), Vector3(4, 0, 2), Vector3(0, 2, 3), Vector3(c.p.x, c.p.y, 0)), c.inside);
    }
}

// Collinear vertices enclose no area, so no point is inside, not even a vertex or a point on the
// segment.
TEST(Triangle, DegenerateTrianglesContainNothing) {
    const Vector2 a(0, 0), b(1, 1), c(2, 2);
    for (const Vector2& p : {a, b, Vector2(1.5f, 1.5f), Vector2(0, 1)}) EXPECT_FALSE(PointInTriangle(a, b, c, p));
    EXPECT_FALSE(PointInTriangle(a, a, a, a));
}

}  // namespace
}  // namespace orv
