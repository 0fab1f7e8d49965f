#pragma once
// The room material: the room plane's renderer's material on pipeline "room", which several
// parts of the viewer write by parameter name. The viewer keeps no handle of its own.
#include "core/Sptr.h"

namespace orv {
class Material;
class Object3D;
}  // namespace orv

namespace rain {

class Rain;

/// The room plane's material; empty before Start made the plane (tests without a GPU).
orv::sptr<orv::Material*> RoomMaterial(const Rain& viewer);
/// The material of `object`'s first 3D renderer; empty for an empty handle or no renderer.
orv::sptr<orv::Material*> ObjectMaterial(const orv::sptr<orv::Object3D*>& object);

}  // namespace rain
