#pragma once
#include "core/Plane.h"
#include "core/Vector3.h"
#include "scene/Bounds.h"

namespace orv {

class Camera;
class Transform;

/// A camera's view volume: six planes with inward normals, in the order top (0), bottom (1),
/// left (2), right (3), near (4), far (5). The tests are conservative: they reject only what
/// lies wholly behind one plane.
class Frustum {
public:
    /// A world-space box: half extents, then centre.
    struct Box {
        Vector3 halfExtents;
        Vector3 centre;
    };
    static constexpr int kTop = 0, kBottom = 1, kLeft = 2, kRight = 3, kNear = 4, kFar = 5;

    /// Six default planes.
    Frustum() = default;
    Frustum(const Frustum&) = default;
    Frustum& operator=(const Frustum&) = default;

    /// The volume of the camera's current transform, planes and size; orthographic or
    /// perspective by `orthographic`.
    static Frustum FromCamera(const Camera& camera, bool orthographic);
    /// Whether `bounds` placed by `transform` may be visible. Kind 0 always passes; a sphere
    /// passes a plane when its signed distance is above -radius, a box when it is at least
    /// -reach.
    bool TestBounds(const Camera* camera, const Transform& transform, const Bounds& bounds) const;

    Plane planes[6];
};

}  // namespace orv
