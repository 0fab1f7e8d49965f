// The engine's matrix and quaternion routines against GLM on the same inputs in one run.
// Each pair (…/orv and …/glm) works through the same arrays; compare their times as a ratio.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/Matrix3x4.h"
#include "core/Matrix4x4.h"
#include "core/MatrixRoutines.h"
#include "core/Quaternion.h"

namespace {

using orv::Matrix3x4;
using orv::Matrix4x4;
using orv::Quaternion;

constexpr size_t kCount = 512;  // matrices per pass: stays in L1/L2 for both sides

// Holds every input twice from the same random draws: once in the engine's types and once in
// GLM's, so each pair of benchmarks works on equal values.
struct Inputs {
    std::vector<Matrix4x4> general;
    std::vector<Matrix3x4> affine;
    std::vector<Quaternion> rotations;
    std::vector<glm::mat4> glmGeneral;
    std::vector<glm::mat4x3> glmAffine;  // the same twelve floats, column-major
    std::vector<glm::mat4> glmAffine4;   // the same affine maps with their fourth row
    std::vector<glm::quat> glmRotations;

    Inputs() {
        // A fixed seed gives the same matrices and rotations on every run and for both sides of
        // each pair.
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> element(-4.0f, 4.0f), angle(-180.0f, 180.0f);
        for (size_t i = 0; i < kCount; ++i) {
            Matrix4x4 m;
            for (float& e : m.m) e = element(rng);
            // Indices 0, 5, 10 and 15 are the diagonal of the 16 floats, so 10 is added to each
            // diagonal element.
            for (int d = 0; d < 4; ++d) m[d * 5] += 10.0f;  // invertible
            general.push_back(m);
            glm::mat4 g;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) g[c][r] = m[c * 4 + r];
            glmGeneral.push_back(g);

            Matrix3x4 a;
            for (float& e : a.m) e = element(rng);
            // With a stored as four columns of three (see below), indices 0, 4 and 8 are the
            // diagonal of the linear 3 x 3 part.
            for (int d = 0; d < 3; ++d) a[d * 4] += 10.0f;
            affine.push_back(a);
            glm::mat4x3 ga;
            glm::mat4 ga4(1.0f);
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r) ga[c][r] = ga4[c][r] = a[c * 3 + r];
            glmAffine.push_back(ga);
            glmAffine4.push_back(ga4);

            const Quaternion q = Quaternion::Euler(angle(rng), angle(rng), angle(rng));
            rotations.push_back(q);
            // GLM's quaternion constructor takes w first, then x, y, z.
            glmRotations.push_back(glm::quat(q.w, q.x, q.y, q.z));
        }
    }
};

// Built on the first call and kept, so making the inputs never falls inside a timed loop and every
// benchmark reads the same arrays.
const Inputs& Data() {
    static const Inputs inputs;
    return inputs;
}

