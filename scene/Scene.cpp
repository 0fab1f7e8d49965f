/*
 * Keeps the program-wide list of scenes and the active scene, and implements a scene's lifetime,
 * per-frame work, renderable bookkeeping and lookup by name. Each scene registers itself in the
 * list on construction and leaves it on destruction, and new BaseObjects find their scene through
 * the active-scene source installed at load. Update refreshes light buffers and runs the camera
 * hook; PostFrameUpload pushes renderer, transform and canvas data through optional hooks, each
 * skipped when unset. Destruction sets a flag first, then destroys members list by list.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <cstring>

#include "core/BaseObject.h"
#include "core/IRenderable.h"
#include "scene/Light.h"
#include "scene/Object3D.h"
#include "scene/Transform3D.h"

namespace Orv {

// Program-load order: the bound canvas, then the default scene (which joins `scenes` through its
// constructor, so the list is defined first).
// Never destroyed: a scene deleted during static destruction must still find the list.
std::vector<orv::Scene*>& scenes = *new std::vector<orv::Scene*>();
orv::sptr<orv::Canvas*> boundCanvas;
// Created during program load, after scenes, so its constructor can register it; SetActiveScene
// can replace it and does not delete it.
orv::Scene* activeScene = new orv::Scene("default scene");

orv::Scene* GetActiveScene() { return activeScene; }

// Stores any pointer, null included, without checking that it is in scenes, and returns that same
// pointer.
orv::Scene* SetActiveScene(orv::Scene* scene) {
    activeScene = scene;
    return scene;
}

}  // namespace Orv

namespace orv {

namespace {
// New objects take their scene from the active scene.
const bool activeSceneSourceInstalled = (BaseObject::activeSceneSource = &Orv::GetActiveScene, true);
}  // namespace

Scene::Scene(const std::string& sceneName)
    : name(sceneName),
      lightIndex(Vector3(-kIndexHalfExtent, -kIndexHalfExtent, -kIndexHalfExtent),
                 Vector3(kIndexHalfExtent, kIndexHalfExtent, kIndexHalfExtent), kIndexDepth),
      spatialTransformMap(Vector3(-kIndexHalfExtent, -kIndexHalfExtent, -kIndexHalfExtent),
                          Vector3(kIndexHalfExtent, kIndexHalfExtent, kIndexHalfExtent), kIndexDepth) {
    (void)activeSceneSourceInstalled;
    Orv::scenes.push_back(this);
}

template <class T>
void Scene::DestroyAll(std::vector<sptr<T>>& list) {
    // Members skip their own list erase while `destroyed` is set, so the list stays put.
    for (sptr<T>& member : list) member.Destroy();
    list.clear();
}

Scene::~Scene() {
    // Set before anything is destroyed: RemoveRenderable returns early while it is set, so the
    // renderables list is not reshuffled during teardown.
    destroyed = true;
    lightIndexEnabled = false;
    spatialTransformMapEnabled = false;
    const auto self = std::find(Orv::scenes.begin(), Orv::scenes.end(), this);
    if (self != Orv::scenes.end()) Orv::scenes.erase(self);

    DestroyAll(instanceRenderers);
    DestroyAll(batchRenderers);
    for (sptr<Canvas*>& canvas : canvases) {
        Canvas* live = canvas.Get();
        // A canvas for which canvasHasCamera returns true is not destroyed here; without the hook
        // every canvas is destroyed, and empty handles also reach Destroy.
        const bool ownedByCamera = live != nullptr && hooks.canvasHasCamera != nullptr && hooks.canvasHasCamera(*live);
        if (!ownedByCamera) canvas.Destroy();
    }
    canvases.clear();
    DestroyAll(cameras);
    DestroyAll(lights);
    DestroyAll(objects3D);
}

void Scene::Update() {
    const size_t lightCount = lights.size();
    // The bound is the smaller of the starting count and the current size, so lights added during
    // UpdateBuffer are not visited this frame and a shrinking list is never read past its end.
    for (size_t i = 0; i < lightCount && i < lights.size(); ++i) {
        if (Light* light = lights[i].Get()) light->UpdateBuffer();
    }
    const size_t cameraCount = cameras.size();
    for (size_t i = 0; i < cameraCount && i < cameras.size(); ++i) {
        Camera* camera = cameras[i].Get();
        if (camera != nullptr && hooks.updateCamera != nullptr) hooks.updateCamera(*camera);
    }
}

void Scene::PostFrameUpload() {
    if (hooks.postFrameInstanceRenderer != nullptr) {
        for (const auto& renderer : instanceRenderers)
            if (renderer) hooks.postFrameInstanceRenderer(*renderer.Get());
    }
    for (const auto& object : objects3D)
        if (object) object->GetTransform3D().UpdateGpuBuffer();
    if (hooks.uploadCanvas != nullptr) {
        for (const auto& canvas : canvases)
            if (canvas) hooks.uploadCanvas(*canvas.Get());
    }
}

void Scene::AddRenderable(IRenderable* renderable, int32_t& index) {
    // The index handed back is the renderable's position in the list; RemoveRenderable only erases
    // when it still matches.
    index = static_cast<int32_t>(renderables.size());
    renderables.push_back(renderable);
}

void Scene::RemoveRenderable(IRenderable* renderable, int32_t index) {
    if (destroyed || index < 0 || static_cast<size_t>(index) >= renderables.size()) return;
    // A stale index whose slot now holds a different renderable is ignored, so the wrong entry is
    // never erased.
    if (renderables[static_cast<size_t>(index)] != renderable) return;
    renderables.erase(renderables.begin() + index);
    // Erasing shifts later entries down by one, so their stored sceneIndex is rewritten: removing
    // index 1 of four renumbers the old 2 and 3 to 1 and 2.
    for (size_t i = static_cast<size_t>(index); i < renderables.size(); ++i)
        renderables[i]->sceneIndex = static_cast<int32_t>(i);
}

sptr<Object3D*> Scene::FindObject3D(const std::string& objectName) const {
    for (const auto& object : objects3D)
        if (object && std::strcmp(object->name, objectName.c_str()) == 0) return object;
    return {};
}

std::vector<sptr<Object3D*>> Scene::FindObjects3D(const std::string& objectName) const {
    std::vector<sptr<Object3D*>> found;
    for (const auto& object : objects3D)
        if (object && std::strcmp(object->name, objectName.c_str()) == 0) found.push_back(object);
    return found;
}

}  // namespace orv
