/*
 * The device half of the debug drawing. Upload, installed as uploadDrawing, turns each frame's
 * Drawing into a line mesh, wire cube instances and a label mesh, creating the objects that carry
 * them on its first call through Objects. The two collect functions hand those renderers to the
 * main camera only once a drawing exists and only when each has something to draw.
 * InstallDrawingDevice points the hooks here; DestroyDrawingObjects destroys the objects and the
 * drawing and resets every hook it set.
 */
#include "devtools/DebugDrawDevice.h"

#include <vector>

#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "gpu/PipelineRegistry.h"
#include "render/InstanceRenderer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "scene/Transform2D.h"
#include "ui/Font.h"
#include "ui/FontRenderer.h"

namespace orv::Debug {

namespace {

// The per-instance colour array's name: Objects registers it and UploadCubes looks it up, so both
// must use this one string.
const char* const kColorArray = "instance_colors";

// The label object on the overlay camera's canvas (the bound canvas without one), stretched so
// -1..1 spans the canvas, with a "font" material on the debug font's atlas.
void MakeLabelObjects(DrawingObjects& o) {
    // The overlay canvas is bound only while the label is created; the caller's binding is put
    // back at the end, so their canvas state is unchanged.
    const sptr<Canvas*> remembered = Orv::GetBoundCanvas();
    if (Camera* overlay = debugCamera.Get()) Orv::BindCanvas(overlay->GetCanvas());
    o.textObject = Object2D::Create("unnamed object");
    Transform2D& t = o.textObject->GetTransform2D();
    t.SetUiScale(1.0f, 1.0f);
    t.SetUiPosition(0.0f, 0.0f, 0.0f);
    t.SetScaleMode(&Transform2D::ScaleMode_StretchXY);
    t.SetAnchor(&Transform2D::Anchor_Middle);
    sptr<Material*> material(new Material(Graphics::GetPipeline("font")));
    if (Font* font = debugFont.Get()) material->SetTexture("mainTex", font->atlas, true);
    o.textRenderer = o.textObject->AddComponent<Renderer2D>();
    o.textRenderer->SetMaterial(material);
    o.textRenderer->SetMesh(sptr<Mesh*>(new Mesh()));
    Orv::BindCanvas(remembered);
}

// The line renderer and the cube renderer, made in the debug scene on first use.
DrawingObjects& Objects() {
    DrawingObjects& o = drawingObjects;
    if (!o.lineRenderer.IsNull() && !o.cubeRenderer.IsNull()) return o;
    // Creation goes into the active scene, so the debug scene is made active for it and the
    // caller's scene is restored before returning.
    Scene* remembered = Orv::GetActiveScene();
    if (debugScene != nullptr) Orv::SetActiveScene(debugScene);
    o.lineObject = Object3D::Create("unnamed object");
    o.lineRenderer = o.lineObject->AddComponent<Renderer3D>();
    sptr<Mesh*> lines(new Mesh());
    // Rewritten every frame: the CPU arrays live in the Drawing, not twice.
    lines->SetKeepMeshData(false);
    o.lineRenderer->SetMesh(lines);
    o.lineRenderer->SetMaterial(sptr<Material*>(new Material(Graphics::GetPipeline(".engine/debugLine"))));
    sptr<Material*> cubes(new Material(Graphics::GetPipeline(".engine/debugLine_instanced")));
    o.cubeRenderer = InstanceRenderer::Create(Mesh::CreateWireCube(), cubes, false);
    o.cubeRenderer->AddInstancedArrayBuffer(kColorArray);
    MakeLabelObjects(o);
    Orv::SetActiveScene(remembered);
    return o;
}

// One frame's vertices and indices into `mesh`; an empty frame empties it once.
template <class V>
void UploadMesh(const std::vector<V>& vertices, const std::vector<uint32_t>& indices, const VertexStructure& structure,
                Mesh& mesh) {
    // Vertices and indices are copied together, so the mesh's indices always name vertices of the
    // same frame.
    if (!vertices.empty()) {
        mesh.CopyCustomVertices(reinterpret_cast<const uint8_t*>(vertices.data()), static_cast<uint32_t>(vertices.size()),
                                &structure);
        mesh.CopyIndices(indices.data(), static_cast<uint32_t>(indices.size()));
        mesh.Apply(false);
    } else if (!mesh.IsEmpty()) {
        mesh.Clear();
        mesh.Apply(false);
    }
}

// One instance per wire cube. Instances of the last frame are placed again rather than made
// anew, so a steady number of cubes keeps its Draws and their GPU buffers.
void UploadCubes(Drawing& d, InstanceRenderer& renderer) {
    const uint32_t wanted = static_cast<uint32_t>(d.cubes.size());
    if (wanted == 0) {
        if (renderer.GetInstanceCount() > 0) renderer.Clear();
        return;
    }
    while (renderer.GetInstanceCount() > wanted) renderer.RemoveInstance(renderer.GetInstanceCount() - 1);
    std::vector<InstanceRenderer::Instance> added;
    // New instances start at their cube's position, but every instance is placed again by the loop
    // below.
    for (uint32_t i = renderer.GetInstanceCount(); i < wanted; ++i) added.emplace_back(d.cubes[i].position);
    if (!added.empty()) renderer.AddInstances(std::move(added));
    // Colours are set by the same index i as renderer[i], so cube i keeps its own colour.
    InstanceRenderer::InstancedArrayBufferHandle colors = renderer.GetInstancedArrayBuffer(kColorArray);
    for (uint32_t i = 0; i < wanted; ++i) {
        const WireCube& cube = d.cubes[i];
        InstanceRenderer::Instance& instance = renderer[i];
        instance.SetPosition(cube.position);
        instance.SetScale(cube.scale);
        instance.SetRotation(cube.rotation);
        colors.Set(i, cube.color);
    }
}

void Upload(Drawing& d) {
    DrawingObjects& o = Objects();
    // The first upload creates the renderers here, so the meshes exist before they are written.
    UploadMesh(d.lineVertices, d.lineIndices, d.lineStructure, *o.lineRenderer->mesh.Get());
    UploadCubes(d, *o.cubeRenderer);
    if (Renderer2D* labels = o.textRenderer.Get())
        UploadMesh(d.textVertices, d.textIndices, FontRenderer::vertexStruct, *labels->mesh.Get());
}

void CollectMainCamera3D(std::vector<IRenderable*>& out) {
    // Nothing is collected before the drawing exists or after it is destroyed; the renderers may
    // still be empty then.
    if (drawing.IsNull()) return;
    const DrawingObjects& o = drawingObjects;
    if (Renderer3D* lines = o.lineRenderer.Get(); lines != nullptr && !lines->mesh.IsNull() && !lines->mesh->IsEmpty())
        out.push_back(lines);
    if (InstanceRenderer* cubes = o.cubeRenderer.Get(); cubes != nullptr && cubes->GetInstanceCount() > 0)
        for (const auto& draw : cubes->draws) out.push_back(draw.get());
}

void CollectMainCamera2D(std::vector<Renderer2D*>& out) {
    if (drawing.IsNull()) return;
    Renderer2D* labels = drawingObjects.textRenderer.Get();
    // A frame without labels uploads no vertices, and the label renderer is then left out.
    if (labels != nullptr && !labels->mesh.IsNull() && labels->mesh->uploadedVertexCount > 0) out.push_back(labels);
}

// The instance renderers' bounds outlines, in magenta; the caller's colour is kept.
void DrawMagenta(void (*draw)(const Vector3&, const Vector3&), const Vector3& a, const Vector3& b) {
    // The caller's colour is put back afterwards, so an outline does not turn the caller's next
    // draws magenta.
    const Color kept = GetColor();
    SetColor(1, 0, 1, 1);
    draw(a, b);
    SetColor(kept);
}

}  // namespace

void InstallDrawingDevice() {
    uploadDrawing = &Upload;
    VkRender::mainCameraExtras.collect3D = &CollectMainCamera3D;
    VkRender::mainCameraExtras.collect2D = &CollectMainCamera2D;
    InstanceRenderer::outlineHooks.drawCube = [](const Vector3& position, const Vector3& scale) {
        DrawMagenta([](const Vector3& p, const Vector3& s) { DrawCube(p, s, Vector3(0, 0, 0)); }, position, scale);
    };
    InstanceRenderer::outlineHooks.drawSphere = [](const Vector3& position, float radius) {
        // The radius travels as the x of a Vector3 to fit DrawMagenta's two-vector signature.
        DrawMagenta([](const Vector3& p, const Vector3& r) { DrawSphere(p, r.x); }, position, Vector3(radius, 0, 0));
    };
}

void DestroyDrawingObjects() {
    drawingObjects.lineRenderer.Destroy();
    drawingObjects.lineObject.Destroy();
    drawingObjects.textRenderer.Destroy();
    drawingObjects.cubeRenderer.Destroy();
    drawingObjects.textObject.Destroy();
    DestroyDrawing();
    uploadDrawing = nullptr;
    // Emptying the hooks stops the main camera and instance renderers from calling into the
    // destroyed objects.
    VkRender::mainCameraExtras = {};
    InstanceRenderer::outlineHooks = {};
}

}  // namespace orv::Debug
