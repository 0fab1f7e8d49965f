#pragma once
// Immediate-mode debug drawing: during a frame any code adds world-space lines, wire cubes, wire
// spheres and mesh wireframes in the current colour; they gather in one engine-wide Drawing,
// SubmitDraw hands them to the GPU once per frame, and ClearDraw throws them away at the start
// of the next. Nothing is kept between frames unless drawn again.
//
//     orv::Debug::SetColor(1, 0, 0, 1);
//     orv::Debug::DrawLine(a, b);          // red
//     orv::Debug::DrawSphere(centre, 2.0f);
//
// The accumulation below is plain CPU data. Turning it into GPU meshes and instances is the
// upload's job (`uploadDrawing`), so everything here runs and is tested without a device.
// Main thread only: nothing here is synchronised.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Fatal.h"
#include "core/Quaternion.h"
#include "core/Sptr.h"
#include "core/Vector3.h"
#include "gpu/VertexStructure.h"
#include "ui/TextMesh.h"

namespace orv {
class Mesh;
}

namespace orv::Debug {

/// One end of a line segment: 28 bytes, tightly packed (POSITION_0 at 0, COLOR_0 at 12).
struct LineVertex {
    Vector3 position;
    Color color;
};
static_assert(sizeof(LineVertex) == 28, "the debug line layout is 28 bytes");

/// One wire box: the unit cube scaled by `scale` (full edge lengths), turned by `rotation` and
/// centred on `position`, in `color`.
struct WireCube {
    Vector3 position;
    Vector3 scale;
    Quaternion rotation;
    Color color;
};

/// Draw calls refused after this many SubmitDraw calls without a ClearDraw.
inline constexpr int32_t kMaxFramesWithoutClear = 200;
/// Segments per wire circle of a sphere.
inline constexpr int kSphereSegments = 50;

/// Everything drawn since the last ClearDraw.
struct Drawing {
    /// SubmitDraw calls since the last ClearDraw, never above kMaxFramesWithoutClear.
    int32_t framesSinceClear = 0;
    /// The colour of the next draw call; white at creation and after every SubmitDraw.
    Color color{1, 1, 1, 1};
    /// The layout of LineVertex, for the line mesh.
    VertexStructure lineStructure{28, {POSITION_0, COLOR_0}};
    std::vector<LineVertex> lineVertices;
    /// A line list: two indices per segment, each below lineVertices.size().
    std::vector<uint32_t> lineIndices;
    std::vector<WireCube> cubes;
    /// The labels' quads in the normalised -1..1 space of the overlay canvas, with their
    /// triangle indices (each below textVertices.size()).
    std::vector<TextVertex> textVertices;
    std::vector<uint32_t> textIndices;
};

/// The drawing; empty until the first draw, colour or clear call.
inline sptr<Drawing*> drawing;

/// The per-frame upload of the drawing to the GPU (line mesh, cube instances); installed by the
/// renderer side of the debug tools. While null, SubmitDraw only advances the frame counter.
inline void (*uploadDrawing)(Drawing& drawing) = nullptr;

/// The drawing, created when the handle is empty.
Drawing& GetDrawing();
/// True (after logging the guard's error) once kMaxFramesWithoutClear frames passed without a
/// ClearDraw; draw calls then draw nothing.
bool DrawingOverflow();

/// One segment between two world positions.
void DrawLine(const Vector3& from, const Vector3& to);
void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2);
/// A wire box centred on `position`, `scale` the edge length per axis, `rotation` Euler degrees.
void DrawCube(const Vector3& position, const Vector3& scale, const Vector3& rotation);
/// Three axis circles of `radius` around `centre` and, with a perspective main camera, a fourth
/// one facing the camera at 0.3 times the colour's alpha: 400 vertices, 300 without.
void DrawSphere(const Vector3& centre, float radius);
/// The wireframe of a kept mesh's triangles placed by position, scale and Euler degrees.
/// A mesh without CPU data, an index count that is not a multiple of 3, or an index naming no
/// vertex logs an error and draws nothing. An empty handle draws nothing, silently.
void DrawMesh(const sptr<Mesh*>& mesh, const Vector3& position, const Vector3& scale, const Vector3& rotation);

/// A label of lines `size` x 0.2 high, centred on the projection of `position` through the main
/// camera with its first baseline there, in the current colour, in the debug font. Nothing
/// without a main camera or a debug font; a point behind the camera lands off screen.
void DrawText(const std::string& text, const Vector3& position, float size);

/// The current colour.
Color GetColor();
void SetColor(const Color& color);
void SetColor(float r, float g, float b, float a);

/// Once per frame after the frame's callbacks: counts the frame, uploads, resets the colour to
/// white. Does nothing before the drawing exists.
void SubmitDraw();
/// Start of every frame (applications may call it again): empties the drawing and restarts the
/// guard. The colour stays.
void ClearDraw();
/// Releases the drawing (engine shutdown).
void DestroyDrawing();
/// Reserved for a drawing of `what` that does not exist yet: creates the drawing, then fails
/// fatally with "not implemented".
template <class T>
[[noreturn]] void DrawPlaceholder(T& what) {
    (void)what;
    GetDrawing();
    FatalError("not implemented");
}

/// Points the physics' and the octrees' debug drawer (talPhys::debugDraw) at these functions.
void InstallDrawHooks();

}  // namespace orv::Debug
