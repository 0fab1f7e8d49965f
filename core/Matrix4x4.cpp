#include "core/Matrix4x4.h"

#include <algorithm>

#include "core/Fatal.h"
#include "core/Float4.h"
#include "core/MatrixRoutines.h"
#include "core/Vector4.h"

namespace orv {

using simd::Float4;
using simd::Load;
using simd::Store;
using simd::Hi;
using simd::Lo;
using simd::V;

namespace {

size_t CheckedIndex(uint8_t column, uint8_t row) {
    const size_t index = column * 4u + row;
    if (index >= 16) FatalError("Index out of range.");
    return index;
}

}  // namespace

Matrix4x4::Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
    : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

float& Matrix4x4::operator()(uint8_t column, uint8_t row) { return m[CheckedIndex(column, row)]; }

float Matrix4x4::operator()(uint8_t column, uint8_t row) const { return m[CheckedIndex(column, row)]; }

Matrix4x4& Matrix4x4::Multiply(const Matrix4x4& a, Matrix4x4& out, const Matrix4x4& b) {
    MatrixRoutines::product4x4(out, a, b);
    return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    Matrix4x4 out;
    return Multiply(*this, out, b);
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    Vector4 out;
    float* o = &out.x;
    for (int i = 0; i < 4; ++i) o[i] = m[i] * v.x + m[4 + i] * v.y + m[8 + i] * v.z + m[12 + i] * v.w;
    return out;
}

Matrix4x4 Matrix4x4::operator*(float s) const {
    Matrix4x4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = m[i] * s;
    return out;
}

bool Matrix4x4::operator==(const Matrix4x4& o) const { return std::equal(m, m + 16, o.m); }

Matrix4x4 Matrix4x4::Inverse() const {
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

Vector3 operator*(const Vector3& v, const Matrix4x4& m) {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
}

}  // namespace orv
