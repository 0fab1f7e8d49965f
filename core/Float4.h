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
