#include "core/Matrix3x4.h"

#include <algorithm>
#include <cmath>

#include "core/Float4.h"
#include "core/MatrixRoutines.h"

namespace orv {

using simd::Float4;
using simd::Load;
using simd::Store;
using simd::Hi;
using simd::Lo;
using simd::V;

Matrix3x4::Matrix3x4(const Matrix4x4& o)
    : m{o[0], o[1], o[2], o[4], o[5], o[6], o[8], o[9], o[10], o[12], o[13], o[14]} {}

Vector3 Matrix3x4::MultiplyPoint(const Vector3& p) const {
    return {m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
            m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
}

Matrix3x4& Matrix3x4::Multiply(const Matrix3x4& a, Matrix3x4& out, const Matrix3x4& b) {
    MatrixRoutines::productAffine(out, a, b);
    return out;
}

Matrix3x4 Matrix3x4::operator*(const Matrix3x4& b) const {
    Matrix3x4 out;
    return Multiply(*this, out, b);
}

Matrix3x4 Matrix3x4::operator*(float s) const {
    Matrix3x4 out;
    for (int i = 0; i < 12; ++i) out.m[i] = m[i] * s;
    return out;
}

Matrix3x4 Matrix3x4::Compose(const Matrix3x4& t, const Matrix3x4& r, const Matrix3x4& s) {
    Matrix3x4 out;
    for (int row = 0; row < 3; ++row) {
        const float translationScale = t.m[row * 3 + row];  // T(row, row)
        for (int column = 0; column < 3; ++column)
            out.m[column * 3 + row] = translationScale * r.m[column * 3 + row] * s.m[column * 3 + column];
        out.m[9 + row] = translationScale * r.m[9 + row] + t.m[9 + row];
    }
    return out;
}

Matrix3x4 Matrix3x4::Inverse() const {
    // GLM's 4x4 cofactor scheme (see Matrix4x4::Inverse) with the implied fourth row
    // (0, 0, 0, 1) entered as constants: the factors of rows (i, 3) collapse to Lo(i), every
    // term of V(3) = 0 vanishes, and only rows 0..2 of the adjugate are kept. Lane 3 of every
    // vector below is a don't-care (it is the inverse's implied row).
    const Float4 l0 = Load(m), l1 = Load(m + 3), l2 = Load(m + 6);
    const Float4 tail = Load(m + 8);
    const Float4 t = __builtin_shufflevector(tail, tail, 1, 2, 3, 3);
    const Float4 lo0 = Lo<0>(l1, l2), lo1 = Lo<1>(l1, l2), lo2 = Lo<2>(l1, l2);
    const Float4 hi0 = Hi<0>(l2, t), hi1 = Hi<1>(l2, t), hi2 = Hi<2>(l2, t);
    const Float4 v0 = V<0>(l0, l1), v1 = V<1>(l0, l1), v2 = V<2>(l0, l1);
    const Float4 fac2 = lo1 * hi2 - hi1 * lo2;
    const Float4 fac4 = lo0 * hi2 - hi0 * lo2;
    const Float4 fac5 = lo0 * hi1 - hi0 * lo1;
    const Float4 signA = {1, -1, 1, -1}, signB = {-1, 1, -1, 1};
    const Float4 inv0 = (v1 * lo2 - v2 * lo1) * signA;
    const Float4 inv1 = (v0 * lo2 - v2 * lo0) * signB;
    const Float4 inv2 = (v0 * lo1 - v1 * lo0) * signA;
    const Float4 inv3 = (v0 * fac2 - v1 * fac4 + v2 * fac5) * signB;
    // The determinant of the linear part: its first column dotted with the adjugate's first row.
    const float determinant = (m[0] * inv0[0] + m[1] * inv1[0]) + m[2] * inv2[0];
    const float inverseDeterminant = 1.0f / determinant;
    const Float4 r0 = inv0 * inverseDeterminant, r1 = inv1 * inverseDeterminant;
    const Float4 r2 = inv2 * inverseDeterminant, r3 = inv3 * inverseDeterminant;
    Matrix3x4 out;
    Store(out.m, r0);
    Store(out.m + 3, r1);
    Store(out.m + 6, r2);
    Store(out.m + 8, __builtin_shufflevector(r2, r3, 2, 4, 5, 6));
    return out;
}

Matrix4x4 Matrix3x4::ToMatrix4x4() const {
    return {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, m[9], m[10], m[11], 1};
}

Matrix4x4 Matrix3x4::ToMatrix4x4WithOrigin(const Vector3& origin) const {
    Matrix4x4 out = ToMatrix4x4();
    for (int row = 0; row < 3; ++row) {
        const float moved = m[row] * origin.x + m[3 + row] * origin.y + m[6 + row] * origin.z;
        out.m[12 + row] = m[9 + row] - moved;
    }
    return out;
}

Vector3 Matrix3x4::GetScale() const {
    auto columnLength = [this](int c) {
        return std::sqrt(m[c * 3] * m[c * 3] + m[c * 3 + 1] * m[c * 3 + 1] + m[c * 3 + 2] * m[c * 3 + 2]);
    };
    return {columnLength(0), columnLength(1), columnLength(2)};
}

bool Matrix3x4::operator==(const Matrix3x4& o) const { return std::equal(m, m + 12, o.m); }

}  // namespace orv
