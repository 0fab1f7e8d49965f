#pragma once
// A graphics pipeline: the Vulkan pipeline (and its forward-light variant), its layout, one
// descriptor-set layout and one shared descriptor set per set the shaders use, the merged block,
// sampler and push-constant lists, and the fixed-function values applied as dynamic state.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

#include "gpu/DescriptorPool.h"
#include "gpu/PipelineLayoutPlan.h"
#include "gpu/ShaderModules.h"

namespace vk {
class CommandRecorder;
}

namespace orv {

struct VertexStructure;

/// How a pipeline is built. Module fields left null are filled from the shader's stages.
struct PipelineSettings {
    PipelineSettings() = default;

    ShaderModule* vertexModule = nullptr;    ///< "vert" when null
    ShaderModule* fragmentModule = nullptr;  ///< "frag" when null
    ShaderModule* computeModule = nullptr;   ///< must stay null for graphics pipelines
    ShaderModule* forwardLightVertexModule = nullptr;    ///< null = vertexModule
    ShaderModule* forwardLightFragmentModule = nullptr;  ///< "frag_fwd_light" when present; builds the variant
    uint8_t primitiveMode = 0;  ///< 0 triangles, 1 lines, 2 points
    uint8_t alphaBlend = 0;     ///< standard alpha blending
    uint8_t customBlend = 0;    ///< blending with the six values below; wins over alphaBlend
    uint32_t alphaBlendOp = VK_BLEND_OP_ADD;
    uint32_t colorBlendOp = VK_BLEND_OP_ADD;
    uint32_t dstAlphaFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    uint32_t dstColorFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    uint32_t srcAlphaFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    uint32_t srcColorFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    uint8_t depthTest = 1;
    uint8_t depthWrite = 1;
    uint8_t colorWrite = 1;                         ///< RGBA write mask when set, none otherwise
    uint32_t cullMode = VK_CULL_MODE_BACK_BIT;      ///< applied at draw time
    uint32_t depthCompareOp = VK_COMPARE_OP_LESS;  ///< used only with depthTest
    const VertexStructure* vertexLayout = nullptr;  ///< null = position, normal, uv (stride 32)
};

/// What a fresh descriptor shows until its owner binds something: the engine's zero uniform
/// buffer and its white texture. Null handles leave such descriptors unwritten.
struct DescriptorDefaults {
    VkBuffer uniformBuffer = VK_NULL_HANDLE;
    VkDeviceSize uniformSize = 0;  ///< bytes
    VkBuffer storageBuffer = VK_NULL_HANDLE;
    VkDeviceSize storageSize = 0;  ///< bytes
    VkSampler sampler = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

class Pipeline {
public:
    /// The dynamic states every pipeline declares, in the order the renderer sets them.
    static const VkDynamicState kDynamicStates[11];

    /// Provider of the descriptor defaults written into a new pipeline's own sets; null until
    /// the engine's zero buffer and white texture exist.
    static DescriptorDefaults (*descriptorDefaults)();

    Pipeline() = default;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    /// A new pipeline built against `*renderPass` (read at build time).
    static Pipeline* Create(const VkRenderPass* renderPass, const PipelineSettings& settings);
    /// Builds everything from the settings' stages. Failures are logged and leave the pipeline
    /// without VkPipeline; a refused pipeline layout or graphics pipeline also throws (after
    /// releasing what was made).
    void Build(const VkRenderPass* renderPass, const PipelineSettings& settings);
    /// Releases the descriptor sets, the set layouts, the pipeline layout and both pipelines.
    void Destroy();

    ReservedBinding& GetMiscBinding() { return reserved[reservedIndex[Reserved_Misc]]; }
    ReservedBinding& GetCameraBinding() { return reserved[reservedIndex[Reserved_Camera]]; }
    ReservedBinding& GetTransformBinding() { return reserved[reservedIndex[Reserved_Transform]]; }
    ReservedBinding& GetLightingBinding() { return reserved[reservedIndex[Reserved_Lighting]]; }
    ReservedBinding& GetBlitBinding() { return reserved[reservedIndex[Reserved_Blit]]; }
    ReservedBinding& GetBlitSamplerBinding() { return reserved[reservedIndex[Reserved_BlitSampler]]; }

