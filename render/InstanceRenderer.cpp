/*
 * Keeps many copies of one mesh and material drawn in batches: each Instance owns or borrows a
 * transform, and the renderer cuts its instances into Draws of `instancesPerDraw` each, every Draw
 * holding a GPU buffer of model matrices plus one buffer per instanced array. Per-instance dirty
 * bits (bit 0 the matrix, bit k + 1 array buffer k) record what changed, and PostFrameUpdate has
 * every Draw upload only the byte span covering its dirty instances, then refreshes the bounds if
 * flagged. Adding, removing or changing the material or an array buffer reshapes the Draws through
 * FitDraws or UpdateInstancesPerDraw. Static renderers upload once in CreateStatic and then refuse
 * edits.
 */
#include "render/InstanceRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/Pipeline.h"
#include "gpu/VulkanDevice.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderableBinding.h"
#include "scene/Scene.h"

namespace orv {

namespace {

// Matrix offsets in the transform buffer are instance slot times this size, so slot 3 starts at
// byte 192.
constexpr uint32_t kMatrixSize = sizeof(Matrix4x4);
static_assert(kMatrixSize == 64, "one model matrix is 64 bytes");

// An empty byte range of one upload.
constexpr uint64_t kNoRange = ~0ull;

// Widens [start, end) to cover [from, to).
void Cover(uint64_t& start, uint64_t& end, uint64_t from, uint64_t to) {
    if (start == kNoRange) start = from;
    end = to;
}

// Only uniform blocks of the material's pipeline match; a null material or pipeline finds nothing.
const PipelineBlock* FindUserBlock(const Material* material, const std::string& name) {
    if (material == nullptr || material->pipeline == nullptr) return nullptr;
    for (const PipelineBlock& block : material->pipeline->userBlocks)
        if (block.uniform && block.name == name) return &block;
    return nullptr;
}

}  // namespace

// ---- Instance ---------------------------------------------------------------------------------

InstanceRenderer::Instance::Instance(const Vector3& position) : transform(new Transform3D()) {
    transform->SetPosition(position);
}

// Ownership moves with the pointer and the source is left owning nothing, so its destructor
// deletes nothing.
InstanceRenderer::Instance::Instance(Instance&& other) noexcept
    : ownsTransform(other.ownsTransform), transform(other.transform) {
    other.transform = nullptr;
    other.ownsTransform = false;
}

// The old owned transform is deleted before the new one is taken, and bit 0 is set because this
// slot now holds another transform whose matrix must be uploaded.
InstanceRenderer::Instance& InstanceRenderer::Instance::operator=(Instance&& other) noexcept {
    if (this == &other) return *this;
    if (ownsTransform) delete transform;
    transform = other.transform;
    ownsTransform = other.ownsTransform;
    other.transform = nullptr;
    other.ownsTransform = false;
    dirty |= 1;
    return *this;
}

InstanceRenderer::Instance::~Instance() {
    if (ownsTransform) delete transform;
}

// ---- array handle -----------------------------------------------------------------------------

void InstanceRenderer::InstancedArrayBufferHandle::SetBytes(uint32_t instance, const void* value16) {
    // A negative index is what GetInstancedArrayBuffer returns when no buffer has the name, so
    // such a handle writes nothing.
    if (index < 0 || renderer == nullptr) return;
    if (instance >= renderer->instances.size()) {
        LogError("InstancedArrayBufferHandle::Set() failed, instance " + std::to_string(instance) +
                 " is past the instance count " + std::to_string(renderer->instances.size()) + ".");
        return;
    }
    InstancedArrayBuffer& buffer = renderer->arrayBuffers[size_t(index)];
    // The write lands in the renderer-wide CPU copy; bit index + 1 makes the owning Draw upload it
    // at the next PostFrameUpdate.
    std::memcpy(buffer.bytes.data() + size_t(instance) * buffer.elementSize, value16, kArrayElementSize);
    renderer->instances[instance].dirty |= uint8_t(1u << (index + 1));
}

// ---- Draw -------------------------------------------------------------------------------------

InstanceRenderer::Draw::Draw(InstanceRenderer& owner, uint32_t first) : firstInstance(first), renderer(&owner) {
    // The transform buffer is created before BindTransformDescriptor, which writes it into the
    // set. A dynamic renderer gets host-visible buffers for frequent rewrites, a static one
    // device-local buffers.
    scene = owner.scene;
    const uint32_t n = owner.instancesPerDraw;
    cpuMatrices.assign(n, Matrix4x4{});
    bufferDevice.create(n * kMatrixSize, &transformBuffer,
                        owner.dynamic ? Graphics::BufferType_UniformHost : Graphics::BufferType_UniformDevice);
    BindTransformDescriptor();
    for (uint32_t i = 0; i < owner.arrayBuffers.size(); ++i) CreateArrayBuffer(i);
    // The Draw is registered with the renderer's transform and layer mask, so culling and layer
    // tests act on the renderer as a whole.
    InitRenderable(*this, &owner.transform, kKindInstanceBatch, &owner.layerMask);
    IRenderable::SetMesh(owner.mesh);
    IRenderable::SetMaterial(owner.material);
}

// Buffers are freed only when created, since CreateArrayBuffer may have been called for fewer
// slots than the array holds.
InstanceRenderer::Draw::~Draw() {
    if (!transformBuffer.IsNull()) bufferDevice.free(&transformBuffer);
    for (vk::Buffer& buffer : arrayBuffers)
        if (!buffer.IsNull()) bufferDevice.free(&buffer);
    vk::FreeDescriptorSet(transformDescriptor);
    vk::FreeDescriptorSet(arrayDescriptor);
}

void InstanceRenderer::Draw::BindTransformDescriptor() {
    // The previous set is freed first because SetMaterial calls this again for each Draw with the
    // new pipeline's layout.
    vk::FreeDescriptorSet(transformDescriptor);
    Pipeline* pipeline = renderer->material ? renderer->material->pipeline : nullptr;
    if (pipeline == nullptr || pipeline->GetTransformBinding().setIndex == ShaderReflection::kAbsent)
        FatalError("InstanceRenderer cannot accept a Material without the OrvTransform buffer.");
    const ReservedBinding& binding = pipeline->GetTransformBinding();
    vk::AllocateDescriptorSet(transformDescriptor, pipeline->setLayouts[binding.setIndex]);
    vk::WriteBufferDescriptor(transformDescriptor, binding.binding, transformBuffer, false);
}

void InstanceRenderer::Draw::AllocateArrayDescriptor() {
    Pipeline* pipeline = renderer->material ? renderer->material->pipeline : nullptr;
    if (pipeline == nullptr || renderer->arrayBuffers.empty()) return;
    // Looked up by set number: array sets need not follow the set indices.
    const VkDescriptorSetLayout layout = pipeline->LayoutOfSet(renderer->arrayBuffers.front().set);
    if (layout != VK_NULL_HANDLE) vk::AllocateDescriptorSet(arrayDescriptor, layout);
}

void InstanceRenderer::Draw::CreateArrayBuffer(uint32_t index) {
    // The descriptor is allocated lazily on the first array buffer. When the pipeline has no
    // layout for that set it stays empty and the buffer is still created but never bound.
    if (arrayDescriptor.IsEmpty()) AllocateArrayDescriptor();
    const InstancedArrayBuffer& array = renderer->arrayBuffers[index];
    bufferDevice.create(array.elementSize * renderer->instancesPerDraw, &arrayBuffers[index],
                        Graphics::BufferType_UniformDevice);
    if (!arrayDescriptor.IsEmpty())
        vk::WriteBufferDescriptor(arrayDescriptor, uint32_t(array.binding), arrayBuffers[index], false);
}

// Fills the slot at the transform's set index, then every slot whose set number equals the array
// set, leaving other slots as the caller set them.
void InstanceRenderer::Draw::PutDescriptorSets(const Pipeline& pipeline, VkDescriptorSet* sets, uint32_t count) const {
    Pipeline& p = const_cast<Pipeline&>(pipeline);
    const uint8_t transformIndex = p.GetTransformBinding().setIndex;
    if (transformIndex < count && !transformDescriptor.IsEmpty()) sets[transformIndex] = transformDescriptor.Get();
    if (arrayDescriptor.IsEmpty() || renderer->arrayBuffers.empty()) return;
    const uint8_t number = renderer->arrayBuffers.front().set;
    for (uint32_t i = 0; i < count && i < pipeline.setNumbers.size(); ++i)
        if (pipeline.setNumbers[i] == number) sets[i] = arrayDescriptor.Get();
}

void InstanceRenderer::Draw::Upload() {
    InstanceRenderer& r = *renderer;
    const size_t arrayCount = r.arrayBuffers.size();
    uint64_t matrixStart = uploadAll ? 0 : kNoRange, matrixEnd = 0;
    std::array<uint64_t, kMaxArrayBuffers> start, end{};
    start.fill(uploadAll ? 0 : kNoRange);
    const uint32_t count = r.GetInstanceCount();
    // Instances this Draw covers: for 100 instances, 64 per Draw and firstInstance 64, n is 36; a
    // Draw past the end gets 0.
    const uint32_t n = count > firstInstance ? std::min(count - firstInstance, r.instancesPerDraw) : 0;
    for (uint32_t j = 0; j < n; ++j) {
        Instance& instance = r.instances[firstInstance + j];
        // Any dirty array bit, or a moved transform, also forces the matrix upload for that
        // instance.
        if (instance.dirty != 0 || instance.transform->IsDirty()) instance.dirty |= 1;
        if ((instance.dirty & 1) || uploadAll) {
            instance.transform->UpdateGpuBuffer();
            cpuMatrices[j] = instance.transform->GetModelMatrix();
            Cover(matrixStart, matrixEnd, uint64_t(j) * kMatrixSize, uint64_t(j + 1) * kMatrixSize);
            instance.dirty &= uint8_t(~1u);
        }
        for (size_t k = 0; k < arrayCount; ++k) {
            const uint8_t bit = uint8_t(1u << (k + 1));
            if (!(instance.dirty & bit) && !uploadAll) continue;
            instance.dirty &= uint8_t(~bit);
            const uint32_t size = r.arrayBuffers[k].elementSize;
            Cover(start[k], end[k], uint64_t(j) * size, uint64_t(j + 1) * size);
        }
    }
    // A matrix upload changes what the Draws cover, so the bounds are flagged for PostFrameUpdate
    // to recompute.
    if (matrixStart != kNoRange && matrixEnd > matrixStart) {
        bufferDevice.write(&transformBuffer, uint32_t(matrixStart), uint32_t(matrixEnd - matrixStart),
                           reinterpret_cast<const uint8_t*>(cpuMatrices.data()) + matrixStart);
        r.boundsDirty = true;
    }
    for (size_t k = 0; k < arrayCount; ++k) {
        if (start[k] == kNoRange || end[k] <= start[k]) continue;
        const InstancedArrayBuffer& array = r.arrayBuffers[k];
        // The GPU buffer starts at this Draw's first instance, while the CPU copy holds all
        // instances, hence the firstInstance offset on the source only.
        bufferDevice.write(&arrayBuffers[k], uint32_t(start[k]), uint32_t(end[k] - start[k]),
                           array.bytes.data() + uint64_t(firstInstance) * array.elementSize + start[k]);
    }
    // uploadAll applies to one pass; later passes send only dirty slots.
    uploadAll = false;
}

// ---- the renderer -----------------------------------------------------------------------------

sptr<InstanceRenderer*> InstanceRenderer::Create(sptr<Mesh*> mesh, sptr<Material*> material, bool calculateBounds) {
    auto* renderer = new InstanceRenderer(std::move(mesh), std::move(material), calculateBounds);
    sptr<InstanceRenderer*> handle(renderer);
    // Registration with the active scene happens before `dynamic` is set, and the destructor
    // removes it through `sceneIndex`.
    if (renderer->scene != nullptr) Scene::AddTracked(renderer->scene->instanceRenderers, handle, renderer->sceneIndex);
    renderer->dynamic = true;
    return handle;
}

sptr<InstanceRenderer*> InstanceRenderer::CreateStatic(sptr<Mesh*> mesh, sptr<Material*> material,
                                                       std::vector<Instance> list) {
    sptr<InstanceRenderer*> handle = Create(std::move(mesh), std::move(material), true);
    InstanceRenderer& r = *handle;
    // Every Draw is made while the renderer is static, so all of them are device-local.
    r.dynamic = false;
    // Draws are made before the instances exist so that all of them get device-local buffers,
    // which Draw's constructor chooses while `dynamic` is false.
    const size_t drawCount = list.size() / r.instancesPerDraw + 1;
    for (size_t k = 0; k < drawCount; ++k)
        r.draws.push_back(std::make_unique<Draw>(r, uint32_t(k * r.instancesPerDraw)));
    // Dynamic is switched on just long enough for AddInstances and PostFrameUpdate to accept the
    // list and upload it.
    r.dynamic = true;
    const size_t count = list.size();
    r.AddInstances(std::move(list));
    r.PostFrameUpdate();
    r.dynamic = false;
    r.staticInstanceCount = uint32_t(count);
    // The CPU copies are released after the upload; afterwards GetInstanceCount reports
    // `staticInstanceCount`, and edits, [] and uploads are refused.
    r.instances.clear();
    for (auto& draw : r.draws) std::vector<Matrix4x4>().swap(draw->cpuMatrices);
    return handle;
}

InstanceRenderer::InstanceRenderer(sptr<Mesh*> newMesh, sptr<Material*> newMaterial, bool calculate)
    : calculateBounds(calculate), scene(Orv::GetActiveScene()) {
    bounds.Reset();
    // SetMaterial runs before the mesh is set and calls UpdateInstancesPerDraw, which only stores
    // the count while there are no Draws.
    SetMaterial(std::move(newMaterial));
    SetMesh(std::move(newMesh));
    instancesPerDraw = ComputeInstancesPerDraw();
}

InstanceRenderer::~InstanceRenderer() {
    if (scene != nullptr) scene->RemoveTracked(scene->instanceRenderers, this, &InstanceRenderer::sceneIndex);
    draws.clear();
    instances.clear();
}

uint32_t InstanceRenderer::ComputeInstancesPerDraw() const {
    // A zero or over-large device limit falls back to kDefaultBufferRange.
    uint64_t range = vk::deviceProperties.limits.maxUniformBufferRange;
    if (range == 0 || range > kDefaultBufferRange) range = kDefaultBufferRange;
    uint64_t n = std::min<uint64_t>(kMaxInstancesPerDraw, range / largestElementSize);
    // The shader reads no further than its declared array: a larger Draw would read past it.
    for (const InstancedArrayBuffer& array : arrayBuffers)
        if (const PipelineBlock* block = FindUserBlock(material.Get(), array.name))
            if (block->declaredSize >= array.elementSize) n = std::min<uint64_t>(n, block->declaredSize / array.elementSize);
    // At least one instance per Draw, so the divisions in FitDraws and CreateStatic never divide
    // by zero.
    return uint32_t(std::max<uint64_t>(n, 1));
}

void InstanceRenderer::UpdateInstancesPerDraw() {
    const uint32_t n = ComputeInstancesPerDraw();
    if (n == instancesPerDraw) return;
    instancesPerDraw = n;
    // With no Draws yet, FitDraws at the next add builds them at the new size.
    if (draws.empty()) return;
    // New Draws upload all their instances at the next post-frame pass.
    draws.clear();
    FitDraws();
}

void InstanceRenderer::CheckCapacity(uint64_t count) const {
    if (count > kMaxInstances)
        FatalError("InstanceRenderer overflowed.  too many instances (reaching this limit is unrealistic, did "
                   "something go wrong?)");
}

void InstanceRenderer::FitDraws() {
    // One Draw more than whole batches: 100 instances at 64 per Draw give 2 Draws (64 and 36), 128
    // give 3 with the last empty, and none still keeps one empty Draw.
    const size_t wanted = instances.size() / instancesPerDraw + 1;
    while (draws.size() < wanted) draws.push_back(std::make_unique<Draw>(*this, uint32_t(draws.size() * instancesPerDraw)));
    while (draws.size() > wanted) draws.pop_back();
    const uint32_t count = uint32_t(instances.size());
    for (auto& draw : draws)
        draw->instanceCount = count > draw->firstInstance ? std::min(instancesPerDraw, count - draw->firstInstance) : 0;
}

int32_t InstanceRenderer::AddInstance(Instance instance) {
    if (!dynamic) return -1;
    std::vector<Instance> one;
    one.push_back(std::move(instance));
    return AddInstances(std::move(one));
}

int32_t InstanceRenderer::AddInstances(std::vector<Instance> list) {
    if (!dynamic) return -1;
    // Returns the index of the first added instance, or -1 when the renderer is static.
    const size_t first = instances.size();
    CheckCapacity(uint64_t(first) + list.size());
    boundsDirty = true;
    instances.reserve(first + list.size());
    for (Instance& instance : list) {
        instances.push_back(std::move(instance));
        // Bit 0 only: new instances need their matrices uploaded, and their array bytes start as
        // zeros from the resize below until set through a handle.
        instances.back().dirty |= 1;
    }
    for (InstancedArrayBuffer& array : arrayBuffers) array.bytes.resize(instances.size() * array.elementSize);
    FitDraws();
    return int32_t(first);
}

void InstanceRenderer::MarkDirtyFrom(uint32_t first) {
    // Bits 0 to arrayBuffers.size(): with two arrays this is 0b111 = 7.
    const uint8_t all = uint8_t((1u << (arrayBuffers.size() + 1)) - 1);
    for (size_t i = first; i < instances.size(); ++i) instances[i].dirty |= all;
}

// Erases the inclusive slot range [first, last] from every array's bytes, clamped to what the
// array holds.
void InstanceRenderer::EraseArrayElements(uint32_t first, uint32_t last) {
    for (InstancedArrayBuffer& array : arrayBuffers) {
        const size_t begin = size_t(first) * array.elementSize;
        if (array.bytes.size() <= begin) continue;
        const size_t end = std::min(array.bytes.size(), size_t(last + 1) * array.elementSize);
        array.bytes.erase(array.bytes.begin() + std::ptrdiff_t(begin), array.bytes.begin() + std::ptrdiff_t(end));
    }
}

void InstanceRenderer::RemoveInstance(uint32_t index) {
    if (!dynamic) return;
    boundsDirty = true;
    if (index >= instances.size()) return;
    instances.erase(instances.begin() + index);
    EraseArrayElements(index, index);
    // Removal shifts later instances into earlier slots, possibly into other Draws, so all of them
    // are rewritten.
    MarkDirtyFrom(index);
    FitDraws();
}

void InstanceRenderer::RemoveInstances(uint32_t first, uint32_t last) {
    if (!dynamic) return;
    boundsDirty = true;
    if (first >= last || first >= instances.size()) return;
    // `last` is inclusive and clamped to the final instance.
    last = std::min<uint32_t>(last, uint32_t(instances.size() - 1));
    instances.erase(instances.begin() + first, instances.begin() + last + 1);
    EraseArrayElements(first, last);
    MarkDirtyFrom(first);
    FitDraws();
}

void InstanceRenderer::Clear() {
    if (!dynamic) return;
    boundsDirty = true;
    instances.clear();
    // Dropping the Draws frees their GPU buffers; the next AddInstances rebuilds them through
    // FitDraws.
    draws.clear();
}

InstanceRenderer::Instance& InstanceRenderer::operator[](uint32_t index) {
    if (!dynamic) FatalError("Cannot use [] operator on a static InstanceRenderer");
    if (index >= instances.size()) FatalError("Index was out of range.");
    return instances[index];
}

uint32_t InstanceRenderer::GetInstanceCount() const { return dynamic ? uint32_t(instances.size()) : staticInstanceCount; }

void InstanceRenderer::SetMaterial(sptr<Material*> newMaterial) {
    // A null material is replaced by the error material, so `material` is never null afterwards.
    material = newMaterial ? std::move(newMaterial) : Material::errorMaterial;
    for (auto& draw : draws) {
        draw->IRenderable::SetMaterial(material);
        // Each Draw rebinds because the transform set index and layout belong to the new pipeline,
        // which may also change the per-Draw count below.
        draw->BindTransformDescriptor();
    }
    UpdateInstancesPerDraw();
}

void InstanceRenderer::SetMesh(sptr<Mesh*> newMesh) {
    mesh = std::move(newMesh);
    for (auto& draw : draws) draw->IRenderable::SetMesh(mesh);
}

void InstanceRenderer::AddInstancedArrayBuffer(const std::string& name) {
    // Rejected in turn: over the array limit, a name already added (silently), no material, no
    // matching uniform block, or a block in a different set from earlier arrays.
    if (arrayBuffers.size() == kMaxArrayBuffers) {
        LogError("AddInstancedArrayBuffer() failed, maximum of + '" + std::to_string(kMaxArrayBuffers) +
                 "' Instanced Array Buffers exceeded.");
        return;
    }
    for (const InstancedArrayBuffer& array : arrayBuffers)
        if (array.name == name) return;
    if (!material) {
        LogError("AddInstancedArrayBuffer() failed, material was null.");
        return;
    }
    const PipelineBlock* block = FindUserBlock(material.Get(), name);
    if (block == nullptr) {
        LogError("AddInstancedArrayBuffer() failed, as attached material '" + material->name +
                 "' does not contain buffer '" + name + "'.");
        return;
    }
    if (!arrayBuffers.empty() && arrayBuffers.back().set != block->set) {
        LogError("AddInstancedArrayBuffer() failed, an Instanced Array Buffer has already been added which belongs to "
                 "set '" + std::to_string(arrayBuffers.back().set) + "'.  All Instanced Array Buffers must belong to "
                 "the same set.");
        return;
    }
    InstancedArrayBuffer array;
    array.name = name;
    array.binding = int32_t(block->binding);
    array.set = uint8_t(block->set);
    array.bytes.assign(instances.size() * array.elementSize, 0);
    arrayBuffers.push_back(std::move(array));
    largestElementSize = std::max<uint64_t>(largestElementSize, kArrayElementSize);
    const uint32_t before = instancesPerDraw;
    UpdateInstancesPerDraw();
    // A changed count rebuilt the Draws, and each new Draw created every array buffer and uploads
    // all instances itself.
    if (instancesPerDraw != before) return;  // the Draws were re-cut with every buffer
    for (auto& draw : draws) draw->CreateArrayBuffer(uint32_t(arrayBuffers.size() - 1));
    // The new buffer's values (zero) reach the GPU with the next upload.
    MarkDirtyFrom(0);
}

InstanceRenderer::InstancedArrayBufferHandle InstanceRenderer::GetInstancedArrayBuffer(const std::string& name) {
    for (size_t i = 0; i < arrayBuffers.size(); ++i)
        if (arrayBuffers[i].name == name) return {this, int32_t(i)};
    LogError("GetInstancedArrayBuffer() failed, no buffer by name '" + name + "'.");
    return {this, -1};
}

void InstanceRenderer::PostFrameUpdate() {
    // Static renderers upload nothing here after CreateStatic.
    if (!dynamic) return;
    for (auto& draw : draws) draw->Upload();
    if (!boundsDirty) return;
    boundsDirty = false;
    RecomputeBounds();
}

void InstanceRenderer::RecomputeBounds() {
    Mesh* shown = mesh.Get();
    // With no instances or no mesh the bounds collapse to a zero box, which IsZeroSize treats as
    // nothing to draw.
    if (instances.empty() || shown == nullptr) {
        bounds.SetFromMinMax({}, {});
        return;
    }
    const Bounds& meshBounds = shown->GetBounds();
    const Vector3 h = meshBounds.size * 0.5f;
    // One cube half-extent for every instance: a mesh of size (2, 4, 2) gives e = 2.
    const float e = std::max({std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)});
    Vector3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const Instance& instance : instances) {
        const Vector3& scale = instance.transform->GetScale();
        // 1.21 covers a rotated cube of the largest half-extent (sqrt(3)/sqrt(2) would be exact).
        const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) * 1.21f;
        const Vector3 p = instance.transform->GetPosition() + meshBounds.centre;
        const Vector3 reach(e * s, e * s, e * s);
        const Vector3 a = p - reach, b = p + reach;
        low = Vector3(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z));
        high = Vector3(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z));
    }
    bounds.SetFromMinMax(low, high);
}

