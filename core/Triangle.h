#pragma once
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace orv {

/// Barycentric weights (l1, l2, 1 - l1 - l2) of p in the triangle a, b, c, on x and y only.
/// A degenerate triangle divides by zero and gives infinite or NaN weights.
Vector3 Barycentric(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p);
Vector3 Barycentric(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p);

/// Whether p lies in the triangle a, b, c on x and y (all three weights >= 0, so edges and
/// vertices count as inside). Degenerate triangles and NaN give false.
bool PointInTriangle(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p);
bool PointInTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p);

}  // namespace orv
