#pragma once
// The room material: the room plane's renderer's material on pipeline "room", which several
// parts of the viewer write by parameter name. The viewer keeps no handle of its own.
#include "core/Sptr.h"

namespace orv {
class Material;
}

namespace rain {

class Rain;

/// The room plane's material; empty before Start made the plane (tests without a GPU).
orv::sptr<orv::Material*> RoomMaterial(const Rain& viewer);

}  // namespace rain
