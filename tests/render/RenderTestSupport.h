// Rendering tests without a device: pipelines described as data, descriptor pools over a
// counting fake, and textures that are only a view and a sampler handle.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/IRenderable.h"
#include "gpu/DescriptorPool.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "tests/scene/SceneTestSupport.h"

namespace rendertest {

/// Pools of unlimited sets; every set handle is a fresh number, every live set is counted.
class CountingDescriptorDevice final : public vk::DescriptorDevice {
public:
    VkResult CreatePool(const VkDescriptorPoolCreateInfo&, VkDescriptorPool& out) override {
        out = reinterpret_cast<VkDescriptorPool>(++pools);
        return VK_SUCCESS;
    }
    VkResult AllocateSet(VkDescriptorPool, VkDescriptorSetLayout, VkDescriptorSet& out) override {
        out = reinterpret_cast<VkDescriptorSet>(++sets);
        return VK_SUCCESS;
    }
    VkResult ResetPool(VkDescriptorPool) override { return VK_SUCCESS; }
    void UpdateSets(const std::vector<VkWriteDescriptorSet>&) override {}
    void DestroyPool(VkDescriptorPool) override {}

    uintptr_t pools = 0;
    uintptr_t sets = 0;
};

/// A texture with nothing on the GPU: `view` and `sampler` are just distinct numbers.
struct FakeTexture : orv::Texture {
    explicit FakeTexture(uintptr_t id) {
        view = reinterpret_cast<VkImageView>(id);
        viewUnorm = reinterpret_cast<VkImageView>(id + 1000);
        sampler = reinterpret_cast<VkSampler>(id + 2000);
    }
    ~FakeTexture() override { view = viewUnorm = VK_NULL_HANDLE, sampler = VK_NULL_HANDLE; }
};

/// A FakeTexture with a CPU copy (RGBA8 `rgba`, taken over) that GetPixel and Sample read.
struct CpuTexture : FakeTexture {
    CpuTexture(uint8_t* rgba, uint16_t w, uint16_t h) : FakeTexture(7) {
        pixels = rgba;
        width = w;
        height = h;
        readWrite = true;
    }
};

/// One set of a described pipeline.
struct SetSpec {
    uint8_t number = 0;
    bool engine = false;  ///< its first block is a reserved engine block
};

/// What a material reads of a pipeline, as data.
struct PipelineSpec {
    std::vector<SetSpec> sets;
    int cameraSetIndex = -1;   ///< position in `sets` of the ORV_CAMERA set
    int lightingSetIndex = -1;
    uint16_t lightingBinding = 0;
    std::vector<orv::PipelineSampler> samplers;
    std::vector<orv::PipelineBlock> blocks;
    std::vector<orv::ShaderPushConstantInfo> pushConstants;
    uint16_t pushConstantSize = 0;
};

/// Frees a described pipeline's shared sets with it.
struct PipelineDeleter {
    void operator()(orv::Pipeline* pipeline) const {
        for (orv::DescriptorSetHandle& set : pipeline->descriptorSets) vk::FreeDescriptorSet(set);
        delete pipeline;
    }
};
using PipelinePtr = std::unique_ptr<orv::Pipeline, PipelineDeleter>;

/// Live pipelines made from specs; their shared sets are allocated from the fake device.
inline PipelinePtr MakePipeline(const PipelineSpec& spec) {
    PipelinePtr pipeline(new orv::Pipeline());
    pipeline->setCount = static_cast<uint8_t>(spec.sets.size());
    for (size_t i = 0; i < spec.sets.size(); ++i) {
        pipeline->setNumbers.push_back(spec.sets[i].number);
        pipeline->setLayouts.push_back(reinterpret_cast<VkDescriptorSetLayout>(100 + i));
        orv::DescriptorSetHandle shared;
        vk::AllocateDescriptorSet(shared, pipeline->setLayouts.back());
        pipeline->descriptorSets.push_back(shared);
        if (spec.sets[i].engine) pipeline->engineSetIndices.push_back(static_cast<uint8_t>(i));
    }
    if (spec.cameraSetIndex >= 0) pipeline->GetCameraBinding().setIndex = static_cast<uint8_t>(spec.cameraSetIndex);
    if (spec.lightingSetIndex >= 0) {
        pipeline->GetLightingBinding().setIndex = static_cast<uint8_t>(spec.lightingSetIndex);
        pipeline->GetLightingBinding().binding = spec.lightingBinding;
    }
    pipeline->samplers = spec.samplers;
    pipeline->userBlocks = spec.blocks;
    pipeline->pushConstants = spec.pushConstants;
    pipeline->pushConstantSize = spec.pushConstantSize;
    return pipeline;
}

/// Main thread, the fake descriptor device, a white texture, the missing-shader pipeline
/// registered, and an error material. Undoes all of it afterwards.
class MaterialFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        vk::descriptorDevice = &device;
        orv::Texture::defaultTexture = orv::sptr<orv::Texture*>(new FakeTexture(1));
        auto& entry = Graphics::pipelineRegistry[".engine/missing shader"];
        entry.pipeline.reset(MakePipeline({}).release());  // no sets to free
        Graphics::missingShaderPipeline = entry.pipeline.get();
        errorPipeline = MakePipeline({{{0, true}}, 0});
        orv::Material::errorMaterial = orv::sptr<orv::Material*>(new orv::Material(errorPipeline.get()));
        orv::IRenderable::errorMaterial = orv::Material::errorMaterial.Get();
    }
    void TearDown() override {
        orv::IRenderable::errorMaterial = nullptr;
        orv::Material::errorMaterial = nullptr;
        orv::Texture::defaultTexture = nullptr;
        Graphics::missingShaderPipeline = nullptr;
        Graphics::pipelineRegistry.clear();
        vk::FlushDescriptorWrites();
        vk::DestroyDescriptorPools();
        vk::descriptorDevice = nullptr;
    }

    /// The image writes queued so far, with their sets and bindings.
    struct ImageWrite {
        VkDescriptorSet set;
        uint32_t binding;
        VkImageView view;
    };
    static std::vector<ImageWrite> QueuedImageWrites() {
        std::vector<ImageWrite> out;
        size_t image = 0;
        for (size_t i = 0; i < vk::pendingWrites.size(); ++i) {
            if (vk::pendingWriteIsBuffer[i]) continue;
            out.push_back({vk::pendingWrites[i].dstSet, vk::pendingWrites[i].dstBinding,
                           vk::pendingImageInfos[image++].imageView});
        }
        return out;
    }

    CountingDescriptorDevice device;
    PipelinePtr errorPipeline;
};

}  // namespace rendertest
