#pragma once
#include "core/Vector3.h"

namespace orv {

/// A plane n·p = distance. Four floats, copied as they stand. The normal is taken as given
/// (not normalised); signed distances are in units of its length.
struct Plane {
    Vector3 normal{0.0f, 1.0f, 0.0f};  ///< Normal; (0, 1, 0) by default.
    float distance = 0.0f;             ///< n·p of any point p on the plane.

    /// The plane through `point` with normal `n` (not normalised).
    static constexpr Plane FromPointNormal(const Vector3& point, const Vector3& n) { return {n, n.Dot(point)}; }
    /// normal·p - distance: positive on the side the normal points to.
    constexpr float SignedDistance(const Vector3& p) const { return normal.Dot(p) - distance; }
};

}  // namespace orv
