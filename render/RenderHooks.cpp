/*
 * Points the function pointers and hook tables that the core, scene and GPU layers call at this
 * rendering module's functions, plus two small adapters defined here that work on RenderTexture
 * for the camera layer. Nothing here runs a hook; it only assigns them, so any call those layers
 * make through a hook before InstallRenderHooks runs finds the pointer as it was before.
 */
#include "render/RenderHooks.h"

#include <algorithm>

#include "core/BehaviorScript.h"
#include "core/IRenderable.h"
#include "gpu/DeferredDestruction.h"
#include "render/InstanceRenderer.h"
#include "render/LightUniform.h"
#include "render/RenderTexture.h"
#include "render/RenderableBinding.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "render/TransformUpload.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/TransformGpu.h"

namespace orv {

namespace {

// Lets the camera layer ask a render texture its size through a plain function pointer.
Vector2Int RenderTextureSize(const RenderTexture& texture) { return texture.GetSize(); }

// Erases only the first entry equal to the camera; a camera not in the list leaves it unchanged.
void DetachFromRenderTexture(RenderTexture& texture, Camera& camera) {
    auto found = std::find(texture.cameras.begin(), texture.cameras.end(), &camera);
    if (found != texture.cameras.end()) texture.cameras.erase(found);
}

}  // namespace

void InstallRenderHooks() {
    IRenderable::materialChangedHook = &OnRenderableMaterialChanged;
    IRenderable::releaseHook = &ReleaseRenderable;

    TransformGpu::takeSlot = &TakeTransformSlot;
    TransformGpu::freeSlot = &FreeTransformSlot;
    TransformGpu::writeSlot = &WriteTransformSlot;
    TransformGpu::hasTransformBlock = &HasTransformBlock;
    TransformGpu::allocateSlotSet = &AllocateTransformSlotSet;
    TransformGpu::freeSet = &FreeTransformSet;
    Scene::hooks.uploadCanvas = &UploadCanvas;
    Scene::hooks.postFrameInstanceRenderer = [](InstanceRenderer& renderer) { renderer.PostFrameUpdate(); };

    Light::fillUniform = &FillLightUniform;

    CameraDevice::releaseRenderPass = &vk::DeferDestroyRenderPass;
    CameraDevice::renderTextureSize = &RenderTextureSize;
    CameraDevice::detachFromRenderTexture = &DetachFromRenderTexture;

    // The lambdas only forward to each renderer class's FirstOf for the object.
    BehaviorScript::firstRenderer3D = [](BaseObject& object) { return Renderer3D::FirstOf(object); };
    BehaviorScript::firstRenderer2D = [](BaseObject& object) { return Renderer2D::FirstOf(object); };
}

}  // namespace orv
