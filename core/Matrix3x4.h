#pragma once
#include <cstddef>

#include "core/Float4.h"
#include "core/Matrix4x4.h"
#include "core/Vector3.h"

namespace orv {

/// An affine transform as twelve floats, column-major: element (column c, row r) is stored at
/// c*3 + r. Elements 0..8 are the linear part (rotation times scale), 9, 10, 11 the translation.
/// The implied fourth row (0, 0, 0, 1) is never stored.
struct Matrix3x4 {
    float m[12] = {};  ///< Elements in storage order.

    /// All zeros (not the identity: take `identity`).
    constexpr Matrix3x4() = default;
    /// Twelve elements in storage order.
    constexpr Matrix3x4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                        float m9, float m10, float m11)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11} {}
    /// Linear columns c0, c1, c2 and the translation.
    constexpr Matrix3x4(const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& translation)
        : m{c0.x, c0.y, c0.z, c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, translation.x, translation.y, translation.z} {}
    /// Rows 0..2 of each column of a 4x4 matrix; its fourth row is dropped.
    Matrix3x4(const Matrix4x4& o);

    /// Flat element access, unchecked: index below 12.
    constexpr float& operator[](size_t index) { return m[index]; }
    constexpr const float& operator[](size_t index) const { return m[index]; }

    /// The point transformed: linear part times p plus the translation.
    Vector3 MultiplyPoint(const Vector3& p) const;
    /// MultiplyPoint.
    Vector3 operator*(const Vector3& p) const { return MultiplyPoint(p); }
    /// out = a * b: b applied first, then a, through the routine installed at start-up. Returns out.
    static Matrix3x4& Multiply(const Matrix3x4& a, Matrix3x4& out, const Matrix3x4& b);
    /// this * b through Multiply.
    Matrix3x4 operator*(const Matrix3x4& b) const;
    /// All twelve elements times s.
    Matrix3x4 operator*(float s) const;
    /// T * R * S for a translation matrix T (identity plus translation), a rotation matrix R and a
    /// scale matrix S (scale on the diagonal). Only the elements that can be non-zero are read:
    /// the off-diagonal linear elements of T and S and the translation of S are ignored.
    static Matrix3x4 Compose(const Matrix3x4& t, const Matrix3x4& r, const Matrix3x4& s);
    /// The inverse affine map, by GLM's cofactor scheme with the implied row folded in. A singular
    /// linear part gives infinities or NaN.
    Matrix3x4 Inverse() const;
    /// The 4x4 matrix with the fourth row (0, 0, 0, 1).
    Matrix4x4 ToMatrix4x4() const;
    /// As ToMatrix4x4, with the translation t - L*origin (L the linear part): the model matrix of
    /// a transform whose pivot is moved by its origin.
    Matrix4x4 ToMatrix4x4WithOrigin(const Vector3& origin) const;
    /// (m9, m10, m11).
    constexpr Vector3 GetTranslation() const { return {m[9], m[10], m[11]}; }
    /// Lengths of the three linear columns; never negative.
    Vector3 GetScale() const;
    /// Exact element-wise comparison.
    bool operator==(const Matrix3x4& o) const;

    static const Matrix3x4 identity;  ///< Linear part the identity, translation zero.
};

inline constexpr Matrix3x4 Matrix3x4::identity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Inline: transforms invert their matrices often, and a call costs a good part of the time.
inline Matrix3x4 Matrix3x4::Inverse() const {
    // GLM's 4x4 cofactor scheme (see Matrix4x4::Inverse) with the implied fourth row
    // (0, 0, 0, 1) entered as constants: the factors of rows (i, 3) collapse to Lo(i), every
    // term of V(3) = 0 vanishes, and only rows 0..2 of the adjugate are kept. Each lane does
    // GLM's operations in GLM's order, so the result equals glm::inverse of the 4x4 form. Lane 3
    // of every vector below is a don't-care (it is the inverse's implied row).
    using simd::Float4;
    const simd::AffineColumns columns = simd::LoadAffine(m);
    const Float4 l0 = columns.c0, l1 = columns.c1, l2 = columns.c2, t = columns.t;
    const Float4 lo0 = simd::Lo<0>(l1, l2), lo1 = simd::Lo<1>(l1, l2), lo2 = simd::Lo<2>(l1, l2);
    const Float4 hi0 = simd::Hi<0>(l2, t), hi1 = simd::Hi<1>(l2, t), hi2 = simd::Hi<2>(l2, t);
    const Float4 v0 = simd::V<0>(l0, l1), v1 = simd::V<1>(l0, l1), v2 = simd::V<2>(l0, l1);
    const Float4 fac2 = lo1 * hi2 - hi1 * lo2;
    const Float4 fac4 = lo0 * hi2 - hi0 * lo2;
    const Float4 fac5 = lo0 * hi1 - hi0 * lo1;
    const Float4 signA = {1, -1, 1, -1}, signB = {-1, 1, -1, 1};
    const Float4 inv0 = (v1 * lo2 - v2 * lo1) * signA;
    const Float4 inv1 = (v0 * lo2 - v2 * lo0) * signB;
    const Float4 inv2 = (v0 * lo1 - v1 * lo0) * signA;
    const Float4 inv3 = (v0 * fac2 - v1 * fac4 + v2 * fac5) * signB;
    // The determinant of the linear part: its first column dotted with the adjugate's first row.
    const float s = 1.0f / ((m[0] * inv0[0] + m[1] * inv1[0]) + m[2] * inv2[0]);
    Matrix3x4 out;
    simd::StoreAffine(out.m, inv0 * s, inv1 * s, inv2 * s, inv3 * s);
    return out;
}

}  // namespace orv
