#include "render/VkRender.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/IRenderable.h"
#include "core/Log.h"
#include "gpu/CommandRecorder.h"
#include "gpu/DescriptorPool.h"
#include "gpu/FrameCommands.h"
#include "gpu/LayoutTransition.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowEvents.h"
#include "gpu/WindowFrame.h"
#include "gpu/WindowList.h"
#include "gpu/memory/Buffer.h"
#include "gpu/memory/EngineBufferPools.h"
#include "gpu/memory/FrameTransfers.h"
#include "gpu/memory/GlobalsBuffer.h"
#include "gpu/memory/Uploads.h"
#include "render/BlitRecording.h"
#include "render/Blitting.h"
#include "render/InstanceRenderer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "render/RenderTexture.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

namespace VkRender {

bool cullingEnabled = true;
orv::RenderStats stats;
bool cullModeOverride = false;
uint32_t cullModeOverrideValue = VK_CULL_MODE_NONE;

namespace {

// Most windows presented in one frame; the semaphore lists are sized for them.
constexpr size_t kMaxPresentations = 8;
// Entries of the light-count table: every count 0..64 a draw can hold.
constexpr uint32_t kCountTableEntries = orv::kMaxDrawLights + 1;

struct Presentation {
    orv::Window* window = nullptr;
    vk::WindowFrame frame;
    uint32_t cameraCount = 0;
};

// What the command buffer currently holds; `forceRebind` makes the next draw emit everything.
struct RecordingCache {
    bool forceRebind = true;
    const orv::Pipeline* pipeline = nullptr;
    const orv::Material* material = nullptr;
    VkBuffer vertexBuffer = VK_NULL_HANDLE;
    VkBuffer indexBuffer = VK_NULL_HANDLE;
    std::array<VkDescriptorSet, orv::Material::kMaxSets> sets{};
    uint32_t setCount = 0;
    bool descriptorsBound = false;
    uint32_t cullMode = ~0u, frontFace = ~0u, depthCompare = ~0u;
    int depthWrite = -1, stencilTest = -1;
    uint32_t stencilOps[4] = {~0u, ~0u, ~0u, ~0u};
    uint32_t writeMask = ~0u, compareMask = ~0u, reference = ~0u;
};

bool initialised = false;
orv::CameraBufferLayout cameraLayout;
vk::Buffer cameraBuffer;
std::vector<uint8_t> cameraBufferData;
vk::Buffer countTable;
orv::FrameCameras frameCameras;
std::vector<orv::DrawList> opaqueLists, transparentLists;
orv::DrawList drawList2D;
std::vector<Presentation> presentations;
int presentationCount = 0;
bool tooManyWindowsReported = false;
RecordingCache cache;
uint32_t cameraOffset = 0;
vk::VulkanRecorder vulkanRecorder;
// Render textures whose last camera of the frame was submitted: swapped at the start of the next
// command buffer, which records the barrier that makes their pictures readable.
std::vector<orv::RenderTexture*> pendingSwaps;
std::vector<const orv::Camera*> unusableTargetReported;

// Which subpass of which pass draws are recorded for: the main kind (one subpass) or the two
// subpasses of a depth pre-pass, whose pipelines are variants built for it.
enum class Subpass { Main, DepthOnly, EqualDepth };
Subpass subpass = Subpass::Main;
VkRenderPass currentPass = VK_NULL_HANDLE;
// The ORV_BLIT set of the blit pass being drawn; null outside blit passes.
VkDescriptorSet blitSet = VK_NULL_HANDLE;

// ---- frame begin ------------------------------------------------------------------------

void WriteUniformDescriptor(VkDescriptorSet set, uint32_t binding, VkBuffer buffer, VkDeviceSize range,
                            VkDescriptorType type) {
    if (set == VK_NULL_HANDLE || buffer == VK_NULL_HANDLE) return;
    VkDescriptorBufferInfo info{buffer, 0, range};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set;
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = type;
    write.pBufferInfo = &info;
    vkUpdateDescriptorSets(vk::device, 1, &write, 0, nullptr);
}

// Every pipeline that reads ORV_MISC sees the globals buffer in its own set.
void UpdatePipelineMiscDescriptors() {
    const VkBuffer globals = Graphics::globalsBuffer.Handle();
    for (orv::Pipeline* pipeline : Graphics::pipelineList) {
        if (pipeline == nullptr) continue;
        const orv::ReservedBinding& misc = pipeline->GetMiscBinding();
        if (misc.setIndex >= pipeline->descriptorSets.size()) continue;
        WriteUniformDescriptor(pipeline->descriptorSets[misc.setIndex].Get(), misc.binding, globals,
                               Graphics::globalsBuffer.Size(), VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    }
}

// The globals write, then (after the previous frame's GPU work is done) the frame transfers and
// the pipelines' ORV_MISC descriptors.
void BeginFrame(float shaderTime) {
    Graphics::GlobalsBlock globals;
    globals.shaderTime = shaderTime;
    // The size the swapchain was built at, not pixelSize: the size callback changes that ahead
    // of the delayed rebuild and zeroes it while minimised, and shaders draw into the swapchain.
    if (Graphics::mainWindow) {
        globals.width = static_cast<float>(Graphics::mainWindow->framebufferSize.x);
        globals.height = static_cast<float>(Graphics::mainWindow->framebufferSize.y);
    }
    Graphics::WriteGlobalsBuffer(globals);
    vk::FlushFrameTransfers();
    UpdatePipelineMiscDescriptors();
}

void ReserveDrawLists(std::vector<orv::DrawList>& lists, size_t count) {
    constexpr size_t kReservedRecords = 10000;
    if (lists.size() < count) lists.resize(count);
    for (orv::DrawList& list : lists)
        if (list.records.capacity() < kReservedRecords) list.records.reserve(kReservedRecords);
}

// ---- one draw ---------------------------------------------------------------------------

void SetDynamicState(vk::CommandRecorder& rec, const orv::Pipeline& pipeline, const orv::StencilSettings& stencil,
                     uint32_t frontFace) {
    const bool all = cache.forceRebind;
    const uint32_t cull = cullModeOverride ? cullModeOverrideValue : pipeline.cullMode;
    // The second subpass of a depth pre-pass draws exactly where the first left depth.
    const uint32_t compare = subpass == Subpass::EqualDepth ? uint32_t(VK_COMPARE_OP_EQUAL) : pipeline.depthCompareOp;
    if (all || cull != cache.cullMode) rec.SetCullMode(cache.cullMode = cull);
    if (all || frontFace != cache.frontFace) rec.SetFrontFace(cache.frontFace = frontFace);
    const bool depthWriteChanged = all || int(pipeline.depthWrite) != cache.depthWrite;
    if (depthWriteChanged) rec.SetDepthWriteEnable((cache.depthWrite = pipeline.depthWrite) != 0);
    if (all || compare != cache.depthCompare) rec.SetDepthCompareOp(cache.depthCompare = compare);
    const bool test = stencil.testEnable != 0;
    if (all || int(test) != cache.stencilTest || (depthWriteChanged && test))
        rec.SetStencilTestEnable((cache.stencilTest = test) != 0);
    const uint32_t ops[4] = {stencil.failOp, stencil.passOp, stencil.depthFailOp, stencil.compareOp};
    if (all || test || std::memcmp(ops, cache.stencilOps, sizeof(ops)) != 0) {
        std::memcpy(cache.stencilOps, ops, sizeof(ops));
        rec.SetStencilOp(ops[0], ops[1], ops[2], ops[3]);
    }
    if (all || test || stencil.writeMask != cache.writeMask) rec.SetStencilWriteMask(cache.writeMask = stencil.writeMask);
    if (all || test || stencil.compareMask != cache.compareMask)
        rec.SetStencilCompareMask(cache.compareMask = stencil.compareMask);
    if (all || test || stencil.reference != cache.reference) rec.SetStencilReference(cache.reference = stencil.reference);
}

VkDescriptorSet RecordSet(void* record) {
    return record != nullptr ? static_cast<vk::DescriptorSetRecord*>(record)->set : VK_NULL_HANDLE;
}

// The dynamic offsets of a bind: every dynamic binding is ORV_CAMERA at the pass's offset, so
// all entries are equal and are refilled only when the offset changes, not on every draw.
const uint32_t* CameraOffsets() {
    static std::array<uint32_t, orv::Material::kMaxSets> offsets{};
    if (offsets[0] != cameraOffset) offsets.fill(cameraOffset);
    return offsets.data();
}

// The material's sets with the transform, camera, misc and lighting sets put in; bound only
// when they differ from what the command buffer holds.
void BindDescriptors(vk::CommandRecorder& rec, const orv::IRenderable& r, orv::Material& m, const orv::Pipeline& p,
                     bool is2D) {
    const uint32_t count = static_cast<uint32_t>(m.sets.size());
    if (count == 0) return;
    orv::Pipeline& pipeline = const_cast<orv::Pipeline&>(p);
    // Only the entries the bind reads are written (this runs once per draw): the material's,
    // and empty ones up to the pipeline's count should the material hold fewer.
    std::array<VkDescriptorSet, orv::Material::kMaxSets> sets;
    for (uint32_t i = 0; i < count; ++i) sets[i] = m.sets[i].handle.Get();
    for (uint32_t i = count; i < pipeline.setCount; ++i) sets[i] = VK_NULL_HANDLE;
    const auto put = [&](const orv::ReservedBinding& binding, VkDescriptorSet set) {
        if (binding.setIndex < count && set != VK_NULL_HANDLE) sets[binding.setIndex] = set;
    };
    const auto ownSet = [&](const orv::ReservedBinding& binding) {
        return binding.setIndex < pipeline.descriptorSets.size() ? pipeline.descriptorSets[binding.setIndex].Get()
                                                                 : VK_NULL_HANDLE;
    };
    if (r.transform != nullptr) put(pipeline.GetTransformBinding(), RecordSet(r.transform->descriptorSet));
    if (r.kind == orv::IRenderable::kKindInstanceBatch)
        static_cast<const orv::InstanceRenderer::Draw&>(r).PutDescriptorSets(pipeline, sets.data(), count);
    if (m.cameraSetIndex != orv::Material::kNoCameraSet && !(m.frameFlags & orv::Material::kCameraWritten)) {
        WriteUniformDescriptor(sets[m.cameraSetIndex], pipeline.GetCameraBinding().binding, cameraBuffer.Handle(),
                               orv::CameraBufferLayout::kBlockSize, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC);
        m.frameFlags |= orv::Material::kCameraWritten;
    }
    put(pipeline.GetMiscBinding(), ownSet(pipeline.GetMiscBinding()));
    put(pipeline.GetBlitBinding(), blitSet);
    // Without a lighting slot (lighting off at creation) the pipeline's own set, on the zero
    // buffer, stands in: the shader still reads a whole ORV_LIGHTING block.
    if (pipeline.GetLightingBinding().setIndex < count) {
        const VkDescriptorSet lighting = is2D ? VK_NULL_HANDLE : RecordSet(r.lightingSet);
        put(pipeline.GetLightingBinding(), lighting != VK_NULL_HANDLE ? lighting : ownSet(pipeline.GetLightingBinding()));
    }
    // Once bound in a camera pass, set 0 (ORV_CAMERA at the pass's offset) stays: only the
    // sets after it follow the material.
    const bool bound = cache.descriptorsBound && !cache.forceRebind && cache.setCount == count;
    const uint32_t from = bound ? 1 : 0;
    if (bound && (count < 2 || std::memcmp(sets.data() + 1, cache.sets.data() + 1,
                                           (count - 1) * sizeof(VkDescriptorSet)) == 0))
        return;
    pipeline.BindDescriptorSets(rec, sets.data(), CameraOffsets(), from);
    std::copy(sets.begin() + from, sets.begin() + count, cache.sets.begin() + from);
    cache.setCount = count;
    cache.descriptorsBound = true;
}

// The VkPipeline a draw binds: the forward-light build when lighting is on and there is one; in
// a depth pre-pass, the variant for the subpass being recorded.
VkPipeline PipelineFor(orv::Pipeline& pipeline) {
    const bool forward = Orv::GetLightingEnabled() && pipeline.forwardLightPipeline != VK_NULL_HANDLE;
    if (subpass == Subpass::Main) return forward ? pipeline.forwardLightPipeline : pipeline.pipeline;
    return pipeline.PrepassVariant(currentPass, subpass == Subpass::DepthOnly ? 0 : 1, forward);
}

void Draw(vk::CommandRecorder& rec, orv::IRenderable& r, bool flip, bool is2D) {
    orv::Material* material = r.material.Get();
    if (material == nullptr) material = const_cast<orv::Material*>(orv::IRenderable::errorMaterial);
    orv::Mesh* mesh = r.mesh.Get();
    if (material == nullptr || material->pipeline == nullptr || mesh == nullptr) return;
    const bool instanced = r.kind == orv::IRenderable::kKindInstanceBatch;
    const uint32_t instances = instanced ? static_cast<orv::InstanceRenderer::Draw&>(r).instanceCount : 1;
    if (instances == 0) return;
    orv::Pipeline& pipeline = *material->pipeline;
    if (pipeline.pipeline == VK_NULL_HANDLE) return;
    if (&pipeline != cache.pipeline || cache.forceRebind) {
        const VkPipeline bound = PipelineFor(pipeline);
        if (bound == VK_NULL_HANDLE) return;
        cache.descriptorsBound = false;
        rec.BindPipeline(bound);
        cache.pipeline = &pipeline;
    }
    if ((material != cache.material || cache.forceRebind) && pipeline.pushConstantSize != 0 &&
        material->pushConstants.size() >= pipeline.pushConstantSize)
        rec.PushConstants(pipeline.layout, pipeline.pushConstantSize, material->pushConstants.data());
    const bool mirrored = !instanced && r.transform != nullptr && r.transform->IsMirrored();
    SetDynamicState(rec, pipeline, r.stencil, (flip != mirrored) ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE);
    BindDescriptors(rec, r, *material, pipeline, is2D);
    cache.material = material;
    const VkBuffer vertexBuffer = mesh->vertexBuffer.Handle();
    if (vertexBuffer != cache.vertexBuffer || cache.forceRebind) {
        rec.BindVertexBuffer(vertexBuffer);
        cache.vertexBuffer = vertexBuffer;
    }
    const VkBuffer indexBuffer = mesh->indexBuffer.Handle();
    if (indexBuffer != cache.indexBuffer || cache.forceRebind) {
        rec.BindIndexBuffer(indexBuffer);
        cache.indexBuffer = indexBuffer;
        ++stats.indexBufferBinds;
    }
    rec.DrawIndexed(mesh->uploadedIndexCount, instances);
    cache.forceRebind = false;
    ++stats.drawCalls;
    stats.vertices += uint64_t(mesh->uploadedVertexCount) * instances;
}

// ---- prefetching -------------------------------------------------------------------------
// The walks over a draw list are bound by cache misses, not by work: each record leads through
// a chain of loads (its renderable, the renderable's transform, the transform's set record) to
// objects spread over the heap. Each chain is started ahead of the record being drawn, one link
// per stage, the first link kPrefetchAhead records ahead, so the misses of several records
// overlap instead of following one another.
// Prefetches never fault and change nothing: a wrong guess costs only bandwidth. The helpers are
// always inlined: GCC takes a function holding nothing but loads and prefetches for one without
// effects and drops its calls.

constexpr size_t kPrefetchAhead = 8;

const orv::IRenderable* RenderableAt(const std::vector<orv::DrawRecord>& records, size_t i) {
    return i < records.size() ? static_cast<const orv::IRenderable*>(records[i].renderable) : nullptr;
}

// The renderable's fields the walks read span its first two cache lines.
[[gnu::always_inline]] inline void PrefetchRenderable(const std::vector<orv::DrawRecord>& records, size_t i) {
    if (const auto* r = RenderableAt(records, i)) {
        __builtin_prefetch(r);
        __builtin_prefetch(reinterpret_cast<const char*>(r) + 64);
    }
}

// Ahead of drawing record `i`: what Draw reads of the records after it.
[[gnu::always_inline]] inline void PrefetchDrawChain(const std::vector<orv::DrawRecord>& records, size_t i) {
    PrefetchRenderable(records, i + kPrefetchAhead);
    if (const auto* r = RenderableAt(records, i + kPrefetchAhead / 2); r && r->transform)
        __builtin_prefetch(&r->transform->descriptorSet);  // its flags share the line
    if (const auto* r = RenderableAt(records, i + kPrefetchAhead / 4); r && r->transform && r->transform->descriptorSet)
        __builtin_prefetch(r->transform->descriptorSet);
}

// ---- lights -------------------------------------------------------------------------------

constexpr VkPipelineStageFlags kShaderStages = VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;

// The light count each lighting slot's buffer holds (the header of its CPU copy), by slot. The
// walk before every 3D pass compares each record's count with it: read from this compact array
// it costs a few bytes per record, where the slots' 4 KB copies would cost a cache and a TLB
// miss each. Slots not seen yet are filled in from their copies; the header is written along
// with the entry, so the two agree. Init and Shutdown empty it, and the lighting pool lives
// around both, so a slot keeps its copy while its entry here is valid.
std::vector<int32_t> uploadedLightCounts;

int32_t& UploadedLightCount(uint32_t slot) {
    if (slot >= uploadedLightCounts.size()) {
        const size_t known = uploadedLightCounts.size();
        uploadedLightCounts.resize(std::max<size_t>(slot + 1, Graphics::lightingPool.SlotCount()));
        for (size_t s = known; s < uploadedLightCounts.size(); ++s) {
            const auto* entry = s < Graphics::lightingPool.SlotCount() ? Graphics::lightingPool.GetEntry(uint32_t(s))
                                                                       : nullptr;
            // Unknown: never matches a count, so the count is copied.
            uploadedLightCounts[s] = entry != nullptr && entry->data != nullptr ? entry->data->header : -1;
        }
    }
    return uploadedLightCounts[slot];
}

// Copies each record's light count (from the count table, only when it changed) and light
// blocks into its lighting slot. Outside a render pass; fenced on both sides against the
// shaders that read the slots.
void UploadDrawLights(vk::CommandRecorder& rec, size_t index) {
    bool anyCopy = false;
    for (orv::DrawList* list : {&opaqueLists[index], &transparentLists[index]}) {
        for (size_t k = 0; k < list->records.size(); ++k) {
            PrefetchRenderable(list->records, k + kPrefetchAhead);
            orv::DrawRecord& record = list->records[k];
            auto& r = *static_cast<orv::IRenderable*>(record.renderable);
            const uint32_t n = record.lightCount;
            const std::span<const orv::DrawLight> lights = list->LightsOf(record);
            record.lightCount = 0;
            if (r.lightingSlot < 0 || uint32_t(r.lightingSlot) >= Graphics::lightingPool.SlotCount()) continue;
            auto* slot = Graphics::lightingPool.GetEntry(uint32_t(r.lightingSlot));
            if (slot == nullptr) continue;
            if (n > orv::kMaxDrawLights)
                FatalError("Attempted to buffer '" + std::to_string(n) + "' lights in one draw, the max is '" +
                           std::to_string(orv::kMaxDrawLights) + "'!");
            int32_t& uploadedCount = UploadedLightCount(uint32_t(r.lightingSlot));
            const bool countChanged = uploadedCount != int32_t(n);
            if (!countChanged && n == 0) continue;
            if (!anyCopy) {
                // The previous camera's draws read these slots: let them finish first.
                rec.MemoryBarrier(kShaderStages, VK_ACCESS_UNIFORM_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                                  VK_ACCESS_TRANSFER_WRITE_BIT);
                anyCopy = true;
            }
            const VkBuffer target = slot->buffer.Handle();
            if (countChanged) {
                uploadedCount = slot->data->header = int32_t(n);
                const VkBufferCopy copy{4ull * n, 0, 4};
                rec.CopyBuffer(countTable.Handle(), target, copy);
            }
            for (uint32_t i = 0; i < n; ++i) {
                const VkBufferCopy copy{0, 16 + 64ull * i, 64};
                rec.CopyBuffer(lights[i].light->buffer.Handle(), target, copy);
            }
        }
    }
    if (anyCopy)
        rec.MemoryBarrier(VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, kShaderStages,
                          VK_ACCESS_UNIFORM_READ_BIT);
}

// ---- one camera ---------------------------------------------------------------------------

void BeginPass(vk::CommandRecorder& rec, const orv::Camera& camera, VkRenderPass pass, const CameraTarget& target) {
    const orv::Color clear = camera.clearColor.ToLinear();
    VkClearValue clearValues[2]{};
    clearValues[0].color = {{clear.r, clear.g, clear.b, clear.a}};
    clearValues[1].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    info.renderPass = pass;
    info.framebuffer = target.framebuffer;
    info.renderArea = {{0, 0}, target.extent};
    info.clearValueCount = 2;
    info.pClearValues = clearValues;
    rec.BeginRenderPass(info);
    currentPass = pass;
}

void SetCameraSlot(size_t index, uint32_t block) {
    cameraOffset = static_cast<uint32_t>(cameraLayout.SlotOffset(static_cast<uint32_t>(index), block));
    cache.descriptorsBound = false;
}

// Pipelines differ between subpass kinds: the next draw binds its own.
void EnterSubpass(Subpass kind) {
    if (kind != subpass) cache.pipeline = nullptr;
    subpass = kind;
}

// The main camera's extra renderables of one pass (the debug drawing), reused every frame.
std::vector<orv::IRenderable*> extras3D;
std::vector<orv::Renderer2D*> extras2D;

bool IsMainCamera(const orv::Camera& camera) { return Orv::mainCamera.Get() == &camera; }

// `withExtras`: the camera's extras (gathered into extras3D) follow the lists; not in the
// depth-only subpass.
void Draw3DLists(vk::CommandRecorder& rec, size_t index, bool flip, bool withExtras) {
    for (orv::DrawList* list : {&opaqueLists[index], &transparentLists[index]}) {
        const std::vector<orv::DrawRecord>& records = list->records;
        for (size_t k = 0; k < records.size(); ++k) {
            PrefetchDrawChain(records, k);
            Draw(rec, *static_cast<orv::IRenderable*>(records[k].renderable), flip, false);
        }
    }
    if (withExtras)
        for (orv::IRenderable* extra : extras3D) Draw(rec, *extra, flip, false);
    cache.material = nullptr;
}

// With `prepass`, the lists are drawn twice: depth only, then colour where depth is equal.
// `skipIfEmpty`: nothing is recorded when there is nothing to draw.
void Pass3D(vk::CommandRecorder& rec, orv::Camera& camera, size_t index, VkRenderPass pass, const CameraTarget& target,
            bool prepass, bool skipIfEmpty) {
    extras3D.clear();
    if (mainCameraExtras.collect3D != nullptr && IsMainCamera(camera)) mainCameraExtras.collect3D(extras3D);
    if (skipIfEmpty && opaqueLists[index].records.empty() && transparentLists[index].records.empty() &&
        extras3D.empty())
        return;
    UploadDrawLights(rec, index);
    SetCameraSlot(index, 0);
    CameraTarget pre = target;
    if (prepass) pre.framebuffer = target.prepassFramebuffer;
    BeginPass(rec, camera, pass, pre);
    if (prepass) {
        EnterSubpass(Subpass::DepthOnly);
        Draw3DLists(rec, index, target.flip, false);
        rec.NextSubpass();
        EnterSubpass(Subpass::EqualDepth);
        Draw3DLists(rec, index, target.flip, true);
    } else {
        EnterSubpass(Subpass::Main);
        Draw3DLists(rec, index, target.flip, true);
    }
    rec.EndRenderPass();
    EnterSubpass(Subpass::Main);
}

void Pass2D(vk::CommandRecorder& rec, orv::Camera& camera, size_t index, VkRenderPass pass, const CameraTarget& target,
            bool skipIfEmpty) {
    drawList2D.Clear();
    if (camera.GetScene() != nullptr) orv::Gather2DDrawList(*camera.GetScene(), camera, cullingEnabled, drawList2D);
    extras2D.clear();
    if (mainCameraExtras.collect2D != nullptr && IsMainCamera(camera)) mainCameraExtras.collect2D(extras2D);
    if (skipIfEmpty && drawList2D.records.empty() && extras2D.empty()) return;
    SetCameraSlot(index, 1);
    BeginPass(rec, camera, pass, target);
    for (orv::DrawRecord& record : drawList2D.records)
        Draw(rec, *static_cast<orv::Renderer2D*>(record.renderable), target.flip, true);
    for (orv::Renderer2D* extra : extras2D) Draw(rec, *extra, target.flip, true);
    cache.material = nullptr;
    rec.EndRenderPass();
}

// ---- the screen submission ----------------------------------------------------------------

Presentation* FindPresentation(const orv::Window* window) {
    for (Presentation& entry : presentations)
        if (entry.window == window) return &entry;
    return nullptr;
}

// Whether each of the window's swapchain images has its framebuffer (their making may have
// failed, logged): an image without one, once acquired, could not be drawn.
bool HasEveryFramebuffer(const orv::Window& window) { return window.framebuffers.size() >= window.ImageCount(); }

// The presentation entry of the camera's window, acquiring its image on first use; null when
// the window is not drawn this frame. `stop` ends the screen loop (the acquire failed, or gave
// an index past the window's images).
Presentation* EntryFor(orv::Window& window, bool& stop) {
    if (Presentation* entry = FindPresentation(&window)) return entry;
    if (window.changedThisFrame || window.swapchain == VK_NULL_HANDLE || !HasEveryFramebuffer(window)) return nullptr;
    if (presentations.size() == kMaxPresentations) {
        if (!tooManyWindowsReported)
            LogError("Too many presentations in one frame. Max is " + std::to_string(kMaxPresentations));
        tooManyWindowsReported = true;
        return nullptr;
    }
    Presentation entry;
    entry.window = &window;
    if (!vk::AcquireWindowImage(window, entry.frame)) {
        stop = true;
        return nullptr;
    }
    presentations.push_back(entry);
    return &presentations.back();
}

// Submits the frame command buffer with the main window's fence. The first submission of the
// frame also waits on the staging semaphore: the staging copies feed vertex input, uniforms and
// the light copies (transfer), so the wait covers every stage.
void Submit(VkCommandBuffer cmd, std::vector<VkSemaphore> waits, std::vector<VkPipelineStageFlags> stages,
            const std::vector<VkSemaphore>& signals) {
    if (vk::TakeStagingSignal()) {
        waits.insert(waits.begin(), vk::stagingSemaphore);
        stages.insert(stages.begin(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
    }
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = static_cast<uint32_t>(waits.size());
    submit.pWaitSemaphores = waits.data();
    submit.pWaitDstStageMask = stages.data();
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cmd;
    submit.signalSemaphoreCount = static_cast<uint32_t>(signals.size());
    submit.pSignalSemaphores = signals.data();
    VkFence fence = Graphics::mainWindow->inFlightFence;
    vkResetFences(vk::device, 1, &fence);
    const VkResult result = vkQueueSubmit(vk::graphicsQueue, 1, &submit, fence);
    if (result != VK_SUCCESS) FatalError("Render Command Buffer Error: " + std::to_string(result));
}

void SubmitScreen(VkCommandBuffer cmd) {
    std::vector<VkSemaphore> waits, signals;
    std::vector<VkPipelineStageFlags> stages;
    for (const Presentation& entry : presentations) {
        waits.push_back(entry.window->imageAvailableSemaphores[entry.frame.acquireSemaphore]);
        stages.push_back(VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT);
        if (const VkSemaphore finished = entry.window->CurrentRenderFinishedSemaphore()) signals.push_back(finished);
    }
    Submit(cmd, std::move(waits), std::move(stages), signals);
}

// Resets and begins the frame command buffer; the render textures finished by the previous
// submission are swapped first, their barriers leading this buffer.
void BeginFrameCommands(VkCommandBuffer cmd) {
    vkResetCommandBuffer(cmd, 0);
    vk::BeginCommandBuffer(cmd);
    vulkanRecorder.commandBuffer = cmd;
    BeginRecording();
    for (orv::RenderTexture* texture : pendingSwaps) {
        texture->Swap(cmd);
        texture->UpdateDescriptorSets();
    }
    pendingSwaps.clear();
}

// The camera's render pass that holds its 3D draws (a depth pre-pass in render mode 1), on its
// blit image with blits, else on its target.
VkRenderPass Pass3DRenderPass(const orv::Camera& camera, bool blits) {
    const bool second = camera.clearMode == 1;
    if (blits) return camera.renderPasses[second ? orv::Camera::Pass_BlitSecond : orv::Camera::Pass_BlitFirst];
    return camera.renderPasses[second ? orv::Camera::Pass_TargetSecond : orv::Camera::Pass_TargetFirst];
}

// Where the camera's passes draw: with blits its blit image instead of `target`'s framebuffer.
// A render mode 1 camera's 3D pass takes the same attachments on its two-subpass render pass:
// on the blit image, or as `prepassOnTarget`(that pass) gives them on the target.
template <class PrepassOnTarget>
void AimCamera(VkCommandBuffer cmd, orv::Camera& camera, bool blits, CameraTarget& target,
               PrepassOnTarget prepassOnTarget) {
    if (blits) BeginBlitCamera(cmd, camera, target.framebuffer, target.extent);
    if (camera.renderMode != 1) return;
    const VkRenderPass pass = Pass3DRenderPass(camera, blits);
    target.prepassFramebuffer =
        blits ? Blitting::OtherPrepassFramebuffer(camera.blitCommand, pass) : prepassOnTarget(pass);
}

// A render texture a camera can draw into: the camera's passes have colour and depth.
bool CanDrawInto(const orv::Camera& camera, const orv::RenderTexture& texture) {
    if (texture.hasColour && texture.hasDepth) return true;
    if (std::find(unusableTargetReported.begin(), unusableTargetReported.end(), &camera) ==
        unusableTargetReported.end()) {
        LogError("Camera not drawn: its render texture needs both colour and depth");
        unusableTargetReported.push_back(&camera);
    }
    return false;
}

// Each render-texture camera in a submission of its own, waited for, so that later cameras
// sample what it drew. A texture is swapped once, after the last camera that draws into it, so
// that a second camera adds to the first one's picture.
void RenderTextureCameras(VkCommandBuffer cmd) {
    const std::vector<orv::Camera*>& cameras = frameCameras.renderTexture;
    for (size_t index = 0; index < cameras.size(); ++index) {
        orv::Camera& camera = *cameras[index];
        auto* texture = static_cast<orv::RenderTexture*>(camera.target);
        if (!CanDrawInto(camera, *texture) || camera.renderMode > 2) continue;
        const auto drawsInto = [&](size_t k) { return cameras[k]->target == texture; };
        bool first = true, last = true;
        for (size_t k = 0; k < index; ++k) first = first && !drawsInto(k);
        for (size_t k = index + 1; k < cameras.size(); ++k) last = last && !drawsInto(k);
        BeginFrameCommands(cmd);
        const orv::Vector2Int size = texture->GetSize();
        CameraTarget target;
        target.framebuffer = texture->attachments[texture->otherIndex].framebuffer;
        target.extent = {uint32_t(size.x), uint32_t(size.y)};
        // As on a window: the scene goes into a blit image and the chain's last pass into the
        // texture, on its own (clearing) render pass as the main render pass is on a window.
        const bool blits = HasBlits(camera);
        const BlitDestination destination{texture->renderPass, target.framebuffer, target.extent};
        AimCamera(cmd, camera, blits, target, [&](VkRenderPass pass) { return texture->PrepassFramebuffer(pass); });
        RecordCamera(vulkanRecorder, camera, target, first, index, blits);
        if (blits) RecordBlitPasses(cmd, camera, destination);
        vk::EndCommandBuffer(cmd);
        Submit(cmd, {}, {}, {});
        vkWaitForFences(vk::device, 1, &Graphics::mainWindow->inFlightFence, VK_TRUE, UINT64_MAX);
        if (last) pendingSwaps.push_back(texture);
    }
}

void ResetBuiltinMaterialFlags() {
    for (orv::Material* material : {orv::Material::defaultMaterial.Get(), orv::Material::errorMaterial.Get()})
        if (material != nullptr) material->frameFlags &= ~orv::Material::kCameraWritten;
}

bool NoScreenCamera(orv::Window& main) {
    if (!frameCameras.screen.empty()) {
        main.noCameraWarned = false;
        return false;
    }
    if (!main.noCameraWarned)
        LogError("There is no camera rendering to Window_ID: " + std::to_string(main.id) +
                 ". please create a camera and use cam.SetRenderTargetWindow( windowID );");
    main.noCameraWarned = true;
    return true;
}

}  // namespace

void BeginRecording() {
    cache.forceRebind = true;
    subpass = Subpass::Main;
}

void RecordCamera(vk::CommandRecorder& rec, orv::Camera& camera, const CameraTarget& target, bool first, size_t index,
                  bool blits) {
    cache.descriptorsBound = false;
    const VkViewport viewport = target.flip ? VkViewport{0, float(target.extent.height), float(target.extent.width),
                                                         -float(target.extent.height), 0, 1}
                                            : VkViewport{0, 0, float(target.extent.width), float(target.extent.height), 0, 1};
    rec.SetViewport(viewport);
    rec.SetScissor({{0, 0}, target.extent});
    // A camera with blits draws into its own blit image: always cleared first.
    const VkRenderPass firstPass =
        camera.renderPasses[blits ? orv::Camera::Pass_BlitFirst
                                  : first ? orv::Camera::Pass_TargetFirst : orv::Camera::Pass_TargetLoad];
    const VkRenderPass secondPass = camera.renderPasses[blits ? orv::Camera::Pass_BlitSecond : orv::Camera::Pass_TargetSecond];
    // Every pass clears depth as it begins, so the second pass starts on a clear depth buffer.
    // In render mode 1 the pass holding the 3D draws has two subpasses, on the blit image too.
    const bool prepass = camera.renderMode == 1;
    // A pass that loads the colour of a window and has nothing to draw would only clear the
    // window's depth buffer, which nothing reads after the frame: it is left out. (On a software
    // rasteriser an empty pass costs as much as a full-window clear.) Render textures and blit
    // images keep every pass: their depth may be sampled later.
    const bool windowTarget = target.flip && !blits;
    const bool skipFirst = windowTarget && !first;
    switch (camera.clearMode) {
        case 0:
            Pass3D(rec, camera, index, firstPass, target, prepass, skipFirst);
            Pass2D(rec, camera, index, secondPass, target, windowTarget);
            break;
        case 1:
            Pass2D(rec, camera, index, firstPass, target, skipFirst);
            Pass3D(rec, camera, index, secondPass, target, prepass, windowTarget);
            break;
        case 2: Pass3D(rec, camera, index, firstPass, target, prepass, skipFirst); break;
        case 3: Pass2D(rec, camera, index, firstPass, target, skipFirst); break;
        default: break;
    }
}

void Init() {
    cameraLayout = orv::CameraBufferLayout::For(vk::deviceProperties.limits.minUniformBufferOffsetAlignment);
    cameraBufferData.assign(cameraLayout.size, 0);
    Graphics::CreateBuffer(static_cast<uint32_t>(cameraLayout.size), &cameraBuffer, Graphics::BufferType_UniformHost);
    uint32_t counts[kCountTableEntries];
    for (uint32_t i = 0; i < kCountTableEntries; ++i) counts[i] = i;
    Graphics::CreateBuffer(sizeof(counts), &countTable, Graphics::BufferType_UniformDeviceCopySource);
    Graphics::BufferData(&countTable, 0, sizeof(counts), counts);
    cache = RecordingCache{};
    uploadedLightCounts.clear();
    initialised = true;
}

void Shutdown() {
    if (!initialised) return;
    if (!cameraBuffer.IsNull()) Graphics::FreeBuffer(&cameraBuffer);
    if (!countTable.IsNull()) Graphics::FreeBuffer(&countTable);
    // Fresh records (not none), so Init can create them again in this process.
    cameraBuffer = vk::Buffer();
    countTable = vk::Buffer();
    cameraBufferData.clear();
    uploadedLightCounts.clear();
    opaqueLists.clear();
    transparentLists.clear();
    presentations.clear();
    pendingSwaps.clear();
    unusableTargetReported.clear();
    frameCameras = {};
    initialised = false;
}

void PrepareFrame(const std::vector<orv::Camera*>& cameras, float shaderTime) {
    stats.Reset();
    frameCameras.Select(cameras, Blitting::BlitCamera());
    if (initialised) {
        orv::PackCameraBlocks(frameCameras, cameraLayout, cameraBufferData.data());
        if (const orv::Camera* blitCamera = Blitting::BlitCamera())
            std::memcpy(cameraBufferData.data() + cameraLayout.BlitOffset(), &blitCamera->canvasBlock,
                        orv::CameraBufferLayout::kBlockSize);
        Graphics::BufferData(&cameraBuffer, 0, static_cast<uint32_t>(cameraLayout.size), cameraBufferData.data());
    }
    for (orv::Scene* scene : Orv::scenes) orv::GatherSceneCanvases(*scene);
    for (size_t i = 0; i < frameCameras.Count(); ++i) {
        orv::Camera& camera = *frameCameras.At(i);
        if ((camera.renderPassesDirty || camera.renderPassesClearMode != camera.clearMode) && vk::device)
            camera.CreateRenderPasses();
    }
    ReserveDrawLists(opaqueLists, frameCameras.Count());
    ReserveDrawLists(transparentLists, frameCameras.Count());
    for (size_t i = 0; i < frameCameras.Count(); ++i) {
        orv::Camera& camera = *frameCameras.At(i);
        static const std::vector<orv::IRenderable*> none;
        const auto& renderables = camera.GetScene() != nullptr ? camera.GetScene()->renderables : none;
        orv::BuildDrawLists(renderables, camera, cullingEnabled, Orv::GetLightingEnabled(), opaqueLists[i],
                            transparentLists[i]);
        orv::SortDrawList(opaqueLists[i], false);
        orv::SortDrawList(transparentLists[i], false);
    }
    if (!vk::device) return;
    Graphics::ProcessWindowEvents();
    BeginFrame(shaderTime);
}

void RenderFrame() {
    orv::Window* main = Graphics::mainWindow;
    if (!initialised || main == nullptr || !vk::frameCommandBuffer) return;
    if (NoScreenCamera(*main) || main->minimised) return;
    VkCommandBuffer cmd = vk::frameCommandBuffer;
    RenderTextureCameras(cmd);
    BeginFrameCommands(cmd);
    bool stop = false;
    for (size_t s = 0; s < frameCameras.screen.size() && !stop; ++s) {
        orv::Camera& camera = *frameCameras.screen[s];
        const size_t index = frameCameras.renderTexture.size() + s;
        auto* window = static_cast<orv::Window*>(camera.target);
        Presentation* entry = EntryFor(*window, stop);
        if (entry == nullptr || camera.renderMode > 2) continue;
        CameraTarget target;
        // The acquire checked the index and EntryFor the framebuffers: null only if that broke.
        target.framebuffer = window->CurrentFramebuffer();
        if (target.framebuffer == VK_NULL_HANDLE) continue;
        target.extent = window->swapchainExtent;
        target.flip = true;
        const bool blits = HasBlits(camera);
        AimCamera(cmd, camera, blits, target,
                  [&](VkRenderPass pass) { return vk::PrepassFramebuffer(*window, window->imageIndex, pass); });
        RecordCamera(vulkanRecorder, camera, target, entry->cameraCount == 0, index, blits);
        if (blits) RecordBlitPasses(cmd, camera, WindowDestination(*window));
        ++entry->cameraCount;
    }
    vk::EndCommandBuffer(cmd);
    if (!presentations.empty()) SubmitScreen(cmd);
    ResetBuiltinMaterialFlags();
}

void Present() {
    presentationCount = static_cast<int>(presentations.size());
    if (presentations.empty()) {
        // A frame that submitted nothing still consumes the staging flush's signal.
        vk::SubmitStagingSignalWait();
        return;
    }
    std::vector<orv::Window*> windows;
    std::vector<VkSemaphore> waits;
    std::vector<VkSwapchainKHR> swapchains;
    std::vector<uint32_t> indices;
    for (const Presentation& entry : presentations) {
        // An image whose semaphore could not be made is not presented: nothing would signal it.
        const VkSemaphore finished = entry.window->CurrentRenderFinishedSemaphore();
        if (finished == VK_NULL_HANDLE) continue;
        windows.push_back(entry.window);
        waits.push_back(finished);
        swapchains.push_back(entry.window->swapchain);
        indices.push_back(entry.window->imageIndex);
    }
    presentations.clear();
    if (windows.empty()) return;
    std::vector<VkResult> results(windows.size(), VK_SUCCESS);
    VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = static_cast<uint32_t>(waits.size());
    info.pWaitSemaphores = waits.data();
    info.swapchainCount = static_cast<uint32_t>(swapchains.size());
    info.pSwapchains = swapchains.data();
    info.pImageIndices = indices.data();
    info.pResults = results.data();
    vkQueuePresentKHR(vk::presentQueue, &info);
    for (size_t i = 0; i < windows.size(); ++i) {
        const VkResult result = results[i];
        if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR)
            Graphics::QueueWindowEvent({orv::WindowEvent::Rebuild, static_cast<int32_t>(windows[i]->id)});
        else if (result != VK_SUCCESS)
            LogError("Present failed on window " + std::to_string(windows[i]->id) + ": " + std::to_string(result));
    }
}

void DrawBlitQuad(VkCommandBuffer cmd, orv::Renderer2D& quad, const orv::sptr<orv::Material*>& material,
                  VkDescriptorSet set) {
    const uint32_t saved = cameraOffset;
    cameraOffset = static_cast<uint32_t>(cameraLayout.BlitOffset());
    cache.descriptorsBound = false;
    // The pass's material stands in for the quad's for this one draw, stored directly: the
    // quad's transform set fits every blit pipeline, so nothing is rebound.
    orv::sptr<orv::Material*> own = quad.material;
    quad.material = material;
    blitSet = set;
    vk::VulkanRecorder rec;
    rec.commandBuffer = cmd;
    Draw(rec, quad, false, true);
    blitSet = VK_NULL_HANDLE;
    quad.material = own;
    cache.material = nullptr;
    cameraOffset = saved;
    cache.descriptorsBound = false;
}

const orv::RenderStats& GetRenderStats() { return stats; }

orv::DrawList& OpaqueList(size_t index) { return opaqueLists.at(index); }

int PresentationCount() { return presentationCount; }

}  // namespace VkRender

namespace Graphics {

const orv::RenderStats& GetRenderStats() { return VkRender::stats; }

}  // namespace Graphics
