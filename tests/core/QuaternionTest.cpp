/*
 * Checks orv::Quaternion against glm as the reference. Each test builds the expected rotation with
 * glm, converts orv values through ToGlm, and compares them component by component within a
 * tolerance. Random inputs come from mt19937 engines with fixed seeds, so every run draws the same
 * angles. The tests pin the Euler composition order, the product order, the matrix layout, the
 * direction vectors, angle wrapping and the text format.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GlmOracle.h"
#include "core/Vector4.h"

namespace orv {
namespace {

using test::ToGlm;
using test::Uniform;

constexpr float kTolerance = 2e-6f;  // quaternion components and unit vectors
constexpr float kDegreeTolerance = 1e-3f;  // Euler angles recovered by atan2/asin in float

// Converts degrees with the same factor the library exposes; glm::angleAxis expects a unit axis,
// and every caller here passes one.
glm::quat AxisRotation(float degrees, glm::vec3 axis) { return glm::angleAxis(degrees * kDegreesToRadians, axis); }

// Compares each component on its own, so q and -q fail even though they are the same rotation;
// callers that can get the other sign flip it first, as the matrix round trip does.
void ExpectNear(const glm::quat& expected, const Quaternion& actual, float tolerance = kTolerance) {
    EXPECT_NEAR(expected.w, actual.w, tolerance);
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectNear(const glm::vec3& expected, const Vector3& actual, float tolerance = kTolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

/// Random Euler angles away from the yaw singularity at +-90 degrees.
Vector3 RandomAngles(std::mt19937& rng) { return {Uniform(rng, -179, 179), Uniform(rng, -80, 80), Uniform(rng, -179, 179)}; }

TEST(Quaternion, StorageAndConstruction) {
    // Four floats with no padding; the check below shows x, y, z, w lie in that order in memory
    // even though the constructor takes w first.
    static_assert(sizeof(Quaternion) == 16);
    const Quaternion q(1, 2, 3, 4);  // (w, x, y, z)
    EXPECT_EQ(q.w, 1);
    EXPECT_EQ(q.x, 2);
    EXPECT_EQ(q.z, 4);
    EXPECT_EQ(&q.x + 3, &q.w);
    EXPECT_EQ(Quaternion(), Quaternion(1, 0, 0, 0));
    EXPECT_EQ(Quaternion::Euler(0, 0, 0), Quaternion());
    // NaN components make equality false, so operator== compares float values rather than bytes.
    EXPECT_FALSE(Quaternion(NAN, 0, 0, 0) == Quaternion(NAN, 0, 0, 0));
}

TEST(Quaternion, DegreeFactors) {
    // Exact equality fixes each factor to a single float value, so any change to how it is
    // computed fails here.
    EXPECT_EQ(kRadiansToDegrees, 57.2957763671875f);
    EXPECT_EQ(kDegreesToRadians, static_cast<float>(M_PI / 180.0));
}

TEST(Quaternion, EulerIsRollAfterYawAfterPitch) {
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        const Vector3 a = RandomAngles(rng);
        // glm applies the right operand first, so this is x, then y, then z; the EulerYXZ case
        // below applies z, then x, then y.
        const glm::quat expected =
            AxisRotation(a.z, {0, 0, 1}) * AxisRotation(a.y, {0, 1, 0}) * AxisRotation(a.x, {1, 0, 0});
        ExpectNear(expected, Quaternion::Euler(a));
        ExpectNear(expected, Quaternion::Euler(a.x, a.y, a.z));
        const glm::quat yxz =
            AxisRotation(a.y, {0, 1, 0}) * AxisRotation(a.x, {1, 0, 0}) * AxisRotation(a.z, {0, 0, 1});
        ExpectNear(yxz, Quaternion::EulerYXZ(a));
    }
}

TEST(Quaternion, EulerRoundTrip) {
    std::mt19937 rng(8);
    for (int i = 0; i < 300; ++i) {
        const Vector3 a = RandomAngles(rng);
        const Vector3 back = Quaternion::Euler(a).ToEuler();
        EXPECT_NEAR(a.x, back.x, kDegreeTolerance);
        EXPECT_NEAR(a.y, back.y, kDegreeTolerance);
        EXPECT_NEAR(a.z, back.z, kDegreeTolerance);
    }
    // A lone rotation about x must read back with the other two angles at zero, not as an
    // equivalent combination.
    const Vector3 thirty = Quaternion::Euler(30, 0, 0).ToEuler();
    EXPECT_NEAR(thirty.x, 30.0f, 1e-4f);
    EXPECT_NEAR(thirty.y, 0.0f, 1e-4f);
    EXPECT_NEAR(thirty.z, 0.0f, 1e-4f);
}

TEST(Quaternion, EulerWrappedStaysInHalfOpenRange) {
    // A half turn about x reads back as 180 or -180 depending on rounding; wrapped it is -180.
    const Vector3 wrapped = Quaternion::Euler(180, 0, 0).ToEulerWrapped();
    // ToEulerWrapped maps into [-180, 180), so exactly 180 is not allowed.
    EXPECT_GE(wrapped.x, -180.0f);
    EXPECT_LT(wrapped.x, 180.0f);
    EXPECT_NEAR(std::fabs(wrapped.x), 180.0f, 1e-3f);
}

TEST(Quaternion, AngleAxisKeepsTheAxisLength) {
    // The axis is not normalised: for angle 1, w is cos(0.5) and the vector part is scaled by the
    // axis length 2, giving y = 2 sin(0.5).
    const Quaternion q = Quaternion::AngleAxis(Vector3(0, 2, 0), 1.0f);
    EXPECT_FLOAT_EQ(q.w, std::cos(0.5f));
    EXPECT_FLOAT_EQ(q.y, 2.0f * std::sin(0.5f));
    EXPECT_EQ(Quaternion::AngleAxis(1.0f, Vector3(0, 2, 0)), q);
}

TEST(Quaternion, MatrixConversionsMatchGlmAndRotateVectors) {
    std::mt19937 rng(9);
    for (int i = 0; i < 200; ++i) {
        const Quaternion q = Quaternion::Euler(RandomAngles(rng));
        const Matrix4x4 m = q.ToMatrix4x4();
        const glm::mat4 expected = glm::mat4_cast(ToGlm(q));
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) ASSERT_EQ(m[c * 4 + r], expected[c][r]) << "column " << c << " row " << r;
        const Vector3 v(Uniform(rng, -5, 5), Uniform(rng, -5, 5), Uniform(rng, -5, 5));
        const glm::vec3 rotated = ToGlm(q) * ToGlm(v);
        // A w of 0 makes this a direction, so only the rotation part of the matrix acts on it.
        ExpectNear(rotated, (m * Vector4(v.x, v.y, v.z, 0.0f)).ToVector3(), 1e-5f);

        // Back from the matrix: the same rotation, up to the sign of the whole quaternion.
        Quaternion back = Quaternion::FromMatrix4x4(m);
        // A negative dot product means back has the opposite sign; negating all four components
        // keeps the same rotation and lets the component-wise comparison apply.
        if (back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z < 0) back = Quaternion(-back.w, -back.x, -back.y, -back.z);
        ExpectNear(ToGlm(q), back, 1e-5f);
    }
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst) {
    std::mt19937 rng(10);
    for (int i = 0; i < 200; ++i) {
        const Quaternion a = Quaternion::Euler(RandomAngles(rng)), b = Quaternion::Euler(RandomAngles(rng));
        const Quaternion ab = a * b;
        // Rotating forward by b and then by a must match the product's own forward vector.
        ExpectNear(ToGlm(a) * (ToGlm(b) * glm::vec3(0, 0, -1)), ab.GetForward());
        const float length = std::sqrt(ab.w * ab.w + ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
        EXPECT_NEAR(length, 1.0f, 1e-6f);
    }
    // Normalisation of a zero product gives the identity rather than NaN.
    EXPECT_EQ(Quaternion(0, 0, 0, 0) * Quaternion(), Quaternion());
}

TEST(Quaternion, DirectionVectors) {
    const Quaternion identity;
    EXPECT_EQ(identity.GetForward(), Vector3(0, 0, -1));
    EXPECT_EQ(identity.GetRight(), Vector3(1, 0, 0));
    EXPECT_EQ(identity.GetUp(), Vector3(0, 1, 0));
    // A quarter yaw to the left turns forward (0, 0, -1) to (-1, 0, 0) in a right-handed y-up world.
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    ExpectNear({-1, 0, 0}, yaw.GetForward());
    ExpectNear({0, 0, -1}, yaw.GetRight());
    ExpectNear({0, 1, 0}, yaw.GetUp());
}

TEST(Quaternion, AddEulerRotationAccumulatesAndWraps) {
    Vector3 angles(10, 170, -170);
    // Angles add per axis and wrap: y becomes 170 + 20 = 190, which wraps to -170, and z becomes
    // -170 - 20 = -190, which wraps to 170.
    angles.AddEulerRotation(Quaternion::Euler(5, 20, -20));
    EXPECT_NEAR(angles.x, 15.0f, kDegreeTolerance);
    EXPECT_NEAR(angles.y, -170.0f, kDegreeTolerance);
    EXPECT_NEAR(angles.z, 170.0f, kDegreeTolerance);
}

TEST(Quaternion, ToStringPutsTheScalarFirst) {
    // w comes first, each value with six decimals, separated by " , " inside parentheses.
    EXPECT_EQ(Quaternion().ToString(), "(1.000000 , 0.000000 , 0.000000 , 0.000000)");
    EXPECT_EQ(Quaternion(0.5f, -1, 2, 0.25f).ToString(), "(0.500000 , -1.000000 , 2.000000 , 0.250000)");
}

}  // namespace
}  // namespace orv
