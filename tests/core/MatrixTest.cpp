/*
 * Checks the engine's 4x4 and 3x4 matrices against GLM: products, inverses, vector transforms and
 * translation-rotation-scale composition. It also covers aliasing, constants, memory layout and
 * checked element access. Inputs come from a fixed-seed generator held by the fixture. SetUp
 * installs the product routines before every test, so a routine replaced in one test does not
 * carry into the next. Exact comparisons are used where the operations follow GLM's order, and
 * tolerances where summation order differs.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "GlmOracle.h"
#include "core/EngineState.h"
#include "core/MatrixRoutines.h"
#include "core/Vector4.h"

namespace orv {
namespace {

using test::ToGlm;

// Products and inverses run exactly GLM's operations in GLM's order, so they must agree with it
// bit for bit (up to the sign of zero), not just within a tolerance.
void ExpectSame(const glm::mat4& expected, const Matrix4x4& actual) {
    // Storage is column-major, like GLM: column c, row r is element c * 4 + r.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) ASSERT_EQ(expected[c][r], actual[c * 4 + r]) << "column " << c << " row " << r;
}

// The 3x4 stores only the top three rows, at element c * 3 + r; the GLM matrix's fourth row is not
// compared.
void ExpectSame(const glm::mat4& expected, const Matrix3x4& actual) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) ASSERT_EQ(expected[c][r], actual[c * 3 + r]) << "column " << c << " row " << r;
}

// An element-by-element tolerance check for results whose rounding differs from the reference.
void ExpectNear(const Matrix4x4& expected, const Matrix4x4& actual, float tolerance) {
    for (int i = 0; i < 16; ++i) ASSERT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override { MatrixRoutines::Install(); }
    // The fixed seed makes every run draw the same matrices, so a failure reproduces.
    std::mt19937 rng{1234};
};

TEST_F(MatrixTest, ProductsMatchGlm) {
    for (int i = 0; i < 500; ++i) {
        const Matrix4x4 a = test::RandomMatrix4x4(rng), b = test::RandomMatrix4x4(rng);
        ExpectSame(ToGlm(a) * ToGlm(b), a * b);
        const Matrix3x4 p = test::RandomAffine(rng), q = test::RandomAffine(rng);
        ExpectSame(ToGlm(p) * ToGlm(q), p * q);
    }
}

// Calls each product routine directly: the portable one always, and the AVX one only when the CPU
// reports AVX, so both meet the same exact check.
TEST_F(MatrixTest, EveryProductRoutineMatchesGlm) {
    std::vector<MatrixRoutines::Product4x4Routine> routines = {&MatrixRoutines::Product4x4};
    if (__builtin_cpu_supports("avx")) routines.push_back(&MatrixRoutines::Product4x4Avx);
    for (auto routine : routines) {
        for (int i = 0; i < 200; ++i) {
            const Matrix4x4 a = test::RandomMatrix4x4(rng), b = test::RandomMatrix4x4(rng);
            Matrix4x4 out;
            routine(out, a, b);
            ExpectSame(ToGlm(a) * ToGlm(b), out);
            // Passing the destination also as the right operand must give the same matrix as a
            // separate output.
            Matrix4x4 aliased = b;  // the destination may be an operand
            routine(aliased, a, aliased);
            EXPECT_EQ(aliased, out);
        }
    }
}

TEST_F(MatrixTest, AnInstalledProductRoutineOtherThanTheBuiltInOnesIsCalled) {
    // The built-in products run inline; any other routine put in place must still be the one used.
    MatrixRoutines::product4x4 = [](Matrix4x4& out, const Matrix4x4&, const Matrix4x4&) { out = Matrix4x4::identity; };
    const Matrix4x4 a = test::RandomMatrix4x4(rng), b = test::RandomMatrix4x4(rng);
    EXPECT_EQ(a * b, Matrix4x4::identity);
    // Reinstalling restores the built-in product, so the result again depends on a and b.
    MatrixRoutines::Install();
    EXPECT_NE(a * b, Matrix4x4::identity);
}

// Multiply with the output aliased to either the left or the right operand must equal the
// non-aliased product.
TEST_F(MatrixTest, ProductsMayWriteOverAnOperand) {
    const Matrix4x4 a = test::RandomMatrix4x4(rng), b = test::RandomMatrix4x4(rng);
    Matrix4x4 left = a, right = b;
    Matrix4x4::Multiply(left, left, b);
    Matrix4x4::Multiply(a, right, right);
    EXPECT_EQ(left, a * b);
    EXPECT_EQ(right, a * b);
    const Matrix3x4 p = test::RandomAffine(rng), q = test::RandomAffine(rng);
    Matrix3x4 affine = p;
    Matrix3x4::Multiply(affine, affine, q);
    EXPECT_EQ(affine, p * q);
}

TEST_F(MatrixTest, IdentityAndTranslationProducts) {
    const Matrix4x4 a = test::RandomMatrix4x4(rng);
    EXPECT_EQ(Matrix4x4::identity * a, a);
    EXPECT_EQ(a * Matrix4x4::identity, a);
    const Matrix3x4 p = test::RandomAffine(rng);
    EXPECT_EQ(Matrix3x4::identity * p, p);
    // Two pure translations compose by adding: (1, 2, 3) + (−5, 0.5, 7) = (−4, 2.5, 10).
    const Matrix3x4 t({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3});
    const Matrix3x4 u({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-5, 0.5f, 7});
    EXPECT_EQ((t * u).GetTranslation(), Vector3(-4, 2.5f, 10));
}

TEST_F(MatrixTest, InversesMatchGlm) {
    for (int i = 0; i < 500; ++i) {
        const Matrix4x4 a = test::RandomMatrix4x4(rng);
        // Both the general 4x4 inverse and the affine 3x4 inverse must equal GLM's inverse bit for
        // bit.
        ExpectSame(glm::inverse(ToGlm(a)), a.Inverse());
        const Matrix3x4 p = test::RandomAffine(rng);
        ExpectSame(glm::inverse(ToGlm(p)), p.Inverse());
    }
}

TEST_F(MatrixTest, InverseUndoesTheMatrix) {
    // Diagonally dominant, so well conditioned: the products come back to the identity.
    for (int i = 0; i < 100; ++i) {
        Matrix4x4 a = test::RandomMatrix4x4(rng);
        // Adds 20 to elements 0, 5, 10 and 15, the diagonal. Each diagonal entry then lies in
        // 16..24, while the other three entries of its row sum to at most 12 in magnitude.
        for (int d = 0; d < 4; ++d) a[d * 5] += 20.0f;
        ExpectNear(Matrix4x4::identity, a * a.Inverse(), 1e-5f);
    }
    // A quarter turn about z with a translation, composed with its inverse.
    const Matrix3x4 turn({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 0, 0});
    // The inverse on either side must give identity; ToMatrix4x4 adds the fourth row so the 4x4
    // tolerance check can be used.
    ExpectNear(Matrix4x4::identity, (turn.Inverse() * turn).ToMatrix4x4(), 1e-6f);
    ExpectNear(Matrix4x4::identity, (turn * turn.Inverse()).ToMatrix4x4(), 1e-6f);
}

// A zero column and the all-zero matrix are not refused by Inverse; element 0 simply comes out
// infinite or NaN.
TEST_F(MatrixTest, SingularMatricesGiveNonFiniteValues) {
    const Matrix3x4 flat({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 2, 3});
    EXPECT_FALSE(std::isfinite(flat.Inverse()[0]));
    EXPECT_FALSE(std::isfinite(Matrix4x4::zero.Inverse()[0]));
}

TEST_F(MatrixTest, TransformsVectorsAsGlm) {
    for (int i = 0; i < 100; ++i) {
        const Matrix4x4 a = test::RandomMatrix4x4(rng);
        const Vector4 v(test::Uniform(rng, -9, 9), test::Uniform(rng, -9, 9), test::Uniform(rng, -9, 9), 1.0f);
        const glm::vec4 expected = ToGlm(a) * glm::vec4(v.x, v.y, v.z, v.w);
        // Summed left to right where GLM sums in pairs: equal within rounding of values up to ~200.
        const Vector4 actual = a * v;
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
        EXPECT_NEAR(actual.w, expected.w, 1e-4f);

        const Matrix3x4 p = test::RandomAffine(rng);
        const glm::vec4 point = ToGlm(p) * glm::vec4(v.x, v.y, v.z, 1.0f);
        // Multiplying a 3x4 by a Vector3 treats it as a point with w = 1, so the translation
        // column is added, as in GLM's product with w = 1.
        const Vector3 moved = p * v.ToVector3();
        EXPECT_NEAR(moved.x, point.x, 1e-4f);
        EXPECT_NEAR(moved.y, point.y, 1e-4f);
        EXPECT_NEAR(moved.z, point.z, 1e-4f);
        // MultiplyPoint must give exactly the same result as the operator.
        EXPECT_EQ(p.MultiplyPoint(v.ToVector3()), moved);
    }
}

// Each output component takes four consecutive stored elements, weighting the first three by x, y
// and z and adding the fourth as is; this differs from the column reading used by matrix × vector.
TEST_F(MatrixTest, RowVectorTimesMatrixReadsStorageOrder) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
    // x' = 1*1 + 2*2 + 3*3 + 4, y' = 5 + 12 + 21 + 8, z' = 9 + 20 + 33 + 12.
    EXPECT_EQ(Vector3(1, 2, 3) * m, Vector3(18, 46, 74));
}

// Compose must equal translate × rotate × scale in that order, bit for bit, for random offsets,
// possibly negative scales, and Euler angles with the middle angle kept within ±89 degrees.
TEST_F(MatrixTest, ComposeMatchesTranslationRotationScale) {
    for (int i = 0; i < 100; ++i) {
        const glm::vec3 t(test::Uniform(rng, -9, 9), test::Uniform(rng, -9, 9), test::Uniform(rng, -9, 9));
        const glm::vec3 s(test::Uniform(rng, -3, 3), test::Uniform(rng, -3, 3), test::Uniform(rng, -3, 3));
        const Quaternion q = Quaternion::Euler(test::Uniform(rng, -180, 180), test::Uniform(rng, -89, 89),
                                               test::Uniform(rng, -180, 180));
        const Matrix3x4 translation({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {t.x, t.y, t.z});
        // The rotation comes from the quaternion's 4x4 matrix with its fourth row cut off.
        const Matrix3x4 rotation(q.ToMatrix4x4());
        const Matrix3x4 scale({s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, {0, 0, 0});
        const glm::mat4 expected = glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(ToGlm(q)) *
                                   glm::scale(glm::mat4(1.0f), s);
        ExpectSame(expected, Matrix3x4::Compose(translation, rotation, scale));
    }
}

TEST_F(MatrixTest, ConversionsBetweenSizes) {
    const Matrix3x4 p = test::RandomAffine(rng);
    ExpectSame(ToGlm(p), p.ToMatrix4x4());
    // The round trip from 3x4 to 4x4 and back is exact.
    EXPECT_EQ(Matrix3x4(p.ToMatrix4x4()), p);
    // A zero origin adds nothing, so the result equals the plain conversion.
    EXPECT_EQ(p.ToMatrix4x4WithOrigin({0, 0, 0}), p.ToMatrix4x4());

    // The pivot moves by the origin: the origin itself lands on the translation.
    const Vector3 origin(0.5f, -2.0f, 3.0f);
    const Matrix4x4 model = p.ToMatrix4x4WithOrigin(origin);
    const Vector4 moved = model * Vector4(origin.x, origin.y, origin.z, 1.0f);
    // Elements 9, 10 and 11 are column 3, the translation, at 3 * 3 + r.
    EXPECT_NEAR(moved.x, p[9], 1e-5f);
    EXPECT_NEAR(moved.y, p[10], 1e-5f);
    EXPECT_NEAR(moved.z, p[11], 1e-5f);
}

// The scale is each basis column's length, so signs are lost: (0, −2, 0) → 2, (3, 0, 4) → 5, (0,
// 0, −0.5) → 0.5.
TEST_F(MatrixTest, ScaleIsTheColumnLengths) {
    const Matrix3x4 m({0, -2, 0}, {3, 0, 4}, {0, 0, -0.5f}, {7, 8, 9});
    EXPECT_EQ(m.GetScale(), Vector3(2, 5, 0.5f));
    EXPECT_EQ(m.GetTranslation(), Vector3(7, 8, 9));
}

// Default construction gives all zeros. Scaling identity scales its diagonal: element 5 is column
// 1, row 1 of the 4x4, and element 8 is column 2, row 2 of the 3x4.
TEST_F(MatrixTest, ConstantsAndDefaults) {
    EXPECT_EQ(Matrix4x4(), Matrix4x4::zero);
    EXPECT_EQ(Matrix3x4(), Matrix3x4(Matrix4x4::zero));
    ExpectSame(glm::mat4(1.0f), Matrix4x4::identity);
    ExpectSame(glm::mat4(1.0f), Matrix3x4::identity);
    EXPECT_EQ((Matrix4x4::identity * 3.0f)[5], 3.0f);
    EXPECT_EQ((Matrix3x4::identity * -2.0f)[8], -2.0f);
}

// The call operator takes (column, row) and maps it to column * 4 + row; out-of-range indices,
// through either the mutable or the const overload, end in a runtime_error reading "Index out of
// range.".
TEST_F(MatrixTest, CheckedElementAccess) {
    Orv::RegisterMainThread();
    Matrix4x4 m = Matrix4x4::identity;
    m(3, 3) = 7.0f;
    EXPECT_EQ(m[15], 7.0f);
    m(1, 2) = 4.0f;  // column 1, row 2
    EXPECT_EQ(m[6], 4.0f);
    const Matrix4x4& view = m;
    EXPECT_EQ(view(3, 3), 7.0f);
    // The indices are uint8_t, so 255 is the largest possible; row 4 and column 4 are each just
    // one past the end.
    for (auto [column, row] : {std::pair<uint8_t, uint8_t>{3, 4}, {4, 0}, {255, 255}}) {
        EXPECT_THROW(m(column, row), std::runtime_error);
        try {
            (void)view(column, row);
            ADD_FAILURE() << "no fatal error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Index out of range.");
        }
    }
}

// Sizes of 16 and 12 floats with nothing else, and trivial copyability, let the matrices be copied
// as raw bytes.
TEST(MatrixLayout, PlainFloatArrays) {
    static_assert(sizeof(Matrix4x4) == 64 && sizeof(Matrix3x4) == 48);
    static_assert(std::is_trivially_copyable_v<Matrix4x4> && std::is_trivially_copyable_v<Matrix3x4>);
}

}  // namespace
}  // namespace orv
