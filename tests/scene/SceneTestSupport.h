// Shared helpers of the scene tests: logged errors, a CPU stand-in for the transform buffer
// pool, and near-equality of vectors.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/FactoryHub.h"
#include "scene/Scene.h"
#include "scene/TransformGpu.h"

namespace scenetest {

/// Every error logged so far (the last ten).
inline std::vector<std::string> Errors() {
    const auto history = orv::Debug::CopyErrorHistory();
    std::vector<std::string> out;
    for (uint32_t i = 0; i < history.Count(); ++i) out.push_back(history.At(i));
    return out;
}

inline size_t CountErrors(const std::string& text) {
    size_t n = 0;
    for (const auto& e : Errors()) n += e == text ? 1 : 0;
    return n;
}

/// The transform pool as the device layer will provide it: numbered slots and their CPU copies.
struct CpuTransformPool {
    static inline int32_t next = 0;
    static inline std::vector<int32_t> freed;
    static inline std::map<int32_t, orv::Matrix4x4> written;
    static inline int writes = 0;

    static void Install() {
        next = 0;
        freed.clear();
        written.clear();
        writes = 0;
        orv::TransformGpu::takeSlot = [] { return next++; };
        orv::TransformGpu::freeSlot = [](int32_t slot) { freed.push_back(slot); };
        orv::TransformGpu::writeSlot = [](int32_t slot, const orv::Matrix4x4& m) {
            written[slot] = m;
            ++writes;
        };
    }
};

inline void ExpectNear(const orv::Vector3& actual, const orv::Vector3& expected, float tolerance = 1e-4f,
                       const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

/// Same rotation up to the sign of the quaternion.
inline void ExpectSameRotation(const orv::Quaternion& a, const orv::Quaternion& b, float tolerance = 1e-4f) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, tolerance) << a.ToString() << " vs " << b.ToString();
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { Orv::RegisterMainThread(); }
};

/// A fresh active scene, the object pool and a CPU transform pool.
class SceneWithPoolTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        CpuTransformPool::Install();
        orv::FactoryHub::Init();
        scene = new orv::Scene("test");
        Orv::SetActiveScene(scene);
    }
    void TearDown() override {
        delete scene;
        orv::FactoryHub::Shutdown();
    }
    orv::Scene* scene = nullptr;
};

}  // namespace scenetest
