// Ray casts against boxes: the slab test with its margin, inside origins, list order against
// distance order, tested counts, and the ray through a screen point.
#include <gtest/gtest.h>

#include "scene/Raycast.h"
#include "tests/scene/CameraSupport.h"

namespace {

using orv::AABB;
using orv::Ray;
using orv::RayHit;
using orv::Vector3;

// The unit box from (0, 0, 0) to (1, 1, 1) that every slab case and the inside-origin casts are
// tested against.
const AABB kUnit(Vector3(0, 0, 0), Vector3(1, 1, 1));

TEST(RaycastTest, SlabTestCases) {
    // One ray with the entry distance and entry normal it must produce; what labels the failure
    // message.
    struct Case {
        Ray ray;
        float distance;  // -1: no hit
        Vector3 normal;
        const char* what;
    };
    // Worked distances: from x = -5 heading +x the face x = 0 is exactly 5 away. From x = 6
    // heading -x the face x = 1 is also 5 away but 4.9998 is expected, and from y = 5 heading down
    // the face y = 1 is 4 away but 3.9998 is expected. So only these entries come back 0.0002
    // short. Each normal points out of the entered face, against the ray. A maximum distance of 4
    // ends before the face at 5. The fourth Ray argument, true, lets an inside origin count as a
    // hit at 0.
    const Case cases[] = {
        {Ray(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0)), 5.0f, Vector3(-1, 0, 0), "along +x: no margin"},
        {Ray(Vector3(6, 0.5f, 0.5f), Vector3(-1, 0, 0)), 4.9998f, Vector3(1, 0, 0), "along -x: margin 0.0002"},
        {Ray(Vector3(0.5f, 5, 0.5f), Vector3(0, -1, 0)), 3.9998f, Vector3(0, 1, 0), "from above"},
        {Ray(Vector3(5, 0.5f, 0.5f), Vector3(1, 0, 0)), -1.0f, Vector3(), "box behind the origin"},
        {Ray(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0), 4.0f), -1.0f, Vector3(), "beyond the maximum distance"},
        {Ray(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), FLT_MAX, true), 0.0f, Vector3(), "inside, counted"},
        {Ray(Vector3(-5, 3, 0.5f), Vector3(1, 0, 0)), -1.0f, Vector3(), "passes above"},
    };
    // Misses only check the sign of the result, so the normal is left unchecked for them.
    for (const Case& c : cases) {
        Vector3 normal;
        const float d = orv::IntersectRayAABB(c.ray, kUnit, normal);
        // Any negative distance counts as a miss, not only -1.
        if (c.distance < 0.0f) {
            EXPECT_LT(d, 0.0f) << c.what;
            continue;
        }
        EXPECT_NEAR(d, c.distance, 1e-5f) << c.what;
        EXPECT_EQ(normal, c.normal) << c.what;
    }
    // Inside without the flag: a negative entry distance, which the casts treat as no hit.
    std::vector<RayHit> hits;
    // The origin-and-direction overload builds a ray without the flag, so an origin inside the box
    // returns false.
    EXPECT_FALSE(orv::Raycast(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), std::vector<AABB>{kUnit}, hits, true));
    Ray inside(Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), FLT_MAX, true);
    // With the flag, the inside hit is kept at distance 0 with a zero normal.
    ASSERT_TRUE(orv::Raycast(inside, std::vector<AABB>{kUnit}, hits, true));
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].normal, Vector3());
}

