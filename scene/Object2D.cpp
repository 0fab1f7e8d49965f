/*
 * Builds 2D objects whose embedded Transform2D serves as the base object's transform, and attaches
 * each to the canvas bound when it was created through the optional CanvasLink hooks. The
 * destructor strips components and then leaves that canvas.
 */
#include "scene/Object2D.h"

#include "core/Fatal.h"
#include "scene/CanvasLink.h"
#include "scene/Scene.h"

namespace orv {

Object2D::Object2D(const std::string& objectName) {
    SetName(objectName);
    transform = &transform2D;
    transform2D.owner = this;
}

Object2D::Object2D(float x, float y, float z, const std::string& objectName) : Object2D(objectName) {
    transform2D.position = Vector3(x, y, z);
}

Object2D::Object2D(const Vector3& position, const std::string& objectName) : Object2D(objectName) {
    transform2D.position = position;
}

Object2D::~Object2D() {
    while (!components.empty()) RemoveComponent(0);
    // Components are removed before the canvas is left; without a hook the canvas is left
    // untouched.
    if (transform2D.canvas != nullptr && CanvasLink::removeObject != nullptr)
        CanvasLink::removeObject(*transform2D.canvas, *this);
}

bool Object2D::Is3D() const { return false; }

void Object2D::OnTransformChanged() { transform2D.RecalculateLayout(); }

sptr<Object2D*> Object2D::Create() {
    Canvas* canvas = Orv::boundCanvas.Get();
    if (canvas == nullptr) FatalError("Cannot create Object2D without a bound canvas.  Use Orv::BindCanvas(); first.");
    sptr<Object2D*> handle(new Object2D());
    if (CanvasLink::addObject != nullptr) CanvasLink::addObject(*canvas, handle);
    if (CanvasLink::layerMask != nullptr) handle->layerMask = CanvasLink::layerMask(*canvas);
    return handle;
}

sptr<Object2D*> Object2D::Create(const std::string& objectName) {
    sptr<Object2D*> handle = Create();
    // Locked before naming, so this overload returns a locked handle while Create() alone returns
    // an unlocked one.
    handle.Lock();
    handle->SetName(objectName);
    return handle;
}

}  // namespace orv
