/*
 * Builds and edits a material. Every constructor goes through Build, which picks the pipeline,
 * allocates or borrows one descriptor set per set number, and then binds the default texture to
 * every sampler and the zero buffer to every user block. The setters find a sampler or block in
 * the pipeline's reflection records, keep what they bind in `textures` or `buffers`, and write it
 * into the record for its set number. Render textures are told which descriptors sample them and
 * are unregistered when replaced or destroyed.
 */
#include "render/Material.h"

#include <algorithm>

#include "core/Fatal.h"
#include "core/IRenderable.h"
#include "core/Log.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "render/RenderTexture.h"
#include "render/Texture.h"

namespace orv {

sptr<Material*> Material::errorMaterial;
sptr<Material*> Material::defaultMaterial;

namespace {

constexpr const char* kMissingShader = ".engine/missing shader";

const PipelineSampler* FindSampler(const Pipeline& pipeline, const std::string& name) {
    for (const PipelineSampler& sampler : pipeline.samplers)
        if (sampler.name == name) return &sampler;
    return nullptr;
}

// Compares the binding number only, so with binding 0 in both set 0 and set 1, the sampler listed
// first is returned.
const PipelineSampler* FindSampler(const Pipeline& pipeline, int32_t binding) {
    for (const PipelineSampler& sampler : pipeline.samplers)
        if (static_cast<int32_t>(sampler.binding) == binding) return &sampler;
    return nullptr;
}

}  // namespace

// --- construction ----------------------------------------------------------------------------

Material::Material(Pipeline* pipeline) { Build(pipeline, "unnamed"); }

Material::Material(const std::string& materialName, Pipeline* pipeline) { Build(pipeline, materialName); }

// Rebuilds from the source's pipeline and name only; the source's textures, buffers and push
// constants are not carried over.
Material::Material(const Material& source) : resources::EngineResource() { Build(source.pipeline, source.name); }

sptr<Material*> Material::CreateDefault() {
    if (!defaultMaterial) FatalError("Material::CreateDefault() called before Material::Init().");
    // Goes through the copy constructor, so the result gets its own descriptor sets and default
    // bindings rather than the default material's current textures.
    return sptr<Material*>(new Material(*defaultMaterial));
}

void Material::Build(Pipeline* requested, const std::string& requestedName) {
    resourceKind = kKindMaterial;
    if (requested == nullptr) {
        LogError("pipeline was nullptr in constructor for Material '" + requestedName + "'.");
        requested = Graphics::GetPipeline(kMissingShader);
        name += "missing";
        if (requested == nullptr) FatalError("Material '" + requestedName + "' has no pipeline and there is no missing-shader pipeline.");
    } else {
        name = requestedName;
    }
    pipeline = requested;

    // Checked before allocating, so `sets` never holds more than kMaxSets records.
    const uint32_t setCount = pipeline->setCount;
    if (setCount > kMaxSets)
        FatalError("Material '" + requestedName + "' created with " + std::to_string(setCount) +
                   " descripter sets.  Max is " + std::to_string(kMaxSets) + ".");
    // Sets must exist first: the texture and buffer binding below write into them, and that
    // writing is skipped while `sets` is empty.
    AllocateSets();
    pushConstants.assign(pipeline->pushConstantSize, 0);
    BindDefaultTextures();
    BindDefaultBuffers();
}

// Sets holding the material's own blocks or samplers, and the camera set (whose camera
// descriptor the draw recording writes per material), are the material's own. Other engine sets
// are the pipeline's shared sets: what is written there is seen by every material on it.
void Material::AllocateSets() {
    // The camera block's set index is turned into its set number. It is -1 when the pipeline has
    // no camera block, and no uint8_t set number can equal that.
    const uint8_t cameraIndex = pipeline->GetCameraBinding().setIndex;
    const int cameraSet = cameraIndex != ShaderReflection::kAbsent ? pipeline->setNumbers[cameraIndex] : -1;
    sets.resize(pipeline->setCount);
    for (uint8_t j = 0; j < pipeline->setCount; ++j) {
        DescriptorSetRecord& record = sets[j];
        record.set = pipeline->setNumbers[j];
        const bool engineSet = std::find(pipeline->engineSetIndices.begin(), pipeline->engineSetIndices.end(), j) !=
                               pipeline->engineSetIndices.end();
        record.materialResources = engineSet ? 0 : 1;
        // Owned records get a set freshly allocated from layout j; the others alias the pipeline's
        // shared set and are not freed by this material.
        record.owned = (!engineSet || record.set == cameraSet) ? 1 : 0;
        if (record.owned)
            vk::AllocateDescriptorSet(record.handle, pipeline->setLayouts[j]);
        else
            record.handle = pipeline->descriptorSets[j];
    }
    // Stable sort by set number, compared as int8_t: set numbers {2, 0, 1} become records {0, 1,
    // 2}. From here on, indices into `sets` no longer match the pipeline's set indices.
    std::stable_sort(sets.begin(), sets.end(), [](const DescriptorSetRecord& a, const DescriptorSetRecord& b) {
        return static_cast<int8_t>(a.set) < static_cast<int8_t>(b.set);
    });
    // Looked up after sorting so that it indexes the sorted vector; with no camera set,
    // cameraSetIndex keeps its earlier value.
    for (size_t i = 0; i < sets.size(); ++i) {
        if (static_cast<int>(sets[i].set) == cameraSet) {
            cameraSetIndex = static_cast<uint8_t>(i);
            break;
        }
    }
}

void Material::BindDefaultTextures() {
    textures.reserve(pipeline->samplers.size());
    for (const PipelineSampler& sampler : pipeline->samplers) {
        // Each sampler gets a record holding the default texture and is written with its sRGB
        // view; the records follow the pipeline's sampler order.
        textures.push_back({static_cast<int32_t>(sampler.binding), static_cast<uint8_t>(sampler.set),
                            Texture::defaultTexture});
        BindTexture(static_cast<int32_t>(sampler.binding), Texture::defaultTexture.Get(),
                    static_cast<uint8_t>(sampler.set), true);
    }
}

void Material::BindDefaultBuffers() {
    // `buffers` runs parallel to pipeline->userBlocks by index; SetBuffer then writes the zero
    // buffer into each block's descriptor by name.
    buffers.assign(pipeline->userBlocks.size(), &vk::zeroBuffer);
    for (const PipelineBlock& block : pipeline->userBlocks) SetBuffer(block.name, &vk::zeroBuffer);
}

Material::~Material() {
    // A render texture rewrites its users' descriptors at every swap: leave before the sets go.
    for (const TextureBinding& binding : textures)
        if (binding.texture && binding.texture->IsRenderTexture())
            static_cast<RenderTexture*>(binding.texture.Get())->RemoveDescriptorUsersOf(this);
    for (DescriptorSetRecord& record : sets)
        if (record.owned) vk::FreeDescriptorSet(record.handle);
}

// Linear search by set number; an unknown set number gives index 0, which after sorting is the
// lowest-numbered set.
size_t Material::RecordOf(uint8_t set) const {
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i].set == set) return i;
    return 0;
}