void InstanceRenderer::DrawBoundsBox() {
    // Both outline calls log and draw nothing when bounds are not calculated.
    if (!calculateBounds) {
        LogError("Could not draw bounds of instance renderer as it's set to not calculate bounds.");
        return;
    }
    orv::DrawBoundsBox(transform, bounds);
}

void InstanceRenderer::DrawBoundsSphere() {
    if (!calculateBounds) {
        LogError("Could not draw bounds of instance renderer as it's set to not calculate bounds.");
        return;
    }
    orv::DrawBoundsSphere(transform, bounds);
}

namespace {
// Exact comparison: only bounds whose size is precisely zero count as empty.
bool IsZeroSize(const Bounds& bounds) { return bounds.size == Vector3{}; }
}  // namespace

void DrawBoundsBox(const Transform& transform, const Bounds& bounds) {
    if (IsZeroSize(bounds) || InstanceRenderer::outlineHooks.drawCube == nullptr) return;
    // Nothing is drawn unless a drawCube hook is installed; the box size is the bounds size scaled
    // by the transform's scale.
    InstanceRenderer::outlineHooks.drawCube(transform.GetPosition() + bounds.centre, bounds.size * transform.GetScale());
}

void DrawBoundsSphere(const Transform& transform, const Bounds& bounds) {
    if (IsZeroSize(bounds) || InstanceRenderer::outlineHooks.drawSphere == nullptr) return;
    // The sphere uses the bounds radius as stored, with no transform scale applied, and is skipped
    // without a drawSphere hook.
    InstanceRenderer::outlineHooks.drawSphere(transform.GetPosition() + bounds.centre, bounds.radius);
}

}  // namespace orv
