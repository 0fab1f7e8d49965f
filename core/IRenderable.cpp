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

void IRenderable::SetMesh(sptr<Mesh*> newMesh) { mesh = std::move(newMesh); }

}  // namespace orv
