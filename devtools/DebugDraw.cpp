#include "devtools/DebugDraw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Log.h"
#include "core/Matrix3x4.h"
#include "core/StringUtil.h"
#include "devtools/DebugOverlay.h"
#include "physics/DebugDraw.h"
#include "render/Mesh.h"
#include "scene/Camera.h"
#include "ui/Font.h"

namespace orv::Debug {

namespace {

// Appends one segment in `color` with its own two vertices.
void AppendSegment(Drawing& d, const Vector3& from, const Vector3& to, const Color& color) {
    const uint32_t first = static_cast<uint32_t>(d.lineVertices.size());
    d.lineVertices.push_back({from, color});
    d.lineVertices.push_back({to, color});
    d.lineIndices.push_back(first);
    d.lineIndices.push_back(first + 1);
}

// Point i of a circle of `radius` (i = kSphereSegments closes it); `plane` picks the axes:
// 0 YZ, 1 XZ, 2 XY.
Vector3 CirclePoint(int plane, int i, float radius) {
    const float angle = static_cast<float>(i) / static_cast<float>(kSphereSegments) * 6.2831855f;
    const float s = std::sin(angle) * radius, c = std::cos(angle) * radius;
    switch (plane) {
        case 0: return {0.0f, s, c};
        case 1: return {s, 0.0f, c};
        default: return {s, c, 0.0f};
    }
}

// The circle in `plane`, each point turned by `turn` and moved to `centre`.
void AppendCircle(Drawing& d, const Vector3& centre, float radius, int plane, const Matrix3x4& turn, const Color& color) {
    for (int i = 0; i < kSphereSegments; ++i)
        AppendSegment(d, centre + turn * CirclePoint(plane, i, radius), centre + turn * CirclePoint(plane, i + 1, radius),
                      color);
}

// The rotation that turns the XY plane to face a camera at `eye`. A camera on the sphere's z
// line (or at its centre) gives no usable axis: the XY circle already faces it, so it stays.
Matrix3x4 FacingTurn(const Vector3& centre, const Vector3& eye) {
    const Vector3 forward(0.0f, 0.0f, 1.0f);
    const Vector3 toEye = (eye - centre).Normalized();
    const Vector3 cross = Vector3::Cross(forward, toEye);
    if (cross.Dot(cross) < 1e-12f) return Matrix3x4::identity;
    // Rounding can push the dot product of unit vectors past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(forward.Dot(toEye), -1.0f, 1.0f));
    return Matrix3x4(Quaternion::AngleAxis(angle, cross.Normalized()).ToMatrix4x4());
}

// T x R x S of a position, Euler degrees and a scale.
Matrix3x4 Placement(const Vector3& position, const Vector3& scale, const Vector3& rotation) {
    Matrix3x4 t = Matrix3x4::identity;
    t[9] = position.x;
    t[10] = position.y;
    t[11] = position.z;
    const Matrix3x4 r(Quaternion::Euler(rotation).ToMatrix4x4());
    Matrix3x4 s;
    s[0] = scale.x;
    s[4] = scale.y;
    s[8] = scale.z;
    return Matrix3x4::Compose(t, r, s);
}

// Whether the triangle list fits the vertex count; logs what is wrong.
bool CheckTriangles(const std::vector<uint32_t>& indices, size_t vertexCount) {
    if (indices.size() % 3 != 0) {
        LogError("Debug::DrawMesh() indices of mesh not divisible by 3.");
        return false;
    }
    for (uint32_t index : indices) {
        if (index >= vertexCount) {
            LogError("Debug::DrawMesh() index " + std::to_string(index) + " of mesh is outside its " +
                     std::to_string(vertexCount) + " vertices.");
            return false;
        }
    }
    return true;
}

void LogOverflow() {
    LogError("You need to call Debug::CLearDraw() at least once every " + std::to_string(kMaxFramesWithoutClear) +
             " frames.");
}

// The drawing ready for a draw call, or null when the guard refuses it. Every draw call passes
// here, so it reads the handle once.
Drawing* DrawTarget() {
    Drawing& d = GetDrawing();
    if (d.framesSinceClear < kMaxFramesWithoutClear) return &d;
    LogOverflow();
    return nullptr;
}

}  // namespace

Drawing& GetDrawing() {
    if (Drawing* d = drawing.Get()) return *d;
    drawing = sptr<Drawing*>(new Drawing());
    return *drawing.Get();
}

bool DrawingOverflow() { return DrawTarget() == nullptr; }

void DrawLine(const Vector3& from, const Vector3& to) {
    if (Drawing* d = DrawTarget()) AppendSegment(*d, from, to, d->color);
}

void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
    DrawLine(Vector3(x1, y1, z1), Vector3(x2, y2, z2));
}

void DrawCube(const Vector3& position, const Vector3& scale, const Vector3& rotation) {
    if (Drawing* d = DrawTarget()) d->cubes.push_back({position, scale, Quaternion::Euler(rotation), d->color});
}

