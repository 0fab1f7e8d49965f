/*
 * Out-of-line Matrix4x4 members: construction from columns, range-checked element access, vector
 * and scalar products, equality, and a free row-vector product. The matrix product and inverse are
 * inline in the header.
 */
#include "core/Matrix4x4.h"

#include <algorithm>

#include "core/Fatal.h"
#include "core/Vector4.h"

namespace orv {


namespace {

size_t CheckedIndex(uint8_t column, uint8_t row) {
    // The uint8_t arguments promote to unsigned: column 4, row 0 gives 16 and ends in FatalError.
    const size_t index = column * 4u + row;
    if (index >= 16) FatalError("Index out of range.");
    return index;
}

}  // namespace

Matrix4x4::Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
    : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

float& Matrix4x4::operator()(uint8_t column, uint8_t row) { return m[CheckedIndex(column, row)]; }

float Matrix4x4::operator()(uint8_t column, uint8_t row) const { return m[CheckedIndex(column, row)]; }

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    Vector4 out;
    float* o = &out.x;
    // Output row i sums column j's row i times component j of v.
    for (int i = 0; i < 4; ++i) o[i] = m[i] * v.x + m[4 + i] * v.y + m[8 + i] * v.z + m[12 + i] * v.w;
    return out;
}

Matrix4x4 Matrix4x4::operator*(float s) const {
    Matrix4x4 out;
    for (int i = 0; i < 16; ++i) out.m[i] = m[i] * s;
    return out;
}

bool Matrix4x4::operator==(const Matrix4x4& o) const { return std::equal(m, m + 16, o.m); }

Vector3 operator*(const Vector3& v, const Matrix4x4& m) {
    // Identity with translation (7, 8, 9) in elements 12..14 returns v unchanged, since those
    // elements are never read here.
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
}

}  // namespace orv
