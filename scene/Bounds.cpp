/*
 * Derives a mesh's bounds geometry. SetFromMinMax turns a min/max corner pair into the box size,
 * the centre and the radius of the sphere through the corners. ToWorldBox places the local box
 * through a transform's rotation, unsigned scale, origin and position. It then takes the
 * axis-aligned extent of the box's eight transformed corners.
 */
#include "scene/Bounds.h"

#include <algorithm>
#include <cmath>

#include "scene/Transform.h"

namespace orv {

void Bounds::SetFromMinMax(const Vector3& low, const Vector3& high) {
    const Vector3 extent = high - low;
    size = Vector3(std::fabs(extent.x), std::fabs(extent.y), std::fabs(extent.z));
    centre = (low + high) * 0.5f;
    // The radius is half the box diagonal. For example, low (0,0,0) and high (2,2,1) give centre
    // (1,1,0.5), toCorner (1,1,0.5) and radius sqrt(2.25) = 1.5.
    const Vector3 toCorner = high - centre;
    radius = std::sqrt(toCorner.x * toCorner.x + toCorner.y * toCorner.y + toCorner.z * toCorner.z);
}

void Bounds::ToWorldBox(const Bounds& bounds, const Transform& transform, Vector3& centre, Vector3& size) {
    const Vector3& s = transform.GetScale();
    const Vector3 a(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    const Matrix3x4& r = transform.rotationMatrix;
    // M = R with its axis columns scaled by |scale|; a rotation matrix has no translation.
    const Matrix3x4 m(Vector3(r[0], r[1], r[2]) * a.x, Vector3(r[3], r[4], r[5]) * a.y, Vector3(r[6], r[7], r[8]) * a.z,
                      Vector3());
    const Vector3 c = m.MultiplyPoint(bounds.centre - transform.GetOrigin());
    const Vector3 h = bounds.size * 0.5f;
    Vector3 e;
    // Each bit of `corner` picks the negative or positive half size on one axis. The per-axis
    // maximum over all eight transformed corners is the world half extent.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p((corner & 4) ? h.x : -h.x, (corner & 2) ? h.y : -h.y, (corner & 1) ? h.z : -h.z);
        const Vector3 q = m.MultiplyPoint(p);
        e = Vector3(std::max(e.x, q.x), std::max(e.y, q.y), std::max(e.z, q.z));
    }
    centre = c + transform.GetPosition();
    size = e * 2.0f;
}

}  // namespace orv
