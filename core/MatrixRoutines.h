#pragma once

namespace orv {

struct Matrix4x4;
struct Matrix3x4;

/// The two matrix products, reached through pointers so a faster routine can be put in place at
/// start-up (`orv::System::Init`) without touching the callers. In every routine the destination
/// may be one of the operands: all inputs are read before anything is written.
namespace MatrixRoutines {

using Product4x4Routine = void (*)(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);
using ProductAffineRoutine = void (*)(Matrix3x4& out, const Matrix3x4& a, const Matrix3x4& b);

/// Called by every product of two Matrix4x4.
extern Product4x4Routine product4x4;
/// Called by every product of two Matrix3x4.
extern ProductAffineRoutine productAffine;

/// out(c, r) = sum over k of a(k, r) * b(c, k), summed in order k = 0..3.
void Product4x4(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);

/// The same product with two columns per 256-bit operation; bit-identical to Product4x4 (each
/// lane does the same multiplications and additions in the same order, no fused multiply-add).
/// Only for processors with AVX.
void Product4x4Avx(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b);

/// Whether `routine` is one of the built-in 4x4 products, which all give the same bits as
/// Product4x4: Matrix4x4::Multiply then runs that product inline instead of calling it.
inline bool IsBuiltIn(Product4x4Routine routine) {
    return routine == &Product4x4 || routine == &Product4x4Avx;
}

/// Affine composition, b applied first: out.L = a.L * b.L, out.t = a.L * b.t + a.t.
void ProductAffine(Matrix3x4& out, const Matrix3x4& a, const Matrix3x4& b);

/// Points the two routine pointers at the four-lane routines, or at the AVX product when
/// `useAvx` is set (the caller has checked the processor).
void Install(bool useAvx);
/// As Install(bool), asking the processor itself.
void Install();

}  // namespace MatrixRoutines
}  // namespace orv
