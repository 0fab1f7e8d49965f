/*
 * Implements the affine transform's out-of-line members: conversion to and from Matrix4x4, point
 * transform, products, T*R*S composition, scale extraction and equality. Every element is read as
 * column c at c*3 + r, with the translation in 9..11. Both Multiply and operator* pass through
 * MatrixRoutines::productAffine, so whatever routine is installed serves every affine product.
 */
#include "core/Matrix3x4.h"

#include <algorithm>
#include <cmath>

#include "core/MatrixRoutines.h"

namespace orv {


// Converting back with ToMatrix4x4 writes (0, 0, 0, 1) as the fourth row, so only a matrix already
// of that form survives the round trip unchanged.
Matrix3x4::Matrix3x4(const Matrix4x4& o)
    : m{o[0], o[1], o[2], o[4], o[5], o[6], o[8], o[9], o[10], o[12], o[13], o[14]} {}

Vector3 Matrix3x4::MultiplyPoint(const Vector3& p) const {
    return {m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
            m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
}

Matrix3x4& Matrix3x4::Multiply(const Matrix3x4& a, Matrix3x4& out, const Matrix3x4& b) {
    // Routines read all inputs before writing, so out may be a or b itself.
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
        // T's diagonal is read rather than assumed to be 1, so it scales R's columns and
        // translation.
        const float translationScale = t.m[row * 3 + row];  // T(row, row)
        for (int column = 0; column < 3; ++column)
            out.m[column * 3 + row] = translationScale * r.m[column * 3 + row] * s.m[column * 3 + column];
        // Example: t translation (5, 0, 0), r identity, s diagonal (2, 3, 4) give linear diagonal
        // (2, 3, 4) and translation (5, 0, 0).
        out.m[9 + row] = translationScale * r.m[9 + row] + t.m[9 + row];
    }
    return out;
}

Matrix4x4 Matrix3x4::ToMatrix4x4() const {
    return {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, m[9], m[10], m[11], 1};
}

Matrix4x4 Matrix3x4::ToMatrix4x4WithOrigin(const Vector3& origin) const {
    Matrix4x4 out = ToMatrix4x4();
    for (int row = 0; row < 3; ++row) {
        // Example: L = 2I, t = (1, 0, 0), origin (1, 1, 0) gives moved (2, 2, 0) and translation
        // (-1, -2, 0).
        const float moved = m[row] * origin.x + m[3 + row] * origin.y + m[6 + row] * origin.z;
        out.m[12 + row] = m[9 + row] - moved;
    }
    return out;
}

Vector3 Matrix3x4::GetScale() const {
    // Rotation keeps column lengths, so a negative scale such as diagonal (-2, 3, 4) comes back as
    // (2, 3, 4).
    auto columnLength = [this](int c) {
        return std::sqrt(m[c * 3] * m[c * 3] + m[c * 3 + 1] * m[c * 3 + 1] + m[c * 3 + 2] * m[c * 3 + 2]);
    };
    return {columnLength(0), columnLength(1), columnLength(2)};
}

// Exact float compare: -0 equals +0, and a matrix holding NaN is unequal to itself.
bool Matrix3x4::operator==(const Matrix3x4& o) const { return std::equal(m, m + 12, o.m); }

}  // namespace orv
