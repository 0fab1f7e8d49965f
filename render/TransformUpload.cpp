/*
 * Wraps Graphics::transformPool for transform users: a slot from TakeTransformSlot is filled by
 * WriteTransformSlot, shown to shaders through a set from AllocateTransformSlotSet and released
 * with FreeTransformSlot, with its set freed separately by FreeTransformSet. UploadCanvas
 * refreshes a canvas's transform buffers.
 */
#include "render/TransformUpload.h"

#include <cstring>

#include "core/Matrix4x4.h"
#include "gpu/memory/EngineBufferPools.h"
#include "gpu/DescriptorPool.h"
#include "gpu/Pipeline.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"

namespace orv {

int32_t TakeTransformSlot() { return Graphics::transformPool.Allocate(); }

void FreeTransformSlot(int32_t slot) { Graphics::transformPool.Free(static_cast<uint32_t>(slot)); }

void WriteTransformSlot(int32_t slot, const Matrix4x4& model) {
    auto* entry = Graphics::transformPool.GetEntry(static_cast<uint32_t>(slot));
    // Guards the byte-for-byte copy: the slot's CPU copy must be exactly the matrix's size.
    static_assert(sizeof(entry->data->values) == sizeof(model.m));
    std::memcpy(entry->data->values, model.m, sizeof(model.m));
    // The CPU copy is written first, then the same bytes are queued for the GPU buffer.
    Graphics::BufferData(&entry->buffer, 0, sizeof(model.m), model.m);
}

bool HasTransformBlock(Pipeline* pipeline) {
    return pipeline != nullptr && pipeline->GetTransformBinding().setIndex != ShaderReflection::kAbsent;
}

void* AllocateTransformSlotSet(Pipeline* pipeline, int32_t slot) {
    // Pipelines without ORV_TRANSFORM get null, which callers must accept.
    if (!HasTransformBlock(pipeline)) return nullptr;
    const ReservedBinding& binding = pipeline->GetTransformBinding();
    DescriptorSetHandle set;
    vk::AllocateDescriptorSet(set, pipeline->setLayouts[binding.setIndex]);
    vk::WriteBufferDescriptor(set, binding.binding, Graphics::transformPool.GetEntry(static_cast<uint32_t>(slot))->buffer,
                              false);
    // Returned untyped; FreeTransformSet casts it back to a DescriptorSetRecord.
    return set.record;
}

void FreeTransformSet(void* set) {
    DescriptorSetHandle handle;
    handle.record = static_cast<vk::DescriptorSetRecord*>(set);
    vk::FreeDescriptorSet(handle);
}

void UploadCanvas(Canvas& canvas) {
    canvas.GetTransform().UpdateGpuBuffer();
    // Empty object handles are skipped.
    for (const sptr<Object2D*>& object : canvas.objects)
        if (object) object->GetTransform2D().UpdateGpuBuffer();
}

}  // namespace orv
