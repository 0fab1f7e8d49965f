/*
 * Turns scene renderables into per-camera draw lists ready for recording. Frame cameras are picked
 * and ordered, and their scene and canvas blocks are packed into aligned slots of one buffer. Each
 * renderable is then culled by layer, enabled state, mesh and frustum, and filed as opaque or
 * transparent by its pipeline's blending. Lit lists then get a bounded run of nearby and
 * directional lights per record in a shared array, and transparent records are sorted by the
 * camera's sort mode. The 2D path walks visible canvases and their objects in z order, then orders
 * renderers stably by depth.
 */
#include "render/DrawList.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <string>

#include "core/Fatal.h"
#include "core/IRenderable.h"
#include "gpu/Pipeline.h"
#include "render/Material.h"
#include "render/InstanceRenderer.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Light.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"

namespace orv {

namespace {

uint64_t LayerMaskOf(const IRenderable& renderable) {
    // A renderable with no mask pointer gets mask 0 and so is culled for every camera.
    return renderable.layerMask != nullptr ? *renderable.layerMask : 0;
}

// The checks every renderable kind shares; `frustumExempt` skips the frustum test.
bool IsCulledCommon(const IRenderable& renderable, const Camera& camera, bool culling, bool frustumExempt) {
    // The cheap rejections run before the frustum test. A zero-size bounds box or a missing
    // transform is never frustum-culled, because the bounds cannot be tested.
    if ((LayerMaskOf(renderable) & camera.GetLayerMask()) == 0) return true;
    if (!renderable.enabled) return true;
    Mesh* mesh = renderable.mesh.Get();
    if (mesh == nullptr || mesh->IsEmpty()) return true;
    if (!culling || frustumExempt) return false;
    const Bounds& bounds = mesh->GetBounds();
    if (bounds.size.x == 0.0f && bounds.size.y == 0.0f && bounds.size.z == 0.0f) return false;
    if (renderable.transform == nullptr) return false;
    return !camera.frustum.TestBounds(&camera, *renderable.transform, bounds);
}

const Material* MaterialOf(const IRenderable& renderable) {
    const Material* material = renderable.material.Get();
    // A null material falls back to the shared error material. That may itself be null, which
    // BuildDrawLists checks.
    return material != nullptr ? material : IRenderable::errorMaterial;
}

// Offers one candidate light to `record`, whose run is the tail of `lights`: appended while room
// is left, else it displaces the farthest entry when that one is farther (and not a directional
// light at distance 0).
void OfferLight(std::vector<DrawLight>& lights, DrawRecord& record, Light* light, float distanceSquared) {
    // The record's run must be the tail of `lights`: push_back extends it only because
    // AssignLights handles records one at a time and sets firstLight to the current size.
    if (record.lightCount < kMaxDrawLights) {
        lights.push_back({light, distanceSquared});
        ++record.lightCount;
        return;
    }
    const auto run = lights.begin() + record.firstLight;
    const auto farthest = std::max_element(run, run + record.lightCount, [](const DrawLight& a, const DrawLight& b) {
        return a.distanceSquared < b.distanceSquared;
    });
    // When the run is full, a candidate at distance² 4 replaces the farthest entry at 9. A run
    // whose farthest entry is at 0 holds only directional lights, so it is never displaced.
    if (farthest->distanceSquared > distanceSquared && farthest->distanceSquared > 0.0f)
        *farthest = {light, distanceSquared};
}

}  // namespace

CameraBufferLayout CameraBufferLayout::For(uint64_t alignment) {
    // An alignment of 0 is treated as 1, which avoids dividing by zero.
    if (alignment == 0) alignment = 1;
    CameraBufferLayout layout;
    // The block size is rounded up to a multiple of the alignment. For example, a 200-byte block
    // at alignment 256 gives stride 256 and size 256 × kSlotCount.
    layout.stride = static_cast<uint32_t>((kBlockSize + alignment - 1) / alignment * alignment);
    layout.size = uint64_t(layout.stride) * kSlotCount;
    return layout;
}

void FrameCameras::Select(const std::vector<Camera*>& cameras, const Camera* blitCamera) {
    renderTexture.clear();
    screen.clear();
    for (Camera* camera : cameras) {
        if (camera == nullptr || !camera->enabled || camera->target == nullptr || camera == blitCamera) continue;
        // The check precedes the push, so the error fires when another eligible camera arrives
        // with the limit already reached.
        if (Count() == kMaxFrameCameras)
            FatalError("Maximum render cameras exceeded! Max of " + std::to_string(kMaxFrameCameras) +
                       " per frame (this includes Render Textures).");
        (camera->targetKind == Camera::Target_Window ? screen : renderTexture).push_back(camera);
    }
    // std::sort is not stable, so cameras with equal renderOrder have no guaranteed relative
    // order.
    const auto byOrder = [](const Camera* a, const Camera* b) { return a->renderOrder < b->renderOrder; };
    std::sort(renderTexture.begin(), renderTexture.end(), byOrder);
    std::sort(screen.begin(), screen.end(), byOrder);
}

void PackCameraBlocks(const FrameCameras& cameras, const CameraBufferLayout& layout, uint8_t* data) {
    // Each camera fills two slots, its scene block in slot 0 and its canvas block in slot 1, in
    // the order At(i) gives.
    for (uint32_t i = 0; i < cameras.Count(); ++i) {
        const Camera& camera = *cameras.At(i);
        std::memcpy(data + layout.SlotOffset(i, 0), &camera.sceneBlock, CameraBufferLayout::kBlockSize);
        std::memcpy(data + layout.SlotOffset(i, 1), &camera.canvasBlock, CameraBufferLayout::kBlockSize);
    }
}

bool IsCulled(const IRenderable& renderable, const Camera& camera, bool culling) {
    return IsCulledCommon(renderable, camera, culling, false);
}

bool IsInstanceRendererCulled(const IRenderable& draw, const Camera& camera, bool culling) {
    // Instance batches are checked against their renderer's own mask, enabled state and computed
    // bounds. Without calculateBounds they are never frustum-culled.
    const InstanceRenderer& renderer = *static_cast<const InstanceRenderer::Draw&>(draw).renderer;
    if ((renderer.layerMask & camera.GetLayerMask()) == 0 || !renderer.enabled) return true;
    Mesh* mesh = renderer.mesh.Get();
    if (mesh == nullptr || mesh->IsEmpty()) return true;
    if (!culling || !renderer.calculateBounds) return false;
    const Vector3& size = mesh->GetBounds().size;
    if (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f) return false;
    return !camera.frustum.TestBounds(&camera, renderer.transform, renderer.bounds);
}

bool IsRenderer2DCulled(const Renderer2D& renderer, const Camera& camera, bool culling, bool canvasExempt) {
    return IsCulledCommon(renderer, camera, culling, canvasExempt);
}

void BuildDrawLists(const std::vector<IRenderable*>& renderables, const Camera& camera, bool culling, bool lighting,
                    DrawList& opaque, DrawList& transparent) {
    opaque.Clear();
    transparent.Clear();
    for (IRenderable* renderable : renderables) {
        if (renderable == nullptr) continue;
        // Renderables of any other kind are treated as culled and never enter these lists.
        if (renderable->kind == IRenderable::kKind3D ? IsCulled(*renderable, camera, culling)
            : renderable->kind == IRenderable::kKindInstanceBatch ? IsInstanceRendererCulled(*renderable, camera, culling)
                                                                  : true)
            continue;
        const Material* material = MaterialOf(*renderable);
        if (material == nullptr || material->pipeline == nullptr) continue;
        DrawRecord record;
        record.renderable = renderable;
        record.lit = lighting;
        (material->pipeline->blending ? transparent : opaque).records.push_back(record);
    }
    if (lighting) {
        AssignLights(opaque);
        AssignLights(transparent);
    }
    ComputeSortKeys(camera, transparent);
}

void AssignLights(DrawList& list) {
    list.lights.clear();
    for (DrawRecord& record : list.records) {
        // Every record gets a run, possibly empty. A record with no scene or no transform keeps
        // lightCount 0.
        record.firstLight = static_cast<uint32_t>(list.lights.size());
        record.lightCount = 0;
        const IRenderable& renderable = *static_cast<IRenderable*>(record.renderable);
        Scene* scene = renderable.scene;
        if (scene == nullptr || renderable.transform == nullptr) continue;
        const uint64_t mask = LayerMaskOf(renderable);
        const Mesh* mesh = renderable.mesh.Get();
        const Bounds bounds = mesh != nullptr ? mesh->bounds : Bounds{};
        const Vector3 centre = bounds.centre + renderable.transform->GetPosition();
        // An instance batch spreads anywhere: every positional light is a candidate.
        const float radius = renderable.kind == IRenderable::kKindInstanceBatch ? FLT_MAX
                                                                              : scene->largestLightRange + bounds.radius;
        for (const auto& found : scene->lightIndex.FindInRadiusCoupledWithDistance(centre, radius))
            if ((mask & found.value->layerMask) != 0) OfferLight(list.lights, record, found.value, found.distanceSquared);
        // Directional lights are offered after the positional ones at distance 0. Once the run is
        // full, each of them displaces the farthest positional light still held.
        for (const sptr<Light*>& handle : scene->lights) {
            Light* light = handle.Get();
            if (light != nullptr && light->type == Light::kDirectional && (mask & light->layerMask) != 0)
                OfferLight(list.lights, record, light, 0.0f);
        }
    }
}

void ComputeSortKeys(const Camera& camera, DrawList& list) {
    const Vector3 eye = camera.GetTransform().GetPosition();
    const Vector3 back = -camera.GetTransform().GetForward();
    for (DrawRecord& record : list.records) {
        const Transform* transform = static_cast<IRenderable*>(record.renderable)->transform;
        const Vector3 p = transform != nullptr ? transform->GetPosition() : Vector3{};
        // Mode 0 uses squared distance to the eye, 1 uses world z, and 2 uses the offset projected
        // on the camera's backward axis. Any other mode leaves the previous key in place.
        switch (camera.transparentSortMode) {
            case 0: record.sortKey = (p - eye).Dot(p - eye); break;
            case 1: record.sortKey = p.z; break;
            case 2: record.sortKey = (p - eye).Dot(back); break;
            default: break;
        }
    }
    // Keys are sorted descending, so under mode 0 the farthest record draws first.
    std::sort(list.records.begin(), list.records.end(),
              [](const DrawRecord& a, const DrawRecord& b) { return a.sortKey > b.sortKey; });
}

// A 2D list holds Renderer2D pointers and a 3D list holds IRenderable pointers, so `is2D` must
// match what the list was built from.
void SortDrawList(DrawList& list, bool is2D) {
    const auto orderOf = [is2D](const DrawRecord& record) {
        return is2D ? static_cast<const Renderer2D*>(record.renderable)->depth
                    : static_cast<const IRenderable*>(record.renderable)->depth;
    };
    // The stable sort keeps the canvas and object z order for renderers of equal depth.
    std::stable_sort(list.records.begin(), list.records.end(),
                     [&](const DrawRecord& a, const DrawRecord& b) { return orderOf(a) < orderOf(b); });
}

void GatherSceneCanvases(Scene& scene) {
    scene.canvasDrawOrder.resize(scene.canvases.size());
    for (size_t i = 0; i < scene.canvases.size(); ++i) scene.canvasDrawOrder[i] = &*scene.canvases[i];
    // Canvases are ordered by ascending z of their transforms, which is the order Gather2DDrawList
    // visits them in.
    std::sort(scene.canvasDrawOrder.begin(), scene.canvasDrawOrder.end(), [](const Canvas* a, const Canvas* b) {
        return a->transform.GetPosition().z < b->transform.GetPosition().z;
    });
}

void Gather2DDrawList(Scene& scene, const Camera& camera, bool culling, DrawList& out) {
    out.Clear();
    for (Canvas* canvas : scene.canvasDrawOrder) {
        // Only visible canvases whose camera is this one contribute. Each canvas's object order is
        // re-sorted on every gather.
        if (!canvas->IsVisible() || canvas->camera.Get() != &camera) continue;
        canvas->objectDrawOrder.resize(canvas->objects.size());
        for (size_t i = 0; i < canvas->objects.size(); ++i) canvas->objectDrawOrder[i] = &*canvas->objects[i];
        std::sort(canvas->objectDrawOrder.begin(), canvas->objectDrawOrder.end(), [](Object2D* a, Object2D* b) {
            return a->GetTransform2D().GetPosition().z < b->GetTransform2D().GetPosition().z;
        });
        for (Object2D* object : canvas->objectDrawOrder)
            for (Renderer2D* renderer : object->renderers2D)
                if (!IsRenderer2DCulled(*renderer, camera, culling, canvas->exemptFromCulling))
                    out.records.push_back(DrawRecord{renderer});
    }
    // The final stable sort by depth overrides the gathering order only where depths differ.
    SortDrawList(out, true);
}

}  // namespace orv
