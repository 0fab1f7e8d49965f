/*
 * Implements the box ray casts declared alongside. Every list form funnels into one loop that
 * slab-tests each entry, collects hits and sorts them by distance. The origin-and-direction and
 * camera forms only build a Ray first. The slab test widens the box slightly per axis and takes
 * the entry-face normal from the axis whose slab set the entry distance. The camera form
 * unprojects a screen point through the inverse projection and view matrices.
 */
#include "scene/Raycast.h"

#include <algorithm>
#include <cmath>

#include "core/Matrix4x4.h"
#include "core/Vector4.h"
#include "scene/Camera.h"

namespace orv {

namespace {

// Base widening of the box faces, scaled per axis by (1 - direction component): 0 for a component
// of 1, 0.0001 for 0 and 0.0002 for -1.
constexpr float kMargin = 0.0001f;

float Component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The unit axis vector of `axis` times `sign`.
Vector3 AxisNormal(int axis, float sign) {
    Vector3 n;
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    return n;
}

bool Inside(const Vector3& p, const AABB& box) {
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
           p.z <= box.max.z;
}

// Tests one box and appends its hit; true when it was hit.
bool TestBox(const Ray& ray, const AABB& box, uint64_t index, std::vector<RayHit>& hits) {
    Vector3 normal;
    const float distance = IntersectRayAABB(ray, box, normal);
    if (distance < 0.0f) return false;
    hits.push_back({index, &box, distance, ray.origin + ray.direction * distance, normal});
    return true;
}

// The shared loop of both list forms: `boxAt(i)` is the box of entry i, or null for another kind.
template <class BoxAt>
bool Cast(Ray& ray, size_t count, BoxAt boxAt, std::vector<RayHit>& hits, bool all) {
    hits.clear();
    for (size_t i = 0; i < count; ++i) {
        const AABB* box = boxAt(i);
        // Entries with no box (another collider kind, or a null pointer, which dynamic_cast also
        // turns into null) are not tested but still count toward tested.
        const bool hit = box != nullptr && TestBox(ray, *box, i, hits);
        // In first-hit mode the loop leaves before incrementing tested, so the hitting entry is
        // not counted, and the single hit is the first in list order, not necessarily the nearest.
        if (hit && !all) break;
        ++ray.tested;
    }
    // Sorting after the loop means that with all = true the hits come back nearest first whatever
    // the list order.
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return !hits.empty();
}

}  // namespace

float IntersectRayAABB(const Ray& ray, const AABB& box, Vector3& normal) {
    if (ray.insideCountsAsHit && Inside(ray.origin, box)) return 0.0f;
    float low[3], high[3];
    float tNear = -FLT_MAX, tFar = FLT_MAX;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = Component(ray.direction, axis), o = Component(ray.origin, axis);
        // Example: origin 0, direction (1,1,1), box (2,2,2) to (3,3,3): margin is 0, and low = 2
        // and high = 3 on every axis, so tNear = 2, tFar = 3 and the hit is at distance 2.
        const float margin = kMargin * (1.0f - d);
        low[axis] = (Component(box.min, axis) - margin - o) / d;
        high[axis] = (Component(box.max, axis) + margin - o) / d;
        // tNear is the latest slab entry and tFar the earliest slab exit; taking min and max of
        // low and high covers negative direction components, where low is the far side.
        tNear = std::max(tNear, std::min(low[axis], high[axis]));
        tFar = std::min(tFar, std::max(low[axis], high[axis]));
    }
    // Rejects boxes wholly behind the origin, slabs that never overlap, and entries beyond
    // maxDistance; a negative tNear with tFar >= 0 means the origin is inside, and it is returned
    // as it is.
    if (tFar < 0.0f || tNear > tFar || tNear > ray.maxDistance) return -1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // The normal comes from the first axis whose slab gives tNear, with low checked before
        // high; in the example axis 0's low matches, giving (-1,0,0). When no axis matches
        // exactly, normal is left untouched.
        if (low[axis] == tNear) {
            normal = AxisNormal(axis, -1.0f);
            break;
        }
        if (high[axis] == tNear) {
            normal = AxisNormal(axis, 1.0f);
            break;
        }
    }
    return tNear;
}

bool Raycast(Ray& ray, const std::vector<GenericCollider*>& colliders, std::vector<RayHit>& hits, bool all) {
    return Cast(ray, colliders.size(), [&](size_t i) { return dynamic_cast<const AABB*>(colliders[i]); }, hits, all);
}

bool Raycast(Ray& ray, const std::vector<AABB>& boxes, std::vector<RayHit>& hits, bool all) {
    // Only this by-value form resets tested; the collider form keeps counting across calls.
    ray.tested = 0;
    return Cast(ray, boxes.size(), [&](size_t i) { return &boxes[i]; }, hits, all);
}

bool Raycast(const Vector3& origin, const Vector3& direction, const std::vector<GenericCollider*>& colliders,
             std::vector<RayHit>& hits, bool all) {
    Ray ray(origin, direction);
    return Raycast(ray, colliders, hits, all);
}

bool Raycast(const Vector3& origin, const Vector3& direction, const std::vector<AABB>& boxes,
             std::vector<RayHit>& hits, bool all) {
    Ray ray(origin, direction);
    return Raycast(ray, boxes, hits, all);
}

bool Raycast(const sptr<Camera*>& camera, const Vector2& screenPoint, const std::vector<GenericCollider*>& colliders,
             std::vector<RayHit>& hits, bool all) {
    Ray ray = ScreenPointToRay(camera, screenPoint);
    return Raycast(ray, colliders, hits, all);
}

bool Raycast(const sptr<Camera*>& camera, const Vector2& screenPoint, const std::vector<AABB>& boxes,
             std::vector<RayHit>& hits, bool all) {
    Ray ray = ScreenPointToRay(camera, screenPoint);
    return Raycast(ray, boxes, hits, all);
}

Ray ScreenPointToRay(const sptr<Camera*>& camera, const Vector2& screenPoint) {
    const Camera& cam = *camera;
    // Unprojects the point on the near plane (z = -1); setting w to 0 then makes the view inverse
    // treat it as a direction, so translation is dropped and the ray starts at the camera position
    // instead.
    Vector4 v = cam.projection.Inverse() * Vector4(screenPoint.x, screenPoint.y, -1.0f, 1.0f);
    v.z = -1.0f;
    v.w = 0.0f;
    v = cam.view.Inverse() * v;
    v = v.Normalized();
    Vector3 direction = v.ToVector3();
    if (v.w != 0.0f) direction = direction / v.w;
    return Ray(cam.GetTransform().GetPosition(), direction);
}

}  // namespace orv
