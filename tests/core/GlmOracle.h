#pragma once
// GLM as the oracle for the engine's matrix and quaternion types: conversions and random inputs.
#include <random>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/Matrix3x4.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"

namespace orv::test {

inline glm::mat4 ToGlm(const Matrix4x4& m) {
    glm::mat4 g;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) g[c][r] = m[c * 4 + r];
    return g;
}

/// The affine matrix with its implied fourth row (0, 0, 0, 1).
inline glm::mat4 ToGlm(const Matrix3x4& m) {
    glm::mat4 g(1.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) g[c][r] = m[c * 3 + r];
    return g;
}

inline glm::quat ToGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }

inline glm::vec3 ToGlm(const Vector3& v) { return {v.x, v.y, v.z}; }

inline float Uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

inline Matrix4x4 RandomMatrix4x4(std::mt19937& rng) {
    Matrix4x4 m;
    for (float& e : m.m) e = Uniform(rng, -4.0f, 4.0f);
    return m;
}

inline Matrix3x4 RandomAffine(std::mt19937& rng) {
    Matrix3x4 m;
    for (float& e : m.m) e = Uniform(rng, -4.0f, 4.0f);
    return m;
}

}  // namespace orv::test
