#pragma once
#include "core/Vector3.h"

namespace orv {

/// A plane n·p = distance with unit normal n. Four floats, copied as they stand.
struct Plane {
    Vector3 normal;         ///< Unit normal.
    float distance = 0.0f;  ///< Signed distance of the plane from the origin along the normal.
};

}  // namespace orv
