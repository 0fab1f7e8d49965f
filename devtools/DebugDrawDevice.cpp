#include "devtools/DebugDrawDevice.h"

#include <vector>

#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "gpu/PipelineRegistry.h"
#include "render/InstanceRenderer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"

namespace orv::Debug {

namespace {

const char* const kColorArray = "instance_colors";

// The line renderer and the cube renderer, made in the debug scene on first use.
DrawingObjects& Objects() {
    DrawingObjects& o = drawingObjects;
    if (!o.lineRenderer.IsNull() && !o.cubeRenderer.IsNull()) return o;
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
    Orv::SetActiveScene(remembered);
    return o;
}

void UploadLines(Drawing& d, Mesh& mesh) {
    if (!d.lineVertices.empty()) {
        mesh.CopyCustomVertices(reinterpret_cast<const uint8_t*>(d.lineVertices.data()),
                                static_cast<uint32_t>(d.lineVertices.size()), &d.lineStructure);
        mesh.CopyIndices(d.lineIndices.data(), static_cast<uint32_t>(d.lineIndices.size()));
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
    for (uint32_t i = renderer.GetInstanceCount(); i < wanted; ++i) added.emplace_back(d.cubes[i].position);
    if (!added.empty()) renderer.AddInstances(std::move(added));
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
    UploadLines(d, *o.lineRenderer->mesh.Get());
    UploadCubes(d, *o.cubeRenderer);
}

void CollectMainCamera3D(std::vector<IRenderable*>& out) {
    if (drawing.IsNull()) return;
    const DrawingObjects& o = drawingObjects;
    if (Renderer3D* lines = o.lineRenderer.Get(); lines != nullptr && !lines->mesh.IsNull() && !lines->mesh->IsEmpty())
        out.push_back(lines);
    if (InstanceRenderer* cubes = o.cubeRenderer.Get(); cubes != nullptr && cubes->GetInstanceCount() > 0)
        for (const auto& draw : cubes->draws) out.push_back(draw.get());
}

// The instance renderers' bounds outlines, in magenta; the caller's colour is kept.
void DrawMagenta(void (*draw)(const Vector3&, const Vector3&), const Vector3& a, const Vector3& b) {
    const Color kept = GetColor();
    SetColor(1, 0, 1, 1);
    draw(a, b);
    SetColor(kept);
}

}  // namespace

void InstallDrawingDevice() {
    uploadDrawing = &Upload;
    VkRender::mainCameraExtras.collect3D = &CollectMainCamera3D;
    InstanceRenderer::outlineHooks.drawCube = [](const Vector3& position, const Vector3& scale) {
        DrawMagenta([](const Vector3& p, const Vector3& s) { DrawCube(p, s, Vector3(0, 0, 0)); }, position, scale);
    };
    InstanceRenderer::outlineHooks.drawSphere = [](const Vector3& position, float radius) {
        DrawMagenta([](const Vector3& p, const Vector3& r) { DrawSphere(p, r.x); }, position, Vector3(radius, 0, 0));
    };
}

void DestroyDrawingObjects() {
    drawingObjects.lineRenderer.Destroy();
    drawingObjects.lineObject.Destroy();
    drawingObjects.cubeRenderer.Destroy();
    DestroyDrawing();
    uploadDrawing = nullptr;
    VkRender::mainCameraExtras = {};
    InstanceRenderer::outlineHooks = {};
}

}  // namespace orv::Debug
