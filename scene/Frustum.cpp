/*
 * Builds the six culling planes of a camera's view volume and tests world-space spheres and boxes
 * against them. FromCamera places the near and far planes along the camera's forward axis and
 * derives the four side planes from the orthographic size or from the field of view, with every
 * normal facing into the volume. TestBounds accepts a bound unless it lies wholly outside one of
 * the planes.
 */
#include "scene/Frustum.h"

#include <algorithm>
#include <cmath>

#include "core/Quaternion.h"
#include "scene/Camera.h"

namespace orv {

namespace {

// These are the plane testing orders; all_of stops at the first rejecting plane, so the order
// affects only how soon a miss is found, never the result.
constexpr int kSphereOrder[6] = {Frustum::kFar, Frustum::kNear, Frustum::kLeft, Frustum::kRight, Frustum::kTop,
                                 Frustum::kBottom};
constexpr int kBoxOrder[6] = {Frustum::kLeft, Frustum::kRight, Frustum::kTop, Frustum::kBottom, Frustum::kFar,
                              Frustum::kNear};

}  // namespace

Frustum Frustum::FromCamera(const Camera& camera, bool orthographic) {
    const Transform& t = camera.GetTransform();
    const Vector3 e = t.GetPosition(), f = t.GetForward(), r = t.GetRight(), u = t.GetUp();
    const float n = camera.GetNearPlane(), farDistance = camera.GetFarPlane();
    Frustum out;
    // Near's normal is forward and far's is backward, so both face the space between them.
    out.planes[kNear] = Plane::FromPointNormal(e + f * n, f);
    out.planes[kFar] = Plane::FromPointNormal(e + f * farDistance, -f);
    if (orthographic) {
        const Vector3 size = camera.GetOrthographicSize();
        const float hw = size.x / 2.0f, hh = size.y / 2.0f;
        // Orthographic side planes are parallel, each offset half the orthographic width or height
        // from the eye along right or up.
        out.planes[kRight] = Plane::FromPointNormal(e + r * hw, -r);
        out.planes[kLeft] = Plane::FromPointNormal(e - r * hw, r);
        out.planes[kTop] = Plane::FromPointNormal(e + u * hh, -u);
        out.planes[kBottom] = Plane::FromPointNormal(e - u * hh, u);
        return out;
    }
    const Vector2Int pixels = camera.GetPixelSize();
    const float aspect = static_cast<float>(pixels.x) / static_cast<float>(pixels.y);
    // The field of view is treated as horizontal, so `tangent` ends up as tan(fov / 2) / aspect.
    // Example: fov 90 on a 2:1 view gives tangent 0.5, and with far 100, hh is 50 and hw is 100.
    const float v = std::fabs(2.0f * std::atan(std::tan(camera.GetFov() * kDegreesToRadians / 2.0f) / aspect));
    const float tangent = std::tan(0.5f * v);
    const float hh = tangent * farDistance, hw = tangent * farDistance * aspect;
    const Vector3 c = f * farDistance;
    // Each side plane passes through the eye and contains a far-plane edge direction (c ± r·hw or
    // c ± u·hh); the order of the cross-product operands turns its normal inward.
    out.planes[kRight] = Plane::FromPointNormal(e, Vector3::Cross(c - r * hw, u).Normalized());
    out.planes[kLeft] = Plane::FromPointNormal(e, Vector3::Cross(u, c + r * hw).Normalized());
    out.planes[kTop] = Plane::FromPointNormal(e, Vector3::Cross(r, c - u * hh).Normalized());
    out.planes[kBottom] = Plane::FromPointNormal(e, Vector3::Cross(c + u * hh, r).Normalized());
    return out;
}

bool Frustum::TestBounds(const Camera*, const Transform& transform, const Bounds& bounds) const {
    if (bounds.kind == Bounds::kSphere) {
        const Vector3& scale = transform.GetScale();
        const Vector3 centre = transform.GetWorldMatrix3x4() * bounds.centre;
        // The radius grows by the largest scale axis, so non-uniform scaling never shrinks the
        // sphere below the object.
        const float radius = bounds.radius * std::max({scale.x, scale.y, scale.z});
        return std::all_of(std::begin(kSphereOrder), std::end(kSphereOrder),
                           [&](int i) { return planes[i].SignedDistance(centre) > -radius; });
    }
    if (bounds.kind == Bounds::kBox) {
        Vector3 centre, size;
        Bounds::ToWorldBox(bounds, transform, centre, size);
        const Vector3 ext = size * 0.5f;
        return std::all_of(std::begin(kBoxOrder), std::end(kBoxOrder), [&](int i) {
            const Vector3& nrm = planes[i].normal;
            // `reach` is the half-extent projected onto the normal. Example: extents (1, 2, 3)
            // against normal (0, 1, 0) give 2, so the box is culled only when its centre lies more
            // than 2 behind that plane.
            const float reach = ext.x * std::fabs(nrm.x) + ext.y * std::fabs(nrm.y) + ext.z * std::fabs(nrm.z);
            return planes[i].SignedDistance(centre) >= -reach;
        });
    }
    // Any other kind of bounds counts as visible.
    return true;
}

}  // namespace orv
