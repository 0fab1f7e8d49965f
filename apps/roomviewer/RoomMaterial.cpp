/*
 * Finds a material through an object's Renderer3D; RoomMaterial applies this to the viewer's room
 * plane, giving an empty handle whenever the plane or renderer is missing.
 */
#include "apps/roomviewer/RoomMaterial.h"

#include "apps/roomviewer/Rain.h"
#include "render/Material.h"
#include "render/Renderer3D.h"
#include "scene/Object3D.h"

namespace rain {

orv::sptr<orv::Material*> RoomMaterial(const Rain& viewer) { return ObjectMaterial(viewer.roomPlane); }

orv::sptr<orv::Material*> ObjectMaterial(const orv::sptr<orv::Object3D*>& object) {
    if (!object) return {};
    const orv::sptr<orv::Renderer3D*> renderer = object->GetComponent<orv::Renderer3D>();
    return renderer ? renderer->GetMaterial() : orv::sptr<orv::Material*>();
}

}  // namespace rain