bool Material::IsMissingShader() const {
    // Used by the lookups to stay silent on the engine's missing-shader pipeline.
    return pipeline != nullptr && pipeline == Graphics::missingShaderPipeline;
}

// --- textures --------------------------------------------------------------------------------

Material& Material::SetTexture(const std::string& samplerName, sptr<Texture*> texture, bool srgb) {
    const PipelineSampler* sampler = FindSampler(*pipeline, samplerName);
    if (sampler == nullptr) {
        if (!IsMissingShader()) LogError("No texture found by the name of '" + samplerName + "'.");
        return *this;
    }
    return SetTextureAt(static_cast<int32_t>(sampler->binding), static_cast<uint8_t>(sampler->set),
                        std::move(texture), srgb);
}

Material& Material::SetTexture(int32_t binding, sptr<Texture*> texture, bool srgb) {
    const PipelineSampler* sampler = FindSampler(*pipeline, binding);
    if (sampler == nullptr) {
        if (!IsMissingShader()) LogError("No texture found at binding point " + std::to_string(binding) + ".");
        return *this;
    }
    return SetTextureAt(binding, static_cast<uint8_t>(sampler->set), std::move(texture), srgb);
}

// Bindings are matched by set and binding number: two sets may both use binding 0.
Material& Material::SetTextureAt(int32_t binding, uint8_t set, sptr<Texture*> texture, bool srgb) {
    auto slot = std::find_if(textures.begin(), textures.end(),
                             [&](const TextureBinding& t) { return t.binding == binding && t.set == set; });
    if (slot == textures.end()) return *this;
    // The outgoing render texture must drop this material's descriptor first, or its next swap
    // would rewrite the binding over the new texture.
    if (slot->texture && slot->texture->IsRenderTexture()) {
        const VkDescriptorSet descriptor = sets.empty() ? VK_NULL_HANDLE : sets[RecordOf(set)].handle.Get();
        static_cast<RenderTexture*>(slot->texture.Get())->RemoveDescriptorUser(this, static_cast<uint32_t>(binding), descriptor);
    }
    slot->texture = std::move(texture);
    // An empty handle is stored as empty but binds the default texture, so GetTexture then returns
    // empty while the shader samples the default.
    BindTexture(binding, slot->texture ? slot->texture.Get() : Texture::defaultTexture.Get(), set, srgb);
    return *this;
}

