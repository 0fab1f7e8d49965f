#pragma once
#include <cstdint>

#include "core/Vector3.h"

namespace orv {

class Transform;

/// Bounds of a mesh in its local space: nothing, a sphere or a box.
struct Bounds {
    /// Values of `kind`.
    static constexpr uint32_t kNone = 0, kSphere = 1, kBox = 2;

    uint32_t kind = kNone;
    Vector3 size{};    ///< full box size
    Vector3 centre{};  ///< box and sphere centre
    float radius = 0;  ///< sphere radius

    /// A sphere with every other field 0: what a mesh starts with.
    void Reset() { *this = Bounds{kSphere}; }
    /// Size, centre and radius of the box from `low` to `high` (the kind is kept).
    void SetFromMinMax(const Vector3& low, const Vector3& high);

    /// The world-space axis-aligned box around the bounds' box placed by `transform` (its scale,
    /// with the sign dropped, its rotation, its origin and its position): centre and full size.
    static void ToWorldBox(const Bounds& bounds, const Transform& transform, Vector3& centre, Vector3& size);
};

}  // namespace orv
