#include "core/MatrixRoutines.h"

#include "core/Float4.h"
#include "core/Matrix3x4.h"
#include "core/Matrix4x4.h"

namespace orv::MatrixRoutines {

using simd::Float4;
using simd::Load;
using simd::Store;

// Set before main as well, so a product made before start-up gives the right answer instead of
// a call through a null pointer; System::Init installs them again.
Product4x4Routine product4x4 = &Product4x4;
ProductAffineRoutine productAffine = &ProductAffine;

void Product4x4(Matrix4x4& out, const Matrix4x4& a, const Matrix4x4& b) {
    // Column c of the result is a's columns weighted by b's column c, summed left to right.
    const Float4 a0 = Load(a.m), a1 = Load(a.m + 4), a2 = Load(a.m + 8), a3 = Load(a.m + 12);
    const float* w = b.m;
    const Float4 c0 = a0 * w[0] + a1 * w[1] + a2 * w[2] + a3 * w[3];
    const Float4 c1 = a0 * w[4] + a1 * w[5] + a2 * w[6] + a3 * w[7];
    const Float4 c2 = a0 * w[8] + a1 * w[9] + a2 * w[10] + a3 * w[11];
    const Float4 c3 = a0 * w[12] + a1 * w[13] + a2 * w[14] + a3 * w[15];
    Store(out.m, c0);
    Store(out.m + 4, c1);
    Store(out.m + 8, c2);
    Store(out.m + 12, c3);
}

void ProductAffine(Matrix3x4& out, const Matrix3x4& a, const Matrix3x4& b) {
    // Columns start every three floats; lane 3 of each load is the next column's first element
    // and only ever flows into lane 3 of the results, which the overlapping stores overwrite.
    const Float4 a0 = Load(a.m), a1 = Load(a.m + 3), a2 = Load(a.m + 6);
    const Float4 tail = Load(a.m + 8);  // (m8, t.x, t.y, t.z): a load at 9 would read past the end
    const Float4 at = __builtin_shufflevector(tail, tail, 1, 2, 3, 3);
    const float* w = b.m;
    const Float4 c0 = a0 * w[0] + a1 * w[1] + a2 * w[2];
    const Float4 c1 = a0 * w[3] + a1 * w[4] + a2 * w[5];
    const Float4 c2 = a0 * w[6] + a1 * w[7] + a2 * w[8];
    const Float4 t = a0 * w[9] + a1 * w[10] + a2 * w[11] + at;
    Store(out.m, c0);
    Store(out.m + 3, c1);
    Store(out.m + 6, c2);
    Store(out.m + 8, __builtin_shufflevector(c2, t, 2, 4, 5, 6));
}

void Install() {
    product4x4 = &Product4x4;
    productAffine = &ProductAffine;
}

}  // namespace orv::MatrixRoutines
