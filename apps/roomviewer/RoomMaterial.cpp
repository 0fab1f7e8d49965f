#include "apps/roomviewer/RoomMaterial.h"

#include "apps/roomviewer/Rain.h"
#include "render/Material.h"
#include "render/Renderer3D.h"
#include "scene/Object3D.h"

namespace rain {

orv::sptr<orv::Material*> RoomMaterial(const Rain& viewer) {
    if (!viewer.roomPlane) return {};
    const orv::sptr<orv::Renderer3D*> renderer = viewer.roomPlane->GetComponent<orv::Renderer3D>();
    return renderer ? renderer->GetMaterial() : orv::sptr<orv::Material*>();
}

}  // namespace rain
