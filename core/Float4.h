#pragma once
#include <cstring>

// Four-lane float arithmetic for the matrix routines, written with the compiler's vector
// extension so one source serves SSE, NEON or plain scalar code. Each lane does exactly the
// operations of the scalar formula in the same order, so results are bit-identical to it.
namespace orv::simd {

typedef float Float4 __attribute__((vector_size(16)));

/// Four floats from any address (no alignment needed).
inline Float4 Load(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/// Four floats to any address.
inline void Store(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

/// The column-major 4x4 product out = a * b over sixteen floats each: column c of the result is
/// a's columns weighted by b's column c, summed left to right. All inputs are read before
/// anything is written, so `out` may be `a` or `b`.
inline void Product4x4(float* out, const float* a, const float* b) {
    const Float4 a0 = Load(a), a1 = Load(a + 4), a2 = Load(a + 8), a3 = Load(a + 12);
    const Float4 c0 = a0 * b[0] + a1 * b[1] + a2 * b[2] + a3 * b[3];
    const Float4 c1 = a0 * b[4] + a1 * b[5] + a2 * b[6] + a3 * b[7];
    const Float4 c2 = a0 * b[8] + a1 * b[9] + a2 * b[10] + a3 * b[11];
    const Float4 c3 = a0 * b[12] + a1 * b[13] + a2 * b[14] + a3 * b[15];
    Store(out, c0);
    Store(out + 4, c1);
    Store(out + 8, c2);
    Store(out + 12, c3);
}

/// An affine 3x4 matrix in registers: the three linear columns and the translation, each in
/// lanes 0..2 (lane 3 is a don't-care).
struct AffineColumns {
    Float4 c0, c1, c2, t;
};

/// The twelve floats as three 16-byte loads at 0, 16 and 32 bytes, so a matrix that was just
/// written by StoreAffine is read back through store forwarding (no load straddles two stores).
inline AffineColumns LoadAffine(const float* m) {
    const Float4 v0 = Load(m), v1 = Load(m + 4), v2 = Load(m + 8);
    return {v0, __builtin_shufflevector(v0, v1, 3, 4, 5, 5), __builtin_shufflevector(v1, v2, 2, 3, 4, 4),
            __builtin_shufflevector(v2, v2, 1, 2, 3, 3)};
}

/// Packs lanes 0..2 of the four columns into twelve floats with three 16-byte stores.
inline void StoreAffine(float* m, Float4 c0, Float4 c1, Float4 c2, Float4 t) {
    Store(m, __builtin_shufflevector(c0, c1, 0, 1, 2, 4));
    Store(m + 4, __builtin_shufflevector(c1, c2, 1, 2, 4, 5));
    Store(m + 8, __builtin_shufflevector(c2, t, 2, 4, 5, 6));
}

// Lanes of the cofactor scheme of GLM's 4x4 inverse, for matrix row r of the columns c0..c3:
//   Lo(r) = (c2[r], c2[r], c1[r], c1[r]), Hi(r) = (c3[r], c3[r], c3[r], c2[r]),
//   V(r)  = (c1[r], c0[r], c0[r], c0[r]).
// The factor of rows i < j, Lo(i)*Hi(j) - Hi(i)*Lo(j), holds GLM's Coef values of those rows.
template <int r>
Float4 Lo(Float4 c1, Float4 c2) { return __builtin_shufflevector(c2, c1, r, r, 4 + r, 4 + r); }
template <int r>
Float4 Hi(Float4 c2, Float4 c3) { return __builtin_shufflevector(c3, c2, r, r, r, 4 + r); }
template <int r>
Float4 V(Float4 c0, Float4 c1) { return __builtin_shufflevector(c1, c0, r, 4 + r, 4 + r, 4 + r); }

}  // namespace orv::simd
