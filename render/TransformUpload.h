#pragma once
// The device side of transforms: model-matrix slots in Graphics::transformPool, the
// ORV_TRANSFORM descriptor sets that expose them, and the post-frame upload of canvases.
#include <cstdint>

namespace orv {

class Canvas;
struct Matrix4x4;
class Pipeline;

/// The TransformGpu hooks, over Graphics::transformPool. Main thread only.
int32_t TakeTransformSlot();
void FreeTransformSlot(int32_t slot);
/// Copies `model` into the slot's CPU copy and queues its 64-byte upload.
void WriteTransformSlot(int32_t slot, const Matrix4x4& model);
/// Whether the pipeline declares the ORV_TRANSFORM block.
bool HasTransformBlock(Pipeline* pipeline);
/// A set of the pipeline's ORV_TRANSFORM layout showing the slot's buffer (a
/// vk::DescriptorSetRecord*), or null when the pipeline has no such block.
void* AllocateTransformSlotSet(Pipeline* pipeline, int32_t slot);
/// Frees a set made by AllocateTransformSlotSet.
void FreeTransformSet(void* set);

/// Scene::hooks.uploadCanvas: the canvas's own transform, then its objects' in list order.
void UploadCanvas(Canvas& canvas);

}  // namespace orv
