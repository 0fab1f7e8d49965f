#pragma once
// Ray casts against caller-owned lists of 3D axis-aligned boxes, and the ray through a point of a
// camera's screen. Stateless apart from the caller's ray and hit list; callable from any thread
// on caller-owned data.
#include <cfloat>
#include <cstdint>
#include <vector>

#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace orv {

class Camera;

/// Base of the ray-cast colliders.
class GenericCollider {
public:
    virtual ~GenericCollider() = default;
    /// 0 for the base, 1 for AABB.
    virtual uint8_t GetKind() const { return 0; }
};

/// An axis-aligned box in world space.
class AABB : public GenericCollider {
public:
    /// Both corners at the origin.
    AABB() = default;
    /// The box between the lower corner `min` and the upper corner `max`.
    AABB(const Vector3& min, const Vector3& max) : min(min), max(max) {}
    AABB(const AABB& other) = default;
    AABB& operator=(const AABB& other) = default;
    uint8_t GetKind() const override { return 1; }

    Vector3 min{};  ///< lower corner
    Vector3 max{};  ///< upper corner
};

/// A half-line from `origin` along `direction`, cut at `maxDistance`.
struct Ray {
    /// The ray; `insideCountsAsHit` makes an origin inside a box (faces included) hit it at 0.
    Ray(const Vector3& origin, const Vector3& direction, float maxDistance = FLT_MAX, bool insideCountsAsHit = false)
        : origin(origin), direction(direction), maxDistance(maxDistance), insideCountsAsHit(insideCountsAsHit) {}

    Vector3 origin;                  ///< world point
    Vector3 direction;               ///< any non-zero direction; distances are in its lengths
    float maxDistance = FLT_MAX;     ///< hits farther than this are dropped
    bool insideCountsAsHit = false;  ///< see the constructor
    int tested = 0;                  ///< entries the casts have passed over (see Raycast)
};

/// One box hit by a ray.
struct RayHit {
    uint64_t index = static_cast<uint64_t>(-1);  ///< position of the box in the caller's list
    const GenericCollider* collider = nullptr;   ///< the list element (or its address)
    float distance = -1.0f;                      ///< along the ray, in direction lengths
    Vector3 point{};                             ///< origin + direction * distance
    Vector3 normal{};                            ///< outward normal of the face entered, or zero
};

/// Slab test of the ray against the box widened per axis by 0.0001 * (1 - direction). Returns
/// the entry distance (negative when the origin lies inside the widened box), or -1 for no hit;
/// writes the normal of the entry face into `normal` (the caller zeroes it first). With the
/// inside flag, an origin inside the box gives 0 and leaves the normal alone.
float IntersectRayAABB(const Ray& ray, const AABB& box, Vector3& normal);

/// Tests the boxes of the list in order (other collider kinds are passed over), appends each
/// hit, sorted by distance at the end; with all = false the first hit in list order ends the
/// cast. The hit list is cleared first. The ray's tested count grows by the entries passed over
/// (not the one whose hit ended the cast) and is not reset. Returns whether anything was hit.
bool Raycast(Ray& ray, const std::vector<GenericCollider*>& colliders, std::vector<RayHit>& hits, bool all);
/// The same over boxes held by value; the tested count starts at 0.
bool Raycast(Ray& ray, const std::vector<AABB>& boxes, std::vector<RayHit>& hits, bool all);
/// A ray of unlimited length without the inside flag.
bool Raycast(const Vector3& origin, const Vector3& direction, const std::vector<GenericCollider*>& colliders,
             std::vector<RayHit>& hits, bool all);
bool Raycast(const Vector3& origin, const Vector3& direction, const std::vector<AABB>& boxes,
             std::vector<RayHit>& hits, bool all);
/// The ray through `screenPoint` of the camera (see ScreenPointToRay).
bool Raycast(const sptr<Camera*>& camera, const Vector2& screenPoint, const std::vector<GenericCollider*>& colliders,
             std::vector<RayHit>& hits, bool all);
bool Raycast(const sptr<Camera*>& camera, const Vector2& screenPoint, const std::vector<AABB>& boxes,
             std::vector<RayHit>& hits, bool all);

/// The ray from the camera's world position through `screenPoint` in normalised device
/// coordinates (x and y in -1..1, y up), unit length, unlimited, without the inside flag.
/// An empty handle is fatal ("Value was nullptr").
Ray ScreenPointToRay(const sptr<Camera*>& camera, const Vector2& screenPoint);

}  // namespace orv
