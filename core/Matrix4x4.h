#pragma once
#include <cstddef>
#include <cstdint>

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

/// The row vector (x, y, z, 1) times the matrix, reading its elements in storage order:
/// x' = m0*x + m1*y + m2*z + m3, y' = m4*x + m5*y + m6*z + m7, z' = m8*x + m9*y + m10*z + m11.
Vector3 operator*(const Vector3& v, const Matrix4x4& m);

}  // namespace orv
