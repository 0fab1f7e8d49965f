#pragma once
// The pure half of building a pipeline: the vertex and fragment reflections merged into
// descriptor sets with their bindings, the material-facing block and sampler lists, the
// reserved-binding records and the push-constant block; and the vertex input of a layout.
// No device calls, so every rule here is tested without a GPU.
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gpu/ShaderReflection.h"

namespace orv {

struct VertexStructure;

/// A user (non-reserved) block as materials see it.
struct PipelineBlock {
    uint32_t binding = 0;
    uint32_t set = 0;           ///< set number
    uint32_t declaredSize = 0;  ///< bytes the stages read
    std::string name;
    uint8_t uniform = 1;  ///< 1 uniform block, 0 storage block
};

/// A combined image sampler as materials see it.
struct PipelineSampler {
    uint32_t binding = 0;
    uint32_t set = 0;  ///< set number
    std::string name;
};

/// Where a reserved block or sampler sits: position in the pipeline's set arrays (255 = the
/// shaders do not use it) and binding.
struct ReservedBinding {
    uint8_t setIndex = ShaderReflection::kAbsent;
    uint16_t binding = 0;
};

/// Order of the reserved-binding records.
enum ReservedSlot : uint8_t {
    Reserved_Misc = 0,
    Reserved_Camera = 1,
    Reserved_Transform = 2,
    Reserved_Lighting = 3,
    Reserved_Blit = 4,
    Reserved_BlitSampler = 5,
    Reserved_Count = 6,
};

/// One descriptor set of the layout.
struct PlannedSet {
    uint8_t number = 0;          ///< set number in the shaders
    bool engine = false;         ///< its first block is a reserved engine block
    uint32_t dynamicCount = 0;   ///< dynamic uniform bindings (their offsets at bind time)
    std::vector<VkDescriptorSetLayoutBinding> bindings;
    std::vector<uint32_t> blockSizes;  ///< per binding: bytes the stages read (0 for samplers)
};

/// Everything a pipeline's layout needs, from the two stages' reflections.
struct PipelineLayoutPlan {
    std::vector<PlannedSet> sets;  ///< ascending set numbers
    std::vector<uint8_t> engineSetIndices;  ///< positions in `sets` of the engine sets
    std::vector<PipelineBlock> userBlocks;
    std::vector<PipelineSampler> samplers;
    std::vector<PipelineSampler> engineSamplers;
    ReservedBinding reserved[Reserved_Count];
    std::vector<ShaderPushConstantInfo> pushConstants;  ///< vertex members first, duplicates kept
    /// The shared push-constant block: the larger of the stages' extents (both stages see the
    /// same block from offset 0), bytes.
    uint16_t pushConstantSize = 0;

    /// Position of set `number` in `sets`, or 255.
    uint8_t IndexOfSet(uint32_t number) const;
    /// Layouts the pipeline layout needs: highest set number + 1 (gaps get empty layouts).
    uint32_t LayoutSlotCount() const { return sets.empty() ? 0 : sets.back().number + 1u; }
};

/// Merges the stages (either may be null) into sets, lists and records.
PipelineLayoutPlan PlanPipelineLayout(const ShaderReflection* vertex, const ShaderReflection* fragment);

/// Vertex input of `layout` (null = position, normal, uv at 0, 12, 24, stride 32): attribute i
/// at location i, binding 0, packed in order. Returns the stride (the sum of the sizes; the
/// layout's declared stride is not used). `_null` is logged and takes no format and no space.
uint32_t BuildVertexInput(const VertexStructure* layout, std::vector<VkVertexInputAttributeDescription>& out);
/// Format of one attribute code (UNDEFINED for `_null` and codes above 50).
VkFormat VertexAttributeFormat(uint8_t code);

/// The suggestion of the duplicate-name message: every vowel spelt out (a -> eigh, e -> eh,
/// i -> iyegh, o -> ough, u -> yooh; capitals likewise).
std::string SuggestPipelineName(const std::string& name);

}  // namespace orv
