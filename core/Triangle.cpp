/*
 * Computes barycentric weights and inside tests in the xy plane; the 3D overloads drop z and reuse
 * the 2D ones.
 */
#include "core/Triangle.h"

namespace orv {

namespace {

Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

}  // namespace

Vector3 Barycentric(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
    // d is zero for a degenerate triangle. With a=(0,0), b=(1,0), c=(0,1): d is 1, and p=a gives
    // weights (1, 0, 0).
    const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    const float l1 = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
    const float l2 = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
    return {l1, l2, 1.0f - l1 - l2};
}

Vector3 Barycentric(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p) {
    return Barycentric(XY(a), XY(b), XY(c), XY(p));
}

// Points on an edge give a zero weight and count as inside.
bool PointInTriangle(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
    const Vector3 weights = Barycentric(a, b, c, p);
    // Written as >= so that NaN weights fail every test.
    return weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f;
}

bool PointInTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p) {
    return PointInTriangle(XY(a), XY(b), XY(c), XY(p));
}

}  // namespace orv
