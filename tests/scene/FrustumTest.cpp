// The view frustum: plane rules, sphere and box tests for perspective and orthographic cameras,
// their boundary cases, and agreement with GLM's clip volume.
#include <gtest/gtest.h>

#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "scene/Bounds.h"
#include "scene/Frustum.h"
#include "scene/Transform3D.h"
#include "tests/scene/CameraSupport.h"

namespace {

using orv::Bounds;
using orv::Camera;
using orv::Frustum;
using orv::Vector3;

// Fixture whose builders fill Bounds in its member order: kind, size, centre, radius; a sphere
// leaves size empty and a box has radius 0.
class FrustumTest : public scenetest::CameraSceneTest {
protected:
    static Bounds Sphere(const Vector3& centre, float radius) { return {Bounds::kSphere, {}, centre, radius}; }
    static Bounds Box(const Vector3& centre, const Vector3& size) { return {Bounds::kBox, size, centre, 0}; }
};

TEST(PlaneTest, PointNormalAndSignedDistance) {
    // The distance is the dot of the point with the normal as given, (0,2,0)·(0,2,0) = 4, and
    // SignedDistance of (5,3,1) is 6 − 4 = 2, so a normal that is not unit length scales every
    // distance.
    const orv::Plane plane = orv::Plane::FromPointNormal(Vector3(0, 2, 0), Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(plane.distance, 4.0f);
    EXPECT_FLOAT_EQ(plane.SignedDistance(Vector3(5, 3, 1)), 2.0f);  // not normalised
    // A default plane faces up, along +y.
    EXPECT_EQ(orv::Plane().normal, Vector3(0, 1, 0));
}

TEST_F(FrustumTest, PerspectiveSpheresAndBoxes) {
    auto camera = Camera::Create(1600, 900, 0);  // fov 80, 16:9, near 0.1, far 1000, looking down -z
    camera->Update();
    const Frustum& f = camera->frustum;
    orv::Transform3D placed;
    struct Case {
        Bounds bounds;
        bool visible;
        const char* what;
    };
    // The far plane sits at z = −1000: a sphere centred 0.5 beyond it with radius 1 still reaches
    // it, one with radius 0.4 does not; Bounds{} has kind 0 and counts as visible.
    const Case cases[] = {
        {Sphere(Vector3(0, 0, -1000.5f), 1.0f), true, "beyond the far plane by less than its radius"},
        {Sphere(Vector3(0, 0, -1000.5f), 0.4f), false, "beyond the far plane"},
        {Sphere(Vector3(0, 0, 5), 1.0f), false, "behind the camera"},
        {Sphere(Vector3(0, 0, -10), 0.0f), true, "on the axis"},
        {Sphere(Vector3(100, 0, -10), 1.0f), false, "far to the right"},
        {Box(Vector3(0, 0, -50), Vector3(1, 1, 1)), true, "box ahead"},
        {Box(Vector3(0, 0, 50), Vector3(1, 1, 1)), false, "box behind"},
        {Bounds{}, true, "no bounds"},
    };
    // placed is left at its defaults for every case here.
    for (const Case& c : cases) EXPECT_EQ(f.TestBounds(nullptr, placed, c.bounds), c.visible) << c.what;
    // Kind 0 passes wherever the transform is.
    placed.SetPosition(Vector3(0, 0, 1e6f));
    EXPECT_TRUE(f.TestBounds(nullptr, placed, Bounds{}));
}

TEST_F(FrustumTest, PerspectivePlanesAgreeWithTheGlmClipVolume) {
    auto camera = Camera::Create(1280, 720, 0);
    camera->SetPosition(Vector3(4, -2, 9));
    camera->SetRotation(orv::Quaternion::Euler(15, -60, 5));
    camera->Update();
    // Sampled points go through the camera's view-projection; a point is inside when |x| and |y|
    // are below w and z is above −w, each by a margin of 2% of |w|, and w exceeds 0.2 so points at
    // the eye are left out. No far bound is checked.
    const glm::mat4 clip = scenetest::ToGlm(camera->sceneBlock.viewProjection);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> spread(-60.0f, 60.0f);
    int checked = 0;
    for (int i = 0; i < 2000; ++i) {
        const Vector3 p(spread(rng), spread(rng), spread(rng));
        const glm::vec4 c = clip * glm::vec4(p.x, p.y, p.z, 1.0f);
        const float margin = 0.02f * std::abs(c.w);
        const bool inside = std::abs(c.x) < c.w - margin && std::abs(c.y) < c.w - margin && c.z > -c.w + margin && c.w > 0.2f;
        const bool outside = std::abs(c.x) > c.w + margin || std::abs(c.y) > c.w + margin || c.w < -0.2f;
        if (!inside && !outside) continue;  // too close to a face to decide
        bool allPass = true;
        // A point passes only when it lies on the non-negative side of every plane, so all planes
        // must face inward.
        for (const orv::Plane& plane : camera->frustum.planes) allPass = allPass && plane.SignedDistance(p) >= 0.0f;
        EXPECT_EQ(allPass, inside) << p.ToString();
        ++checked;
    }
    // Makes sure the margins did not discard most of the 2000 samples and leave the comparison
    // nearly empty.
    EXPECT_GT(checked, 1000);
}

TEST_F(FrustumTest, OrthographicBoundariesAndScaledSpheres) {
    auto camera = Camera::Create(100, 100, 0);
    camera->SetOrthographic(true);  // 2 x 2 by default
    camera->Update();
    const Frustum& f = camera->frustum;
    orv::Transform3D placed;
    // With a 2 × 2 view the sides stand at x = ±1, so radius-0 spheres at 0.5 and 1.5 land inside
    // and outside.
    EXPECT_TRUE(f.TestBounds(nullptr, placed, Sphere(Vector3(0.5f, 0, -5), 0)));
    EXPECT_FALSE(f.TestBounds(nullptr, placed, Sphere(Vector3(1.5f, 0, -5), 0)));
    // Exactly on a side: signed distance 0 is not above -0.
    EXPECT_FALSE(f.TestBounds(nullptr, placed, Sphere(Vector3(1.0f, 0, -5), 0)));
    // A box whose reach exactly meets the plane passes (inclusive).
    EXPECT_TRUE(f.TestBounds(nullptr, placed, Box(Vector3(1.5f, 0, -5), Vector3(1, 1, 1))));
    // Half of size 1 is 0.5, so the box at 1.5 reaches x = 1.0 exactly, while the one at 1.6 stops
    // at 1.1, outside.
    EXPECT_FALSE(f.TestBounds(nullptr, placed, Box(Vector3(1.6f, 0, -5), Vector3(1, 1, 1))));
    // A sphere of radius 1 on an object scaled (1, 3, 2) is tested with radius 3.
    placed.SetScale(Vector3(1, 3, 2));
    // The side x = 1 is 2.5 from centre 3.5, within radius 3, and 3.5 from centre 4.5, beyond it;
    // the x scale of 1 leaves the centre's x where it is.
    EXPECT_TRUE(f.TestBounds(nullptr, placed, Sphere(Vector3(3.5f, 0, -5), 1)));
    EXPECT_FALSE(f.TestBounds(nullptr, placed, Sphere(Vector3(4.5f, 0, -5), 1)));
}

TEST_F(FrustumTest, WorldBoxOfBounds) {
    orv::Transform3D t;
    Vector3 centre, size;
    const Bounds cube = Box(Vector3(), Vector3(1, 1, 1));
    // A negative scale axis still gives a positive size: |−2| = 2.
    t.SetScale(Vector3(-2, 3, 4));
    Bounds::ToWorldBox(cube, t, centre, size);
    scenetest::ExpectNear(size, Vector3(2, 3, 4));
    t.SetScale(Vector3(1, 2, 1));
    // Turning the 1 × 2 × 1 box by 90° about z swaps its x and y extents.
    t.SetRotation(0, 0, 90);
    Bounds::ToWorldBox(cube, t, centre, size);
    scenetest::ExpectNear(size, Vector3(2, 1, 1));
    t.SetRotation(0, 0, 0);
    t.SetScale(Vector3(1, 1, 1));
    // The origin is taken off the position, so the centre ends at 10 − 0.5 = 9.5.
    t.SetOrigin(Vector3(0.5f, 0, 0));
    t.SetPosition(Vector3(10, 0, 0));
    Bounds::ToWorldBox(cube, t, centre, size);
    scenetest::ExpectNear(centre, Vector3(9.5f, 0, 0));
}

}  // namespace
