#include "core/MatrixRoutines.h"

#include "core/Float4.h"
#include "core/Matrix3x4.h"
#include "core/Matrix4x4.h"

#include <cstring>

namespace orv::MatrixRoutines {

using simd::Float4;
using simd::Load;
using simd::Store;

// Set before main as well, so a product made before start-up gives the right answer instead of
// a call through a null pointer; System::Init installs them again.
Product4x4Routine product4x4 = &Product4x4;
ProductAffineRoutine productAffine = &ProductAffine;

void Product4x4(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b) { simd::Product4x4(out.m, a.m, b.m); }

void ProductAffine(Matrix3x4& out, const Matrix3x4& a, const Matrix3x4& b) {
    const simd::AffineColumns l = simd::LoadAffine(a.m);
    const float* w = b.m;
    const Float4 c0 = l.c0 * w[0] + l.c1 * w[1] + l.c2 * w[2];
    const Float4 c1 = l.c0 * w[3] + l.c1 * w[4] + l.c2 * w[5];
    const Float4 c2 = l.c0 * w[6] + l.c1 * w[7] + l.c2 * w[8];
    const Float4 t = l.c0 * w[9] + l.c1 * w[10] + l.c2 * w[11] + l.t;
    simd::StoreAffine(out.m, c0, c1, c2, t);
}

// Eight-lane vectors: columns j and j+1 of the result side by side.
typedef float Float8 __attribute__((vector_size(32)));

__attribute__((target("avx"))) void Product4x4Avx(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b) {
    Float8 a0, a1, a2, a3;  // each column of a in both halves
    const Float4 l0 = Load(a.m), l1 = Load(a.m + 4), l2 = Load(a.m + 8), l3 = Load(a.m + 12);
    a0 = __builtin_shufflevector(l0, l0, 0, 1, 2, 3, 0, 1, 2, 3);
    a1 = __builtin_shufflevector(l1, l1, 0, 1, 2, 3, 0, 1, 2, 3);
    a2 = __builtin_shufflevector(l2, l2, 0, 1, 2, 3, 0, 1, 2, 3);
    a3 = __builtin_shufflevector(l3, l3, 0, 1, 2, 3, 0, 1, 2, 3);
    const float* w = b.m;
    // Column j's weights for a's column k in the low half, column j + 1's in the high half.
    // Written out (no helper) so no 256-bit value crosses a function without AVX.
#define ORV_WEIGHTS(j, k) \
    Float8 { w[4 * (j) + (k)], w[4 * (j) + (k)], w[4 * (j) + (k)], w[4 * (j) + (k)], \
             w[4 * (j) + 4 + (k)], w[4 * (j) + 4 + (k)], w[4 * (j) + 4 + (k)], w[4 * (j) + 4 + (k)] }
    const Float8 c01 = a0 * ORV_WEIGHTS(0, 0) + a1 * ORV_WEIGHTS(0, 1) + a2 * ORV_WEIGHTS(0, 2) + a3 * ORV_WEIGHTS(0, 3);
    const Float8 c23 = a0 * ORV_WEIGHTS(2, 0) + a1 * ORV_WEIGHTS(2, 1) + a2 * ORV_WEIGHTS(2, 2) + a3 * ORV_WEIGHTS(2, 3);
#undef ORV_WEIGHTS
    std::memcpy(out.m, &c01, sizeof c01);
    std::memcpy(out.m + 8, &c23, sizeof c23);
}

void Install() { Install(__builtin_cpu_supports("avx")); }

void Install(bool useAvx) {
    // AVX without fused multiply-add keeps the result bit-identical to the four-lane routine.
    product4x4 = useAvx ? &Product4x4Avx : &Product4x4;
    productAffine = &ProductAffine;
}

}  // namespace orv::MatrixRoutines
