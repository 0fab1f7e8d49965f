#pragma once
// The renderer half of orv::IRenderable: registration in its scene's renderable list, the
// lighting slot and ORV_LIGHTING set, and what a material change rebinds. Main thread only.
#include <cstdint>

#include "core/IRenderable.h"
#include "core/Sptr.h"

namespace orv {

class Material;
class Mesh;
class Transform;

/// Places `renderable`: stores the transform and the layer mask (`layerMask`, or the transform
/// owner's mask when null) and the kind; unless it is kind 2 it joins `renderable.scene`'s list;
/// with lighting on it takes a lighting slot.
void InitRenderable(IRenderable& renderable, Transform* transform, uint8_t kind, uint64_t* layerMask);
/// The shared set-up of the renderer components: the active scene, enabled, the mesh, and the
/// material (the error material for an empty handle). Binds nothing.
void SetUpRenderer(IRenderable& renderable, sptr<Mesh*> mesh, sptr<Material*> material);
/// After the material changed (IRenderable::materialChangedHook): the error material for an
/// empty handle, the transform bound for the new pipeline, a fresh lighting set when the
/// pipeline reads ORV_LIGHTING and lighting is on.
void OnRenderableMaterialChanged(IRenderable& renderable);
/// Before destruction (IRenderable::releaseHook): leaves the scene's list, frees the lighting
/// set and gives the slot back.
void ReleaseRenderable(IRenderable& renderable);
/// Frees the lighting set when there is one.
void FreeLightingSet(IRenderable& renderable);

}  // namespace orv
