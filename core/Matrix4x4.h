#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Float4.h"
#include "core/MatrixRoutines.h"

namespace orv {

struct Vector3;
struct Vector4;

/// A 4x4 float matrix, column-major: element (column c, row r) is stored at c*4 + r, so an
/// affine matrix keeps its translation in elements 12, 13, 14. Plain data: the 64 bytes are
/// what the shaders read.
struct Matrix4x4 {
    float m[16] = {};  ///< Elements in storage order.

    /// All zeros (not the identity: take `identity`).
    constexpr Matrix4x4() = default;
    /// Sixteen elements in storage order.
    constexpr Matrix4x4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                        float m9, float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}
    /// Four columns.
    Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3);

    /// Flat element access, unchecked: index below 16.
    constexpr float& operator[](size_t index) { return m[index]; }
    constexpr const float& operator[](size_t index) const { return m[index]; }
    /// Element (column, row); column*4 + row of 16 or more ends in FatalError "Index out of range.".
    float& operator()(uint8_t column, uint8_t row);
    float operator()(uint8_t column, uint8_t row) const;

    /// out = a * b (b applied first to column vectors) through the routine installed at start-up.
    /// Returns out.
    static Matrix4x4& Multiply(const Matrix4x4& a, Matrix4x4& out, const Matrix4x4& b);
    /// this * b through Multiply.
    Matrix4x4 operator*(const Matrix4x4& b) const;
    /// The column vector v transformed: out[i] = m[i]*v.x + m[4+i]*v.y + m[8+i]*v.z + m[12+i]*v.w.
    Vector4 operator*(const Vector4& v) const;
    /// All sixteen elements times s.
    Matrix4x4 operator*(float s) const;
    /// The inverse by GLM's cofactor scheme. A singular matrix gives infinities or NaN.
    Matrix4x4 Inverse() const;
    /// Exact element-wise comparison.
    bool operator==(const Matrix4x4& o) const;

    static const Matrix4x4 zero;      ///< All zeros.
    static const Matrix4x4 identity;  ///< The identity.
};

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Inline, as GLM's product is: a call costs a good part of a 4x4 product. The built-in routines
// all give Product4x4's bits, so when one of them is installed the product runs here; any other
// installed routine is called.
inline Matrix4x4& Matrix4x4::Multiply(const Matrix4x4& a, Matrix4x4& out, const Matrix4x4& b) {
    const MatrixRoutines::Product4x4Routine routine = MatrixRoutines::product4x4;
    if (MatrixRoutines::IsBuiltIn(routine))
        simd::Product4x4(out.m, a.m, b.m);
    else
        routine(out, a, b);
    return out;
}

inline Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    Matrix4x4 out;
    return Multiply(*this, out, b);
}

// Inline: it runs per camera and per object, and a call costs a good part of its time.
inline Matrix4x4 Matrix4x4::Inverse() const {
    using simd::Float4;
    using simd::Hi;
    using simd::Lo;
    using simd::Load;
    using simd::Store;
    using simd::V;
    const Float4 c0 = Load(m), c1 = Load(m + 4), c2 = Load(m + 8), c3 = Load(m + 12);
    const Float4 lo0 = Lo<0>(c1, c2), lo1 = Lo<1>(c1, c2), lo2 = Lo<2>(c1, c2), lo3 = Lo<3>(c1, c2);
    const Float4 hi0 = Hi<0>(c2, c3), hi1 = Hi<1>(c2, c3), hi2 = Hi<2>(c2, c3), hi3 = Hi<3>(c2, c3);
    const Float4 fac0 = lo2 * hi3 - hi2 * lo3;
    const Float4 fac1 = lo1 * hi3 - hi1 * lo3;
    const Float4 fac2 = lo1 * hi2 - hi1 * lo2;
    const Float4 fac3 = lo0 * hi3 - hi0 * lo3;
    const Float4 fac4 = lo0 * hi2 - hi0 * lo2;
    const Float4 fac5 = lo0 * hi1 - hi0 * lo1;
    const Float4 v0 = V<0>(c0, c1), v1 = V<1>(c0, c1), v2 = V<2>(c0, c1), v3 = V<3>(c0, c1);
    const Float4 signA = {1, -1, 1, -1}, signB = {-1, 1, -1, 1};
    const Float4 inv0 = (v1 * fac0 - v2 * fac1 + v3 * fac2) * signA;
    const Float4 inv1 = (v0 * fac0 - v2 * fac3 + v3 * fac4) * signB;
    const Float4 inv2 = (v0 * fac1 - v1 * fac3 + v3 * fac5) * signA;
    const Float4 inv3 = (v0 * fac2 - v1 * fac4 + v2 * fac5) * signB;
    // Determinant: the first column dotted with the first row of the adjugate.
    const Float4 row0 = {inv0[0], inv1[0], inv2[0], inv3[0]};
    const Float4 dot = c0 * row0;
    const float inverseDeterminant = 1.0f / ((dot[0] + dot[1]) + (dot[2] + dot[3]));
    Matrix4x4 out;
    Store(out.m, inv0 * inverseDeterminant);
    Store(out.m + 4, inv1 * inverseDeterminant);
    Store(out.m + 8, inv2 * inverseDeterminant);
    Store(out.m + 12, inv3 * inverseDeterminant);
    return out;
}

/// The row vector (x, y, z, 1) times the matrix, reading its elements in storage order:
/// x' = m0*x + m1*y + m2*z + m3, y' = m4*x + m5*y + m6*z + m7, z' = m8*x + m9*y + m10*z + m11.
Vector3 operator*(const Vector3& v, const Matrix4x4& m);

}  // namespace orv
