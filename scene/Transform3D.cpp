#include "scene/Transform3D.h"

#include <algorithm>

#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "scene/TransformGpu.h"

namespace orv {

namespace {

// A transform can outlive the scene it was made in (one made with `new` and never owned by a
// scene list); only a scene still listed is touched. A scene leaves the list first thing in its
// destructor.
bool SceneAlive(Scene* scene) {
    return scene != nullptr && std::find(Orv::scenes.begin(), Orv::scenes.end(), scene) != Orv::scenes.end();
}

bool MapInUse(Scene* scene) { return SceneAlive(scene) && scene->IsSpatialTransformMapEnabled(); }
}  // namespace

Transform3D::Transform3D() : Transform3D(false) {}

Transform3D::Transform3D(bool takeBufferSlot) : Transform(takeBufferSlot), scene(Orv::GetActiveScene()) {
    OnMoved(position);
}

Transform3D::~Transform3D() { LeaveMap(); }

void Transform3D::OnMoved(const Vector3&) { SyncMapEntry(); }

void Transform3D::SyncMapEntry() {
    if (mapScene != nullptr && !SceneAlive(mapScene)) LeaveMap();  // its scene, and map, are gone
    if (!MapInUse(scene)) return;
    if (mapScene != scene) LeaveMap();
    mapEntry.Place(scene->spatialTransformMap, this, position);
    if (mapEntry.IsPlaced()) mapScene = scene;
}

void Transform3D::LeaveMap() {
    // Removed even while the map is switched off: a pointer left behind would be handed out once
    // the map is switched on again.
    if (SceneAlive(mapScene)) {
        mapEntry.Leave(this);
    } else {
        mapEntry.Forget();
    }
    mapScene = nullptr;
}

void Transform3D::BindTransformBuffer(Pipeline* pipeline) {
    if (bufferSlot != -1) Transform::BindTransformBuffer(pipeline);
}

void Transform3D::SetOwner(Object3D* object) {
    owner = object;
    scene = object->scene;
    OnMoved(position);
}

void Transform3D::UpdateGpuBuffer() {
    if (!IsDirty()) return;
    SetDirty(false);
    if (bufferSlot == -1) return;
    TransformGpu::WriteSlot(bufferSlot, GetModelMatrix());
}

}  // namespace orv
