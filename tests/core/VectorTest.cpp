/*
 * Checks the byte layout of the vector, colour and plane types, which are copied as they stand
 * into vertex, instance and uniform data. Then checks their arithmetic, conversions between sizes,
 * lengths and normalization, exact float comparison, angle wrapping and text form. Comparisons are
 * exact componentwise ==, so the expected values are chosen to be exact in binary floating point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <type_traits>

#include <glm/vec3.hpp>

#include "core/Color.h"
#include "core/Plane.h"
#include "core/Vector4.h"

namespace orv {
namespace {

TEST(VectorLayout, ComponentsAreContiguous) {
    // Vertex, instance and uniform data are copied from these types as they stand.
    static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16);
    static_assert(sizeof(Vector2Int) == 8 && sizeof(Vector3Int) == 12 && sizeof(Vector3d) == 24);
    static_assert(sizeof(Color) == 16 && sizeof(Plane) == 16);
    static_assert(offsetof(Vector3, z) == 8 && offsetof(Vector4, w) == 12 && offsetof(Color, a) == 12);
    static_assert(std::is_trivially_copyable_v<Vector3> && std::is_trivially_copyable_v<Color>);
    // Position (12 bytes), normal (12 bytes) and uv (8 bytes) pack into 32 bytes with no padding
    // between members.
    struct Vertex {
        Vector3 position, normal;
        Vector2 uv;
    };
    static_assert(sizeof(Vertex) == 32);
}

// The * between two vectors multiplies component by component and is not a dot product: (1*3,
// 2*-4) = (3, -8). Dot gives 3 - 8 = -5.
TEST(Vector2, Arithmetic) {
    const Vector2 a(1, 2), b(3, -4);
    EXPECT_EQ(a + b, Vector2(4, -2));
    EXPECT_EQ(a - b, Vector2(-2, 6));
    EXPECT_EQ(a * b, Vector2(3, -8));
    EXPECT_EQ(a * 2.0f, Vector2(2, 4));
    EXPECT_EQ(b / 2.0f, Vector2(1.5f, -2));
    EXPECT_EQ(a.Dot(b), -5.0f);

    Vector2 v = a;
    v += b;
    EXPECT_EQ(v, Vector2(4, -2));
    v -= a;
    EXPECT_EQ(v, b);
    // Adding a scalar adds it to each component: (3, -4) + 1 = (4, -3).
    v += 1.0f;
    EXPECT_EQ(v, Vector2(4, -3));
    v *= Vector2(0.5f, 2);
    EXPECT_EQ(v, Vector2(2, -6));
    v *= 3.0f;
    v /= 2.0f;
    EXPECT_EQ(v, Vector2(3, -9));
    // Assigning a Vector3 to a Vector2 keeps x and y and drops z.
    v = Vector3(7, 8, 9);
    EXPECT_EQ(v, Vector2(7, 8));
}

// A zero vector normalizes to zero instead of dividing by a zero length.
TEST(Vector2, LengthDistanceAndNormalized) {
    const Vector2 v(3, 4);
    EXPECT_EQ(v.Length(), 5.0);
    EXPECT_EQ(v.Distance({0, 0}), 5.0f);
    EXPECT_EQ(Vector2::Distance({1, 1}, {4, 5}), 5.0f);
    EXPECT_EQ(v.Normalized(), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2().Normalized(), Vector2());
    // Computed in double: no overflow where the squares would exceed the float range.
    EXPECT_EQ(Vector2(std::ldexp(3.0f, 100), std::ldexp(4.0f, 100)).Length(), std::ldexp(5.0, 100));
}

// Equality is plain float == on each component. Values one ulp apart differ, NaN never equals
// itself, and +0 equals -0.
TEST(Vector2, ExactComparison) {
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2));
    EXPECT_TRUE(Vector2(1, 2) != Vector2(1, 2.0000002f));
    EXPECT_TRUE(Vector2(NAN, 0) != Vector2(NAN, 0));
    EXPECT_TRUE(Vector2(0.0f, 0) == Vector2(-0.0f, 0));
}

// Mixing in smaller or larger vectors only affects the shared components. Adding a Vector2 leaves
// z alone, and a Vector4's w is ignored. Cross(a, b) = (2*4 - 3*0.5, 3*-2 - 1*4, 1*0.5 - 2*-2) =
// (6.5, -10, 4.5).
TEST(Vector3, Arithmetic) {
    const Vector3 a(1, 2, 3), b(-2, 0.5f, 4);
    EXPECT_EQ(a + b, Vector3(-1, 2.5f, 7));
    EXPECT_EQ(a - b, Vector3(3, 1.5f, -1));
    EXPECT_EQ(a * b, Vector3(-2, 1, 12));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(a / 2.0f, Vector3(0.5f, 1, 1.5f));
    EXPECT_EQ(-a, Vector3(-1, -2, -3));
    EXPECT_EQ(a + Vector2(1, 1), Vector3(2, 3, 3));
    EXPECT_EQ(a - Vector2(1, 1), Vector3(0, 1, 3));
    EXPECT_EQ(a * Vector2(2, 3), Vector3(2, 6, 3));
    EXPECT_EQ(a + Vector4(1, 1, 1, 100), Vector3(2, 3, 4));
    EXPECT_EQ(a.Dot(b), 11.0f);
    EXPECT_EQ(Vector3::Cross({1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::Cross(a, b), Vector3(6.5f, -10, 4.5f));
    EXPECT_EQ(a.Distance({1, 5, 7}), 5.0f);

    Vector3 v = a;
    v += b;
    v -= b;
    EXPECT_EQ(v, a);
    // Division is component by component: (2, 4, 6) / (1, 2, 4) = (2, 2, 1.5).
    v *= Vector3(2, 2, 2);
    v /= Vector3(1, 2, 4);
    EXPECT_EQ(v, Vector3(2, 2, 1.5f));
    v /= 2.0f;
    EXPECT_EQ(v, Vector3(1, 1, 0.75f));
}

// Assigning a Vector2 sets z to 0. A Vector4 or a Color gives up its fourth component. A glm::vec3
// copies all three.
TEST(Vector3, Conversions) {
    Vector3 v(9, 9, 9);
    v = Vector2(1, 2);
    EXPECT_EQ(v, Vector3(1, 2, 0));
    v = Vector4(3, 4, 5, 6);
    EXPECT_EQ(v, Vector3(3, 4, 5));
    v = Color(0.25f, 0.5f, 0.75f, 0.1f);
    EXPECT_EQ(v, Vector3(0.25f, 0.5f, 0.75f));
    v = glm::vec3(7, 8, 9);
    EXPECT_EQ(v, Vector3(7, 8, 9));
    EXPECT_EQ(Vector4(1, 2, 3, 4).ToVector3(), Vector3(1, 2, 3));
}

TEST(Vector3, ExactComparison) {
    EXPECT_FALSE(Vector3(NAN, 0, 0) == Vector3(NAN, 0, 0));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.0000002f));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, 4));
}

// NaN is not caught. It passes through into every component of the result.
TEST(Vector3, Normalized) {
    EXPECT_EQ(Vector3().Normalized(), Vector3());
    EXPECT_EQ(Vector3(3, 0, 4).Normalized(), Vector3(0.6f, 0, 0.8f));
    const Vector3 n = Vector3(-1, 2, -3).Normalized();
    EXPECT_NEAR(n.Dot(n), 1.0f, 1e-6f);
    EXPECT_TRUE(std::isnan(Vector3(NAN, 1, 1).Normalized().y));
}

// Each component is mapped into [-180, 180): 180 and 540 give -180, 359 gives -1, 720 gives 0. For
// 1e6: 1e6 - 2777*360 = 280, and 280 - 360 = -80.
TEST(Vector3, WrapAngles) {
    struct Case {
        Vector3 in, out;
    };
    const Case cases[] = {
        {{-180, 180, 359}, {-180, -180, -1}},
        {{-540, 540, 720}, {-180, -180, 0}},
        {{190, -190, 370}, {-170, 170, 10}},
        {{0, 179.5f, -179.5f}, {0, 179.5f, -179.5f}},
        {{3600.25f, -3600.25f, 1e6f}, {0.25f, -0.25f, -80}},
    };
    // The copying and in-place forms must give identical results.
    for (const Case& c : cases) {
        EXPECT_EQ(c.in.WrapAngles(), c.out) << c.in.ToString();
        Vector3 inPlace = c.in;
        inPlace.WrapAnglesInPlace();
        EXPECT_EQ(inPlace, c.out);
    }
    // Just below -180 is just below 180, exactly.
    EXPECT_EQ(Vector3(std::nextafter(-180.0f, -200.0f), 0, 0).WrapAngles().x, std::nextafter(180.0f, 0.0f));
    // Infinity has no angle: NaN, and no endless loop of turns.
    EXPECT_TRUE(std::isnan(Vector3(INFINITY, 0, 0).WrapAngles().x));
}

TEST(Vector4, Arithmetic) {
    const Vector4 a(1, 2, 3, 4), b(4, 3, 2, 1);
    EXPECT_EQ(a + b, Vector4(5, 5, 5, 5));
    EXPECT_EQ(a - b, Vector4(-3, -1, 1, 3));
    EXPECT_EQ(a * b, Vector4(4, 6, 6, 4));
    // The length of (1, 1, 1, 1) is sqrt(4) = 2.
    EXPECT_EQ(Vector4(1, 1, 1, 1).Length(), 2.0);
    EXPECT_EQ(Vector4(0, 3, 0, 4).Normalized(), Vector4(0, 0.6f, 0, 0.8f));
    EXPECT_EQ(Vector4().Normalized(), Vector4());
}

TEST(IntegerVectors, ArithmeticAndComparison) {
    EXPECT_EQ(Vector2Int(), Vector2Int(0, 0));
    EXPECT_EQ(Vector2Int(1, -2) + Vector2Int(3, 4), Vector2Int(4, 2));
    EXPECT_TRUE(Vector2Int(1, 2) != Vector2Int(1, 3));
    EXPECT_TRUE(Vector3Int(1, 2, 3) == Vector3Int(1, 2, 3));
    EXPECT_TRUE(Vector3Int(1, 2, 3) != Vector3Int(1, 2, 4));
}

// ToString always writes six decimals, even for the double vector. That is why 1.0000001 prints as
// 1.000000.
TEST(VectorText, SixDecimals) {
    EXPECT_EQ(Vector2(0.1f, -2).ToString(), "(0.100000, -2.000000)");
    EXPECT_EQ(Vector2(1, 2.5f).ToString(), "(1.000000, 2.500000)");
    EXPECT_EQ(Vector3(1, -0.5f, 1e6f).ToString(), "(1.000000, -0.500000, 1000000.000000)");
    EXPECT_EQ(Vector3d(1.0000001, 2, -3).ToString(), "(1.000000, 2.000000, -3.000000)");
}

}  // namespace
}  // namespace orv
