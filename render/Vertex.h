#pragma once
// The default 32-byte mesh vertex and the texture-coordinate corners of an atlas cell.
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace orv {

/// A vertex of the default layout (POSITION_0, NORMAL_0, UV_0; 32 bytes): copied into and out of
/// vertex arrays byte for byte.
struct Vertex {
    Vector3 position;  ///< object space
    Vector3 normal;
    Vector2 uv;        ///< v grows upward

    Vertex() = default;
    /// Note the argument order: position, uv, normal (stored in field order).
    Vertex(const Vector3& position, const Vector2& uv, const Vector3& normal)
        : position(position), normal(normal), uv(uv) {}
};
static_assert(sizeof(Vertex) == 32, "the default layout is 32 bytes");

/// The texture coordinates of one atlas cell, corner i belonging to vertex i of the built-in
/// quad: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
struct UVQuad {
    Vector2 corners[4];

    /// Corner `i`, 0 to 3 (not range-tested).
    Vector2& operator[](int i) { return corners[i]; }
    const Vector2& operator[](int i) const { return corners[i]; }
};

}  // namespace orv