    /// Layout of set `number`, null when the shaders do not use that set.
    VkDescriptorSetLayout LayoutOfSet(uint32_t number) const;
    /// Binds `sets` (one per set index, in the pipeline's order) at their set numbers: one
    /// vkCmdBindDescriptorSets per run of consecutive numbers, so gaps stay unbound. Dynamic
    /// offsets are handed out in set order.
    void BindDescriptorSets(VkCommandBuffer cmd, const VkDescriptorSet* sets, const uint32_t* dynamicOffsets) const;
    /// The same through a recorder, from set index `firstIndex` on (the earlier sets stay bound).
    void BindDescriptorSets(vk::CommandRecorder& recorder, const VkDescriptorSet* sets, const uint32_t* dynamicOffsets,
                            uint32_t firstIndex = 0) const;
    /// The pipeline rebuilt for `subpass` (0: depth only, 1: colour) of a two-subpass depth
    /// pre-pass render pass compatible with `prepassRenderPass`; made on first use and kept until
    /// Destroy. `forwardLight` picks the forward-light shaders when the pipeline has them. Null
    /// when it cannot be made (logged once, not retried).
    VkPipeline PrepassVariant(VkRenderPass prepassRenderPass, uint32_t subpass, bool forwardLight);

    uint32_t depthCompareOp = VK_COMPARE_OP_ALWAYS;  ///< for draw time: ALWAYS without depth test
    uint32_t cullMode = VK_CULL_MODE_BACK_BIT;
    uint8_t depthWrite = 0;
    uint8_t blending = 0;  ///< 1: draws go to the transparent list
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkPipeline forwardLightPipeline = VK_NULL_HANDLE;  ///< null when the shader has no variant
    /// Depth pre-pass variants by [subpass][forward light], made by PrepassVariant.
    VkPipeline prepassVariants[2][2] = {};
    uint8_t prepassTried = 0;  ///< bit subpass * 2 + forward light: a build was attempted
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::vector<PipelineBlock> userBlocks;
    std::vector<PipelineSampler> samplers;
    std::vector<PipelineSampler> engineSamplers;
    uint16_t pushConstantSize = 0;  ///< bytes
    std::vector<ShaderPushConstantInfo> pushConstants;  ///< vertex members first
    std::vector<DescriptorSetHandle> descriptorSets;    ///< one per set index, shared by materials
    std::vector<uint8_t> setNumbers;                     ///< ascending
    std::vector<VkDescriptorSetLayout> setLayouts;       ///< per set index
    std::vector<uint32_t> setDynamicCounts;              ///< per set index: dynamic bindings
    uint8_t setCount = 0;
    std::vector<uint8_t> engineSetIndices;  ///< set indices whose first block is an engine block
    uint8_t engineSetCount = 0;
    ReservedBinding reserved[Reserved_Count];
    uint8_t reservedIndex[Reserved_Count] = {0, 1, 2, 3, 4, 5};
    ShaderModule* vertexModule = nullptr;
    ShaderModule* fragmentModule = nullptr;
    /// Empty layout standing in for unused set numbers below the highest one.
    VkDescriptorSetLayout gapLayout = VK_NULL_HANDLE;
    /// What the pipeline was built from (the pre-pass variants are built from it again).
    PipelineSettings buildSettings;

private:
    bool CreateSetLayouts(const PipelineLayoutPlan& plan);
    void AllocateSets(const PipelineLayoutPlan& plan);
    bool CreateLayout();
    VkPipeline CreateVkPipeline(const VkGraphicsPipelineCreateInfo& description, VkShaderModule vertex,
                                VkShaderModule fragment);
    VkPipeline TryCreateVkPipeline(const VkGraphicsPipelineCreateInfo& description, VkShaderModule vertex,
                                   VkShaderModule fragment);
    void ReleaseSetsAndLayouts();
};

}  // namespace orv