void DrawSphere(const Vector3& centre, float radius) {
    Drawing* d = DrawTarget();
    if (d == nullptr) return;
    for (int plane = 0; plane < 3; ++plane) AppendCircle(*d, centre, radius, plane, Matrix3x4::identity, d->color);
    Camera* camera = Orv::mainCamera.Get();
    if (camera == nullptr || camera->IsOrthographic()) return;
    Color faint = d->color;
    faint.a *= 0.3f;
    AppendCircle(*d, centre, radius, 2, FacingTurn(centre, camera->GetPosition()), faint);
}

void DrawMesh(const sptr<Mesh*>& mesh, const Vector3& position, const Vector3& scale, const Vector3& rotation) {
    Drawing* d = DrawTarget();
    if (d == nullptr || mesh.IsNull()) return;
    if (!mesh->KeepsMeshData()) {
        LogError("Could not draw wireframe of mesh as it's set to not keep mesh data in system memory.");
        return;
    }
    const std::vector<Vector3> positions = mesh->ExtractPositions(0);
    const std::vector<uint32_t> indices = mesh->GetIndices();
    // Checked before anything is appended: a bad index would reach the GPU as a read past the
    // frame's line vertices or into another draw's vertices.
    if (!CheckTriangles(indices, positions.size())) return;

    const uint32_t base = static_cast<uint32_t>(d->lineVertices.size());
    const Matrix3x4 placement = Placement(position, scale, rotation);
    const bool identity = placement == Matrix3x4::identity;
    d->lineVertices.reserve(d->lineVertices.size() + positions.size());
    for (const Vector3& p : positions) d->lineVertices.push_back({identity ? p : placement * p, d->color});
    d->lineIndices.reserve(d->lineIndices.size() + indices.size() * 2);
    for (size_t i = 0; i < indices.size(); i += 3) {
        const uint32_t a = base + indices[i], b = base + indices[i + 1], c = base + indices[i + 2];
        d->lineIndices.insert(d->lineIndices.end(), {a, b, b, c, c, a});
    }
}

void DrawText(const std::string& text, const Vector3& position, float size) {
    Drawing* d = DrawTarget();
    Camera* camera = Orv::mainCamera.Get();
    Font* font = debugFont.Get();
    if (d == nullptr || camera == nullptr || font == nullptr) return;
    const TextLayout layout = LayoutText(StringUtil::ColorTag(d->color) + text, *font,
                                         static_cast<float>(static_cast<double>(size) * 0.2), true, 1, 2);
    const Vector4 clip = camera->WorldToScreenPoint(position);
    Vector3 at(clip.x, clip.y, clip.z);
    if (clip.w < 0.0f) at.x += 9999.0f;  // behind the camera: off screen
    // The canvas spans -1..1 on both axes: x is squeezed by height / width to keep the glyphs' shape.
    const Camera* overlay = debugCamera.Get() != nullptr ? debugCamera.Get() : camera;
    const Vector2Int pixels = overlay->GetPixelSize();
    const float ratio = pixels.x > 0 ? static_cast<float>(pixels.y) / static_cast<float>(pixels.x) : 1.0f;
    const uint32_t base = static_cast<uint32_t>(d->textVertices.size());
    const auto* vertices = reinterpret_cast<const TextVertex*>(layout.vertices.get());
    for (uint32_t i = 0; i < layout.vertexCount; ++i) {
        TextVertex v = vertices[i];
        v.position.x = v.position.x * ratio + at.x;
        // + 0.5 undoes the top alignment's offset: the first baseline sits on the point.
        v.position.y = static_cast<float>(static_cast<double>(v.position.y) + at.y + 0.5);
        v.position.z += at.z;
        d->textVertices.push_back(v);
    }
    for (uint32_t i = 0; i < layout.indexCount; ++i) d->textIndices.push_back(base + layout.indices[i]);
}

Color GetColor() { return GetDrawing().color; }

void SetColor(const Color& color) { GetDrawing().color = color; }

void SetColor(float r, float g, float b, float a) { SetColor(Color(r, g, b, a)); }

void SubmitDraw() {
    if (drawing.IsNull()) return;
    Drawing& d = *drawing.Get();
    d.framesSinceClear = std::min(d.framesSinceClear + 1, kMaxFramesWithoutClear);
    if (uploadDrawing != nullptr) uploadDrawing(d);
    d.color = Color(1, 1, 1, 1);
}

void ClearDraw() {
    Drawing& d = GetDrawing();
    d.framesSinceClear = 0;
    // clear() keeps the capacity: the next frame draws about as much again.
    d.lineVertices.clear();
    d.lineIndices.clear();
    d.cubes.clear();
    d.textVertices.clear();
    d.textIndices.clear();
}

void DestroyDrawing() { drawing.Destroy(); }

void InstallDrawHooks() {
    talPhys::debugDraw.setColor = [](const Color& color) { SetColor(color); };
    talPhys::debugDraw.getColor = &GetColor;
    talPhys::debugDraw.drawCube = [](const Vector3& position, const Vector3& scale) {
        DrawCube(position, scale, Vector3(0.0f, 0.0f, 0.0f));
    };
    talPhys::debugDraw.drawLine = [](const Vector3& from, const Vector3& to) { DrawLine(from, to); };
}

}  // namespace orv::Debug