sptr<Texture*> Material::GetTexture(const std::string& samplerName) {
    const PipelineSampler* sampler = FindSampler(*pipeline, samplerName);
    if (sampler == nullptr) {
        if (!IsMissingShader()) LogError("No texture found by the name of '" + samplerName + "'.");
        return {};
    }
    for (const TextureBinding& binding : textures)
        if (binding.binding == static_cast<int32_t>(sampler->binding) && binding.set == sampler->set)
            return binding.texture;
    return {};
}

sptr<Texture*> Material::GetTexture(int32_t binding) {
    // Matches the binding number only, across all sets, and returns the first record in sampler
    // order.
    for (const TextureBinding& slot : textures)
        if (slot.binding == binding) return slot.texture;
    if (!IsMissingShader()) LogError("No texture found at binding point " + std::to_string(binding) + ".");
    return {};
}

void Material::FindBinding(const std::string& samplerName, int32_t& set, int32_t& binding) const {
    const PipelineSampler* sampler = FindSampler(*pipeline, samplerName);
    set = sampler ? static_cast<int32_t>(sampler->set) : -1;
    binding = sampler ? static_cast<int32_t>(sampler->binding) : -1;
}

void Material::BindTexture(int32_t binding, Texture* texture, uint8_t set, bool srgb) {
    RenderTexture* renderTexture =
        texture && texture->IsRenderTexture() ? static_cast<RenderTexture*>(texture) : nullptr;
    const VkSampler sampler = texture ? texture->sampler : VK_NULL_HANDLE;
    // `srgb` chooses between the texture's `view` and its `viewUnorm`; a null texture gives null
    // handles.
    const VkImageView view = texture ? (srgb ? texture->view : texture->viewUnorm) : VK_NULL_HANDLE;
    WriteImageDescriptor(binding, view, sampler, set, renderTexture);
}

void Material::WriteImageDescriptor(int32_t binding, VkImageView view, VkSampler sampler, uint8_t set,
                                    RenderTexture* renderTexture) {
    if (sets.empty()) return;
    const DescriptorSetRecord& record = sets[RecordOf(set)];
    if (renderTexture != nullptr) {
        // Registered before the null check below, so the render texture still knows this
        // descriptor even when nothing is written now.
        renderTexture->AddDescriptorUser(this, static_cast<uint32_t>(binding), record.handle.Get());
        renderTexture->CurrentColourOrWhite(view, sampler);
    }
    // Nothing to show yet (no white texture before start-up finished): leave it unwritten.
    if (view == VK_NULL_HANDLE || sampler == VK_NULL_HANDLE) return;
    vk::WriteImageDescriptor(record.handle, static_cast<uint32_t>(binding), sampler, view,
                             VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

// --- buffers ---------------------------------------------------------------------------------

Material& Material::SetBuffer(const std::string& blockName, vk::Buffer* buffer) {
    for (size_t i = 0; i < pipeline->userBlocks.size(); ++i) {
        const PipelineBlock& block = pipeline->userBlocks[i];
        if (block.name != blockName) continue;
        if (buffer == nullptr) buffer = &vk::zeroBuffer;
        buffers[i] = buffer;
        // Written into the record for the block's set number; the material keeps the pointer but
        // does not own the buffer.
        if (!sets.empty())
            vk::WriteBufferDescriptor(sets[RecordOf(static_cast<uint8_t>(block.set))].handle, block.binding, *buffer,
                                      false);
        return *this;
    }
    // Unlike the other lookups, this error is logged even on the missing-shader pipeline.
    LogError("buffer '" + blockName + "' not found.");
    return *this;
}

vk::Buffer* Material::GetBuffer(const std::string& blockName) {
    for (size_t i = 0; i < pipeline->userBlocks.size(); ++i)
        if (pipeline->userBlocks[i].name == blockName) return buffers[i] == &vk::zeroBuffer ? nullptr : buffers[i];
    if (!IsMissingShader()) LogError("No buffer by the name of '" + blockName + "' attached to material");
    return nullptr;
}

// --- engine life cycle -----------------------------------------------------------------------

void Material::Init() {
    // The error material comes first and is mirrored into IRenderable's raw pointer, which is
    // shown where a renderer has no material.
    errorMaterial = sptr<Material*>(new Material(Graphics::GetPipeline("errorMat")));
    IRenderable::errorMaterial = errorMaterial.Get();
    // CreateDefault copies this material, so Init must run before any CreateDefault call.
    defaultMaterial = sptr<Material*>(new Material(Graphics::GetPipeline(".engine/color_sprite")));
}

void Material::Shutdown() {
    // The raw mirror is cleared before the handle it mirrors.
    IRenderable::errorMaterial = nullptr;
    errorMaterial = nullptr;
    defaultMaterial = nullptr;
}

}  // namespace orv
