/*
 * Connects a renderable to the renderer's shared state. InitRenderable places it in its scene's
 * list and takes a lighting slot. OnRenderableMaterialChanged binds the transform and allocates a
 * lighting descriptor set on the new pipeline, and ReleaseRenderable undoes both. The set refers
 * to the slot's buffer, so it is freed before the slot is given back. Both are reset to their
 * empty values, so a second release finds nothing left to free.
 */
#include "render/RenderableBinding.h"

#include "core/BaseObject.h"
#include "core/EngineState.h"
#include "gpu/memory/EngineBufferPools.h"
#include "gpu/DescriptorPool.h"
#include "gpu/Pipeline.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

namespace orv {

void InitRenderable(IRenderable& renderable, Transform* transform, uint8_t kind, uint64_t* layerMask) {
    renderable.transform = transform;
    // An explicit mask wins; otherwise the owner's mask is referenced rather than copied, so later
    // changes to the object's layers are seen; with neither, the mask stays null.
    if (layerMask == nullptr && transform != nullptr && transform->owner != nullptr)
        layerMask = &transform->owner->layerMask;
    renderable.layerMask = layerMask;
    renderable.kind = kind;
    if (kind != IRenderable::kKind2D && renderable.scene != nullptr)
        renderable.scene->AddRenderable(&renderable, renderable.sceneIndex);
    // The -1 check keeps a renderable that is initialised twice from taking a second slot.
    if (Orv::GetLightingEnabled() && renderable.lightingSlot == -1)
        renderable.lightingSlot = Graphics::lightingPool.Allocate();
}

void SetUpRenderer(IRenderable& renderable, sptr<Mesh*> mesh, sptr<Material*> material) {
    renderable.scene = Orv::GetActiveScene();
    renderable.enabled = 1;
    renderable.mesh = std::move(mesh);
    renderable.material = material ? std::move(material) : Material::errorMaterial;
}

void OnRenderableMaterialChanged(IRenderable& renderable) {
    if (!renderable.material) renderable.material = Material::errorMaterial;
    Pipeline* pipeline = renderable.material ? renderable.material->pipeline : nullptr;
    if (pipeline == nullptr) return;
    if (renderable.transform != nullptr) renderable.transform->BindTransformBuffer(pipeline);
    // The old set was allocated on the previous pipeline's layout, so it is dropped before a set
    // on the new pipeline's layout is made.
    FreeLightingSet(renderable);
    const ReservedBinding& lighting = pipeline->GetLightingBinding();
    if (!Orv::GetLightingEnabled() || renderable.lightingSlot == -1 || lighting.setIndex == ShaderReflection::kAbsent)
        return;
    DescriptorSetHandle set;
    vk::AllocateDescriptorSet(set, pipeline->setLayouts[lighting.setIndex]);
    vk::WriteBufferDescriptor(set, lighting.binding,
                              Graphics::lightingPool.GetEntry(static_cast<uint32_t>(renderable.lightingSlot))->buffer,
                              false);
    renderable.lightingSet = set.record;
}

void FreeLightingSet(IRenderable& renderable) {
    if (renderable.lightingSet == nullptr) return;
    DescriptorSetHandle set;
    set.record = renderable.lightingSet;
    vk::FreeDescriptorSet(set);
    renderable.lightingSet = nullptr;
}

void ReleaseRenderable(IRenderable& renderable) {
    if (renderable.kind != IRenderable::kKind2D && renderable.sceneIndex != -1 && renderable.scene != nullptr)
        renderable.scene->RemoveRenderable(&renderable, renderable.sceneIndex);
    renderable.sceneIndex = -1;
    FreeLightingSet(renderable);
    if (renderable.lightingSlot != -1) Graphics::lightingPool.Free(static_cast<uint32_t>(renderable.lightingSlot));
    renderable.lightingSlot = -1;
}

}  // namespace orv
