/*
 * Builds world objects in place in the FactoryHub object pool: each Create overload forwards its
 * arguments to CreatePooled, which wraps the object in a locked handle and adds that handle to its
 * scene's objects3D list. The destructor leaves that list, strips components and returns the pool
 * slot, in that order.
 */
#include "scene/Object3D.h"

#include "core/Fatal.h"
#include "scene/FactoryHub.h"
#include "scene/Scene.h"

namespace orv {

Object3D::Object3D(const std::string& objectName) {
    SetName(objectName);
    transform = &transform3D;
    transform3D.SetOwner(this);
}

Object3D::Object3D(float x, float y, float z, const std::string& objectName) : Object3D(objectName) {
    transform3D.SetPosition(x, y, z);
}

Object3D::Object3D(const Vector3& position, const std::string& objectName) : Object3D(objectName) {
    transform3D.SetPosition(position);
}

Object3D::~Object3D() {
    // Leaves the scene's list while the object is still whole, using `sceneIndex` to find its
    // entry.
    if (scene != nullptr) scene->RemoveTracked(scene->objects3D, this, &Object3D::sceneIndex);
    while (!components.empty()) RemoveComponent(0);
    ReturnToPool();
}

bool Object3D::Is3D() const { return true; }

void Object3D::OnTransformChanged() {}

template <class... Args>
sptr<Object3D*> Object3D::CreatePooled(Args&&... args) {
    if (FactoryHub::objectPool == nullptr)
        FatalError("Object3D::Create(): the object pool does not exist (FactoryHub::Init has not run).");
    Object3D* object = FactoryHub::objectPool->Create(std::forward<Args>(args)...);
    sptr<Object3D*> handle(object);
    // The handle destroys the object in place; the storage stays in its pool block.
    handle.SetDestructOnly();
    handle.Lock();
    if (object->scene != nullptr) Scene::AddTracked(object->scene->objects3D, handle, object->sceneIndex);
    return handle;
}

sptr<Object3D*> Object3D::Create(const std::string& objectName) { return CreatePooled(objectName); }

sptr<Object3D*> Object3D::Create(float x, float y, float z, const std::string& objectName) {
    return CreatePooled(x, y, z, objectName);
}

sptr<Object3D*> Object3D::Create(const Vector3& position, const std::string& objectName) {
    return CreatePooled(position, objectName);
}

}  // namespace orv