TEST(RaycastTest, FirstHitInListOrderAndTestedCounts) {
    // The boxes are listed far (x 20..21), off the ray (y 5..6, never hit) and near (x 10..11), so
    // list order and distance order disagree.
    const std::vector<AABB> boxes = {AABB(Vector3(20, 0, 0), Vector3(21, 1, 1)), AABB(Vector3(0, 5, 0), Vector3(1, 6, 1)),
                                     AABB(Vector3(10, 0, 0), Vector3(11, 1, 1))};
    Ray ray(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0));
    std::vector<RayHit> hits;
    // The last argument chooses first hit in list order (false) or every hit sorted by distance
    // (true).
    ASSERT_TRUE(orv::Raycast(ray, boxes, hits, false));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].index, 0u) << "the first box in list order, not the nearest";
    EXPECT_EQ(hits[0].collider, &boxes[0]);
    // The point is origin plus direction times 25: (-5 + 25, 0.5, 0.5) = (20, 0.5, 0.5).
    EXPECT_EQ(hits[0].point, Vector3(20, 0.5f, 0.5f));
    // The first-hit pass over a value list leaves tested at 0, while the all-hits pass below
    // counts all three boxes, the missed one included.
    EXPECT_EQ(ray.tested, 0);
    ASSERT_TRUE(orv::Raycast(ray, boxes, hits, true));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].index, 2u) << "sorted by distance";
    EXPECT_EQ(hits[1].index, 0u);
    EXPECT_EQ(ray.tested, 3) << "value lists start the count at 0";

    // Pointer lists skip other kinds and keep adding to the count.
    orv::GenericCollider other;
    AABB near(Vector3(2, 0, 0), Vector3(3, 1, 1));
    const std::vector<orv::GenericCollider*> pointers = {&other, &near};
    Ray counted(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0));
    ASSERT_TRUE(orv::Raycast(counted, pointers, hits, false));
    EXPECT_EQ(hits[0].collider, &near);
    EXPECT_EQ(counted.tested, 1);
    orv::Raycast(counted, pointers, hits, true);
    // The count carries on from 1 and grows by 2 to 3, whereas the value list above restarted at
    // 0.
    EXPECT_EQ(counted.tested, 3);
    // An empty list returns false and clears hits, so earlier results do not linger.
    EXPECT_FALSE(orv::Raycast(counted, std::vector<orv::GenericCollider*>{}, hits, true));
    EXPECT_TRUE(hits.empty());
    // A default RayHit marks no hit: the index has every bit set and the distance is -1.
    EXPECT_EQ(RayHit().index, static_cast<uint64_t>(-1));
    EXPECT_EQ(RayHit().distance, -1.0f);
}

class ScreenRayTest : public scenetest::CameraSceneTest {};

TEST_F(ScreenRayTest, RayThroughTheScreenHitsWhatTheCameraShowsThere) {
    auto camera = orv::Camera::Create(1280, 720, 0);
    camera->SetPosition(Vector3(3, 4, 10));
    camera->SetRotation(orv::Quaternion::Euler(-10, 20, 0));
    camera->Update();
    // Each target is projected to the screen and cast back through the same point.
    for (const Vector3 target : {Vector3(3, 4, 0), Vector3(-2, 1, -5), Vector3(6, 0, 2)}) {
        const orv::Vector4 ndc = camera->WorldToScreenPoint(target);
        // Only x and y of the projected point are used.
        const Ray ray = orv::ScreenPointToRay(camera, orv::Vector2(ndc.x, ndc.y));
        EXPECT_EQ(ray.origin, camera->GetPosition());
        // The direction must be unit length: its dot with itself is 1.
        EXPECT_NEAR(ray.direction.Dot(ray.direction), 1.0f, 1e-4f);
        const Vector3 expected = (target - camera->GetPosition()).Normalized();
        // The looser 1e-3 tolerance absorbs the round trip through the projection.
        scenetest::ExpectNear(ray.direction, expected, 1e-3f, target.ToString().c_str());
        std::vector<RayHit> hits;
        // A box of half-size 0.1 around the target, so a ray through the target must enter it.
        const AABB box(target - Vector3(0.1f, 0.1f, 0.1f), target + Vector3(0.1f, 0.1f, 0.1f));
        // The camera-and-screen-point overload must cast the same ray and hit the box.
        EXPECT_TRUE(orv::Raycast(camera, orv::Vector2(ndc.x, ndc.y), std::vector<AABB>{box}, hits, true));
    }
}

}  // namespace
