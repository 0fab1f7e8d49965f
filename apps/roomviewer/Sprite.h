#pragma once
// One atlas cell drawn on its own quad object: the viewer's icon markers.
//
//     sptr<rain::Sprite*> icon(new rain::Sprite(0, 0, iconMaterial, atlas->GetCellUVs(1, 0), true));
//     icon->object->SetPosition(x, -y, 1.0f);
#include <cstdint>

#include "core/Sptr.h"
#include "render/Vertex.h"

namespace orv {
class Material;
class Object3D;
}  // namespace orv

namespace rain {

/// A new object named "unnamed object" in the current scene at (x, y, 1) with a Renderer3D
/// drawing an applied copy of the built-in quad whose corner i shows `uvs[i]`, with `material`
/// (shared): one atlas cell on a quad. Main thread.
orv::sptr<orv::Object3D*> CreateCellQuad(float x, float y, const orv::sptr<orv::Material*>& material, orv::UVQuad uvs);

class Sprite {
public:
    /// Layer mask of a sprite on its own layer: only cameras with bit 2 (the UI camera) draw it.
    static constexpr uint64_t kOwnLayerMask = 4;

    /// A quad object in the current scene at (x, y, 1) with a Renderer3D drawing an applied
    /// copy of the built-in quad whose corner i shows `uvs[i]`, with `material` (shared). With
    /// `ownLayer` the object's layer mask is kOwnLayerMask instead of 1. Main thread.
    Sprite(int x, int y, const orv::sptr<orv::Material*>& material, orv::UVQuad uvs, bool ownLayer);
    /// Destroys the object at once when the handle still holds one (it may have been destroyed
    /// elsewhere), then releases the handle.
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    bool isPath = false;      ///< an extra end marker of a shortcut
    bool pulses = false;      ///< its alpha is pulsed each frame
    bool isTileIcon = false;  ///< a tile-flag icon
    int32_t nodeIndex = -1;   ///< shortcut node it stands for, in the viewer's node list; -1 none
    int32_t listIndex = -1;   ///< position in the viewer's icon list; -1 none
    orv::sptr<orv::Object3D*> object;  ///< the quad object; owned
    Sprite* partner = nullptr;         ///< drawn and turned together with this one; not owned
};

}  // namespace rain
