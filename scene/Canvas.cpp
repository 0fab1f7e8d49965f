/*
 * Implements canvases, the roots of 2D layouts: creating them under the bound canvas or for a
 * camera, keeping them in a parent's children, a scene's canvases list and their own objects list,
 * and sizing them in UI units under one global UI scale. Sizes flow downward. RefreshSize either
 * copies the parent's size or divides camera pixels by the unit height, then RefreshLayout resizes
 * the children and lays out the root objects again. A canvas made by Create keeps its own handle
 * record in `self`, so SetScene can hold it alive while moving it; a camera's canvas has no record
 * and never changes scene.
 */
#include "scene/Canvas.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/EngineState.h"
#include "gpu/Window.h"
#include "gpu/WindowLookup.h"
#include "scene/Camera.h"
#include "scene/CanvasLink.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"

namespace orv {

namespace {

// Seams of the 2D layer and the scenes that the canvases serve.
const bool hooksInstalled = [] {
    // Fills the function pointers once during static initialisation, so the 2D layer and scenes
    // can call into canvases through CanvasLink and Scene::hooks without including this file.
    CanvasLink::size = [](const Canvas& canvas) { return canvas.size; };
    CanvasLink::refreshLayout = [](Canvas& canvas) { canvas.RefreshLayout(); };
    CanvasLink::addObject = [](Canvas& canvas, const sptr<Object2D*>& object) { canvas.AddObject(object); };
    CanvasLink::removeObject = [](Canvas& canvas, Object2D& object) { canvas.RemoveObject(&object); };
    CanvasLink::layerMask = [](const Canvas& canvas) { return canvas.layerMask; };
    Scene::hooks.canvasHasCamera = [](Canvas& canvas) { return !canvas.camera.IsNull(); };
    return true;
}();

// The main window's height / 1440 for "auto"; scale 1 while there is no drawable main window.
constexpr float kAutoReferenceHeight = 1440.0f;

float ClampUiScale(float scale) {
    // Example: 0.005 becomes 0.01 and 2000 becomes 1000, while 1.5 passes through unchanged.
    if (!(scale >= Canvas::kMinUiScale)) return Canvas::kMinUiScale;  // NaN included
    return std::min(scale, Canvas::kMaxUiScale);
}

// Removes only the first matching handle; AddChildCanvas returns early when the child already has
// this parent, so no canvas is pushed twice.
void EraseFirstChild(std::vector<sptr<Canvas*>>& list, const Canvas* child) {
    const auto found = std::find_if(list.begin(), list.end(), [child](const sptr<Canvas*>& c) { return c.Get() == child; });
    if (found != list.end()) list.erase(found);
}

}  // namespace

Canvas::Canvas() {
    (void)hooksInstalled;
    transform.owningCanvas = this;
}

sptr<Canvas*> Canvas::Adopt(Canvas* fresh) {
    sptr<Canvas*> handle(fresh);
    handle.Lock();
    // SetScene later turns this record back into a strong handle with FromRecord.
    fresh->self = handle.GetManager();
    return handle;
}

sptr<Canvas*> Canvas::Create(uint8_t mode, float, float) {
    Canvas* bound = Orv::boundCanvas.operator->();  // fatal ("Value was nullptr") when nothing is bound
    sptr<Canvas*> handle = Adopt(new Canvas());
    Canvas& canvas = *handle;
    Canvas* parentCanvas = bound;
    // With a camera, the new canvas hangs below that camera's own canvas (or below the bound one
    // when the camera has none) and joins the active scene; without one, it copies the bound
    // canvas's window and scene.
    if (Camera* boundCamera = bound->camera.Get()) {
        canvas.camera = bound->camera;
        canvas.scene = Orv::GetActiveScene();
        parentCanvas = boundCamera->canvas.Get() != nullptr ? boundCamera->canvas.Get() : bound;
    } else {
        canvas.windowId = bound->windowId;
        canvas.scene = bound->scene;
    }
    // Parenting happens before SetScalingMode, so RefreshSize copies the parent's size instead of
    // reading a camera's pixel size; AddChildCanvas also overwrites the camera with the parent's
    // and moves the canvas to the parent's scene.
    parentCanvas->AddChildCanvas(handle);
    canvas.SetScalingMode(mode);
    if (canvas.scene != nullptr) Scene::AddTracked(canvas.scene->canvases, handle, canvas.sceneListIndex);
    return handle;
}

sptr<Canvas*> Canvas::CreateForCamera(CanvasScalingMode mode, const sptr<Camera*>& owner, Scene* ownerScene) {
    // No self record: a camera's own canvas never moves to another scene or parent.
    sptr<Canvas*> handle(new Canvas());
    handle.Lock();
    handle->camera = owner;
    handle->scene = ownerScene;
    // Objects created on this canvas take the camera's layer mask as it is now.
    handle->layerMask = owner->layerMask;
    // The camera is assigned first because, with no parent, RefreshSize reads the camera's pixel
    // size.
    handle->SetScalingMode(static_cast<uint8_t>(mode));
    if (ownerScene != nullptr) Scene::AddTracked(ownerScene->canvases, handle, handle->sceneListIndex);
    return handle;
}

Canvas::~Canvas() {
    // This is set before anything else. RemoveObject returns at once while it is set, and child
    // canvases test it before erasing themselves, so neither list changes while the loops below
    // walk it.
    destroying = true;
    LeaveScene();
    // A parent that is itself being destroyed is iterating its children and drops the handles
    // itself.
    if (parent != nullptr && !parent->destroying) EraseFirstChild(parent->children, this);
    // Children and objects skip their own list erase while `destroying` is set.
    for (sptr<Canvas*>& child : children) child.Destroy();
    for (sptr<Object2D*>& object : objects) object.Destroy();
    // At shutdown the binding is cleared outright; otherwise only a currently bound canvas
    // rebinds, and MainCameraCanvas skips a main canvas that is marked destroying.
    if (orv::EngineStatus::IsShuttingDown()) {
        Orv::boundCanvas = nullptr;
    } else if (Orv::boundCanvas.Get() == this) {
        Orv::UnbindCanvas(windowId);
    }
}

void Canvas::LeaveScene() {
    if (scene != nullptr) scene->RemoveTracked(scene->canvases, this, &Canvas::sceneListIndex);
}

void Canvas::SetScalingMode(uint8_t mode, const float&, const float&) {
    scalingMode = static_cast<CanvasScalingMode>(mode);
    // -1 for both sizes means the camera's pixel size, or the parent's size when there is a
    // parent.
    RefreshSize(nullptr, -1.0f, -1.0f);
}

void Canvas::RefreshSize(Window*, float w, float h) {
    if (parent != nullptr) {
        size = parent->size;
    } else {
        // Example: a 1920x1080 camera at UI scale 1 (unit height 540) gives size (3.56, 2) and
        // aspect 1.78; at scale 2 the unit height is 1080 and the size halves to (1.78, 1).
        const float width = w == -1.0f ? static_cast<float>(camera->GetPixelSize().x) : w;
        const float height = h == -1.0f ? static_cast<float>(camera->GetPixelSize().y) : h;
        size = Vector2(width / unitHeight, height / unitHeight);
    }
    aspect = size.x / size.y;
    RefreshLayout();
}

void Canvas::RefreshLayout() {
    for (const sptr<Canvas*>& child : children)
        if (Canvas* live = child.Get()) live->RefreshSize(nullptr, -1.0f, -1.0f);
    // Only objects with no 2D parent are laid out here.
    for (const sptr<Object2D*>& object : objects)
        if (Object2D* live = object.Get(); live != nullptr && live->transform2D.GetParent() == nullptr)
            live->transform2D.ApplyLayout(true);
}

void Canvas::SetVisible(bool on, bool includeChildren) {
    visible = on;
    if (on) RefreshSize(nullptr, -1.0f, -1.0f);
    // Visibility goes one level down only, although each shown child's RefreshSize still lays out
    // its subtree again.
    if (!includeChildren) return;
    for (const sptr<Canvas*>& child : children) {
        Canvas* live = child.Get();
        if (live == nullptr) continue;
        live->visible = on;
        if (on) live->RefreshSize(nullptr, -1.0f, -1.0f);
    }
}

void Canvas::AddChildCanvas(const sptr<Canvas*>& child) {
    Canvas* adopted = child.Get();
    // Null, or re-adding to the current parent, does nothing, which keeps each canvas in at most
    // one children list.
    if (adopted == nullptr || adopted->parent == this) return;
    if (adopted->parent != nullptr) EraseFirstChild(adopted->parent->children, adopted);
    children.push_back(child);
    adopted->parent = this;
    // The child takes this canvas's camera and scene; the child's own children are not updated
    // here.
    adopted->camera = camera;
    adopted->SetScene(scene);
}

void Canvas::SetScene(Scene* newScene) {
    if (newScene == scene) return;
    // The scene's list may hold the last strong handle, so `keep` owns the canvas while LeaveScene
    // erases that entry.
    const sptr<Canvas*> keep = sptr<Canvas*>::FromRecord(self, this);  // alive through the move
    if (keep.IsNull()) return;  // a camera's own canvas stays in its camera's scene
    LeaveScene();
    scene = newScene;
    if (newScene == nullptr) {
        sceneListIndex = -1;
        return;
    }
    // The index is read before push_back, so it equals the new position; for example, a scene
    // holding 3 canvases gives index 3.
    sceneListIndex = static_cast<int32_t>(newScene->canvases.size());
    newScene->canvases.push_back(keep);
}

void Canvas::AddObject(const sptr<Object2D*>& object) {
    Object2D* live = object.Get();
    // Null, or an object already on this canvas, is ignored; the stored index is read before
    // push_back, so it matches the object's position.
    if (live == nullptr || live->transform2D.canvas == this) return;
    live->canvasIndex = static_cast<int32_t>(objects.size());
    objects.push_back(object);
    live->transform2D.canvas = this;
    live->transform2D.ApplyLayout(true);
}

void Canvas::RemoveObject(const sptr<Object2D*>& object) { RemoveObject(object.Get()); }

void Canvas::RemoveObject(Object2D* object) {
    if (destroying || object == nullptr || object->transform2D.canvas != this) return;
    const int32_t index = object->canvasIndex;
    // The stored index is checked against the list before erasing, so a stale index only clears
    // the object's own fields below.
    if (index >= 0 && static_cast<size_t>(index) < objects.size() && objects[static_cast<size_t>(index)].Get() == object) {
        objects.erase(objects.begin() + index);
        // Later objects shift down by one and are renumbered: removing index 1 of [a, b, c] moves
        // c from 2 to 1.
        for (size_t i = static_cast<size_t>(index); i < objects.size(); ++i)
            if (Object2D* later = objects[i].Get()) later->canvasIndex = static_cast<int32_t>(i);
    }
    object->canvasIndex = -1;
    object->transform2D.canvas = nullptr;
}

Vector2 Canvas::GetUnitSize() const {
    const Camera* owner = camera.Get();
    if (owner == nullptr) return {0, 0};
    const Vector2Int target = owner->GetTargetSize();
    // This uses the fixed 540, not the scaled unit height: a 1920x1080 target gives (3.56, 2) at
    // any UI scale.
    return {static_cast<float>(target.x) / kReferenceHeight, static_cast<float>(target.y) / kReferenceHeight};
}

void Canvas::Init() {
    const std::string setting = Config::Get("uiScale");
    float scale = 1.0f;
    // Example for auto: a main window 2160 pixels tall gives scale 1.5 and unit height 810; no
    // window, or a zero height, keeps scale 1.
    if (setting.empty() || setting == "auto") {
        const Window* main = Orv::FindWindow(0);
        const float height = main != nullptr ? main->pixelSize.y : 0.0f;
        if (height > 0.0f) scale = height / kAutoReferenceHeight;
    } else {
        scale = Config::GetFloat("uiScale", kMinUiScale, kMaxUiScale, 1.0f);
    }
    unitHeight = kReferenceHeight * ClampUiScale(scale);
}

void Canvas::SetUiScale(float scale) {
    const float height = kReferenceHeight * ClampUiScale(scale);
    // An exact comparison skips the refresh of every camera when the clamped height is unchanged.
    if (height == unitHeight) return;
    unitHeight = height;
    // Each camera in every scene projects its canvas again from its current pixel size.
    for (Scene* scene : Orv::scenes)
        for (const sptr<Camera*>& camera : scene->cameras)
            if (Camera* live = camera.Get())
                live->RefreshCanvasProjection(static_cast<float>(live->GetPixelSize().x),
                                              static_cast<float>(live->GetPixelSize().y));
}

}  // namespace orv

namespace Orv {

namespace {
// The main camera's canvas, unless it is on its way out.
orv::sptr<orv::Canvas*> MainCameraCanvas() {
    orv::Camera* main = mainCamera.Get();
    // A dying main canvas is not rebound, which leaves the binding empty.
    if (main == nullptr || main->canvas.IsNull() || main->canvas->destroying) return {};
    return main->canvas;
}
}  // namespace

void BindCanvas(const orv::sptr<orv::Canvas*>& canvas) { boundCanvas = canvas.IsNull() ? MainCameraCanvas() : canvas; }

// The window id is ignored; every unbind falls back to the main camera's canvas.
void UnbindCanvas(int32_t) { boundCanvas = MainCameraCanvas(); }

orv::sptr<orv::Canvas*> GetBoundCanvas() { return boundCanvas; }

}  // namespace Orv