/// Runs `work(i)` over every input index per iteration and reports items per second.
template <typename Work>
void Run(benchmark::State& state, Work work) {
    // Called before the timed loop, so its cost is not measured.
    orv::MatrixRoutines::Install();
    for (auto _ : state) {
        for (size_t i = 0; i < kCount; ++i) work(i);
        // Stops the compiler from dropping the stores into the output array as unused.
        benchmark::ClobberMemory();
    }
    // Items are matrices: 1,000 iterations report 512,000 items, so the rate is per matrix.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}

void Product4x4_orv(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<Matrix4x4> out(kCount);
    // Each matrix is multiplied with its neighbour, and index 511 wraps round to 0, so every input
    // is used on both sides of a product.
    Run(state, [&](size_t i) { Matrix4x4::Multiply(d.general[i], out[i], d.general[(i + 1) % kCount]); });
    // Marks the results as used after the loop, so the products are not optimised away.
    benchmark::DoNotOptimize(out.data());
}

void Product4x4_glm(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<glm::mat4> out(kCount);
    Run(state, [&](size_t i) { out[i] = d.glmGeneral[i] * d.glmGeneral[(i + 1) % kCount]; });
    benchmark::DoNotOptimize(out.data());
}

void ProductAffine_orv(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<Matrix3x4> out(kCount);
    Run(state, [&](size_t i) { Matrix3x4::Multiply(d.affine[i], out[i], d.affine[(i + 1) % kCount]); });
    benchmark::DoNotOptimize(out.data());
}

void ProductAffine_glm(benchmark::State& state) {
    // GLM has no affine product of its own: the linear parts multiplied, the translation carried.
    const Inputs& d = Data();
    std::vector<glm::mat4x3> out(kCount);
    Run(state, [&](size_t i) {
        const glm::mat4x3& a = d.glmAffine[i];
        const glm::mat4x3& b = d.glmAffine[(i + 1) % kCount];
        const glm::mat3 linear(a[0], a[1], a[2]);
        // For A = (La, ta) and B = (Lb, tb), the composite's first three columns are La times B's
        // columns, and its translation is La tb + ta.
        out[i] = glm::mat4x3(linear * b[0], linear * b[1], linear * b[2], linear * b[3] + a[3]);
    });
    benchmark::DoNotOptimize(out.data());
}

void Inverse4x4_orv(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<Matrix4x4> out(kCount);
    Run(state, [&](size_t i) { out[i] = d.general[i].Inverse(); });
    benchmark::DoNotOptimize(out.data());
}

void Inverse4x4_glm(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<glm::mat4> out(kCount);
    Run(state, [&](size_t i) { out[i] = glm::inverse(d.glmGeneral[i]); });
    benchmark::DoNotOptimize(out.data());
}

void AffineInverse_orv(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<Matrix3x4> out(kCount);
    Run(state, [&](size_t i) { out[i] = d.affine[i].Inverse(); });
    benchmark::DoNotOptimize(out.data());
}

void AffineInverse_glm(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<glm::mat4> out(kCount);
    // glm::affineInverse takes a 4 x 4 matrix, so the copies that keep the fourth row are used.
    Run(state, [&](size_t i) { out[i] = glm::affineInverse(d.glmAffine4[i]); });
    benchmark::DoNotOptimize(out.data());
}

// Context for the pair above: GLM's general inverse of the same maps, the scheme ours follows.
void AffineInverse_glmGeneral(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<glm::mat4> out(kCount);
    Run(state, [&](size_t i) { out[i] = glm::inverse(d.glmAffine4[i]); });
    benchmark::DoNotOptimize(out.data());
}

void QuaternionToMatrix_orv(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<Matrix4x4> out(kCount);
    Run(state, [&](size_t i) { out[i] = d.rotations[i].ToMatrix4x4(); });
    benchmark::DoNotOptimize(out.data());
}

void QuaternionToMatrix_glm(benchmark::State& state) {
    const Inputs& d = Data();
    std::vector<glm::mat4> out(kCount);
    // The result is compared with the engine's ToMatrix4x4 on the same rotations.
    Run(state, [&](size_t i) { out[i] = glm::mat4_cast(d.glmRotations[i]); });
    benchmark::DoNotOptimize(out.data());
}

// Each engine routine is registered next to its GLM peer, so the output lists them as adjacent
// pairs.
BENCHMARK(Product4x4_orv);
BENCHMARK(Product4x4_glm);
BENCHMARK(ProductAffine_orv);
BENCHMARK(ProductAffine_glm);
BENCHMARK(Inverse4x4_orv);
BENCHMARK(Inverse4x4_glm);
BENCHMARK(AffineInverse_orv);
BENCHMARK(AffineInverse_glm);
BENCHMARK(AffineInverse_glmGeneral);
BENCHMARK(QuaternionToMatrix_orv);
BENCHMARK(QuaternionToMatrix_glm);

}  // namespace

// Supplies main, which runs all the benchmarks registered above.
BENCHMARK_MAIN();
