/*
 * Stores material and mesh handles and leaves renderer work to the two static hooks, each skipped
 * while null.
 */
#include "core/IRenderable.h"

#include <utility>

namespace orv {

IRenderable::~IRenderable() {
    if (releaseHook != nullptr) releaseHook(*this);
}

void IRenderable::SetMaterial(sptr<Material*> newMaterial) {
    material = std::move(newMaterial);
    if (materialChangedHook != nullptr) materialChangedHook(*this);
}

sptr<Material*> IRenderable::GetMaterial() const {
    // After the hook substitutes the error material, callers still read "nothing set".
    if (errorMaterial != nullptr && material.Get() == errorMaterial) return {};
    return material;
}

void IRenderable::SetMesh(sptr<Mesh*> newMesh) { mesh = std::move(newMesh); }

}  // namespace orv
