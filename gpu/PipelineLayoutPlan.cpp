/*
 * Merges the vertex and fragment shader reflections into one pipeline-layout plan. Blocks and
 * samplers at the same set and binding become one binding visible to every stage that declares
 * them. Each set number in use becomes a PlannedSet, and these are sorted ascending. Reserved
 * engine slots are resolved to a set index and binding, and push-constant members are concatenated
 * vertex first. The file also maps vertex attribute codes to Vulkan formats, lays out attribute
 * descriptions with packed offsets, and rewrites vowels in a name.
 */
#include "gpu/PipelineLayoutPlan.h"

#include <algorithm>

#include "core/Log.h"
#include "gpu/VertexStructure.h"

namespace orv {

namespace {

/// One block of either stage while merging.
struct MergedBlock {
    ShaderBufferInfo info;
    bool engine = false;
    VkShaderStageFlags stages = 0;
};

/// One sampler of either stage while merging.
struct MergedSampler {
    ShaderSamplerInfo info;
    bool engine = false;
    VkShaderStageFlags stages = 0;
};

// On a second record at the same set and binding, only the stage bit is added; the first record's
// info and engine flag are kept. List order is the order of first appearance.
template <typename Merged, typename Info>
void AddOrMerge(std::vector<Merged>& list, const std::vector<Info>& records, bool engine, VkShaderStageFlags stage) {
    for (const Info& record : records) {
        auto same = std::find_if(list.begin(), list.end(), [&](const Merged& m) {
            // Both sides are converted to uint32_t so that set fields of different integer types
            // compare by value.
            return uint32_t(m.info.set) == uint32_t(record.set) && m.info.binding == record.binding;
        });
        if (same != list.end())
            same->stages |= stage;
        else
            list.push_back({record, engine, stage});
    }
}

// Precondition: `number` must already be in plan.sets, because the returned kAbsent is not checked
// before indexing.
PlannedSet& SetOf(PipelineLayoutPlan& plan, uint32_t number) { return plan.sets[plan.IndexOfSet(number)]; }

// The engine flag comes from whichever item first introduces the set. Blocks are added before
// samplers, so a set holding an engine block and samplers takes its flag from the block, and sets
// holding only samplers are never engine sets.
void AddSetOnce(PipelineLayoutPlan& plan, uint32_t number, bool engine) {
    if (plan.IndexOfSet(number) == ShaderReflection::kAbsent)
        plan.sets.push_back({static_cast<uint8_t>(number), engine, 0, {}, {}});
}

// Storage wins over dynamic: a block that is both becomes a plain STORAGE_BUFFER and is not
// counted as dynamic below.
VkDescriptorType BlockDescriptorType(const ShaderBufferInfo& block) {
    if (block.storage) return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    return block.dynamic ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
}

/// The reflection that declares a reserved item: the vertex stage first.
const ShaderReflection* Declaring(const ShaderReflection* vertex, const ShaderReflection* fragment,
                                  uint8_t ShaderReflection::*position) {
    // When both stages declare the item, the vertex stage's record decides its set and binding.
    if (vertex && vertex->*position != ShaderReflection::kAbsent) return vertex;
    if (fragment && fragment->*position != ShaderReflection::kAbsent) return fragment;
    return nullptr;
}

// When the declared set is not in the plan, the slot keeps whatever value it already had.
void PlaceReserved(PipelineLayoutPlan& plan, ReservedSlot slot, uint32_t set, int32_t binding) {
    const uint8_t index = plan.IndexOfSet(set);
    if (index == ShaderReflection::kAbsent) return;
    plan.reserved[slot] = {index, static_cast<uint16_t>(binding)};
}

void PlaceReservedBindings(PipelineLayoutPlan& plan, const ShaderReflection* vertex, const ShaderReflection* fragment) {
    struct Entry {
        ReservedSlot slot;
        uint8_t ShaderReflection::*position;
    };
    // The position members hold indices into engineBuffers. The blit sampler is handled separately
    // because its index points into samplers instead.
    static const Entry blocks[] = {{Reserved_Lighting, &ShaderReflection::lightingIndex},
                                   {Reserved_Misc, &ShaderReflection::miscIndex},
                                   {Reserved_Transform, &ShaderReflection::transformIndex},
                                   {Reserved_Camera, &ShaderReflection::cameraIndex},
                                   {Reserved_Blit, &ShaderReflection::blitIndex}};
    for (const Entry& entry : blocks)
        if (const ShaderReflection* stage = Declaring(vertex, fragment, entry.position)) {
            const ShaderBufferInfo& block = stage->engineBuffers[stage->*entry.position];
            PlaceReserved(plan, entry.slot, block.set, block.binding);
        }
    if (const ShaderReflection* stage = Declaring(vertex, fragment, &ShaderReflection::blitSamplerIndex)) {
        const ShaderSamplerInfo& sampler = stage->samplers[stage->blitSamplerIndex];
        PlaceReserved(plan, Reserved_BlitSampler, static_cast<uint32_t>(sampler.set), sampler.binding);
    }
}

/// Copies one stage's members and returns the stage's extent.
uint16_t AppendPushConstants(PipelineLayoutPlan& plan, const ShaderReflection* stage) {
    // The extent is the largest offset + size. For example, members at 0 (size 16) and 16 (size 8)
    // give an extent of 24.
    uint16_t extent = 0;
    if (!stage) return extent;
    for (const ShaderPushConstantInfo& member : stage->pushConstants) {
        extent = std::max<uint16_t>(extent, static_cast<uint16_t>(member.offset + member.size));
        plan.pushConstants.push_back(member);
    }
    return extent;
}

}  // namespace

// This is a linear search. An unknown number yields kAbsent, which callers test against before
// using the index.
uint8_t PipelineLayoutPlan::IndexOfSet(uint32_t number) const {
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i].number == number) return static_cast<uint8_t>(i);
    return ShaderReflection::kAbsent;
}

PipelineLayoutPlan PlanPipelineLayout(const ShaderReflection* vertex, const ShaderReflection* fragment) {
    // Blocks are merged vertex first, and samplers fragment first. In each stage user items come
    // before engine items, so on a duplicate the earlier source's record is the one kept.
    std::vector<MergedBlock> blocks;
    if (vertex) {
        AddOrMerge(blocks, vertex->userBuffers, false, VK_SHADER_STAGE_VERTEX_BIT);
        AddOrMerge(blocks, vertex->engineBuffers, true, VK_SHADER_STAGE_VERTEX_BIT);
    }
    if (fragment) {
        AddOrMerge(blocks, fragment->userBuffers, false, VK_SHADER_STAGE_FRAGMENT_BIT);
        AddOrMerge(blocks, fragment->engineBuffers, true, VK_SHADER_STAGE_FRAGMENT_BIT);
    }
    std::vector<MergedSampler> samplers;
    if (fragment) {
        AddOrMerge(samplers, fragment->samplers, false, VK_SHADER_STAGE_FRAGMENT_BIT);
        AddOrMerge(samplers, fragment->engineSamplers, true, VK_SHADER_STAGE_FRAGMENT_BIT);
    }
    if (vertex) {
        AddOrMerge(samplers, vertex->samplers, false, VK_SHADER_STAGE_VERTEX_BIT);
        AddOrMerge(samplers, vertex->engineSamplers, true, VK_SHADER_STAGE_VERTEX_BIT);
    }

    PipelineLayoutPlan plan;
    for (const MergedBlock& block : blocks) AddSetOnce(plan, block.info.set, block.engine);
    for (const MergedSampler& sampler : samplers) AddSetOnce(plan, static_cast<uint32_t>(sampler.info.set), false);
    // The sort runs before any index is recorded, so set indices follow ascending set number. For
    // example, sets 2 and 0 give index 0 to set 0, and engineSetIndices is built from that order.
    std::sort(plan.sets.begin(), plan.sets.end(),
              [](const PlannedSet& a, const PlannedSet& b) { return a.number < b.number; });
    for (size_t i = 0; i < plan.sets.size(); ++i)
        if (plan.sets[i].engine) plan.engineSetIndices.push_back(static_cast<uint8_t>(i));

    for (const MergedBlock& block : blocks) {
        if (!block.engine)
            plan.userBlocks.push_back({static_cast<uint32_t>(block.info.binding), block.info.set, block.info.size,
                                       block.info.name, static_cast<uint8_t>(block.info.storage ? 0 : 1)});
        PlannedSet& set = SetOf(plan, block.info.set);
        set.bindings.push_back({static_cast<uint32_t>(block.info.binding), BlockDescriptorType(block.info), 1,
                                block.stages, nullptr});
        set.blockSizes.push_back(block.info.size);
        // This counts exactly the bindings given UNIFORM_BUFFER_DYNAMIC, one dynamic offset each.
        if (block.info.dynamic && !block.info.storage) ++set.dynamicCount;
    }
    for (const MergedSampler& sampler : samplers) {
        const PipelineSampler record{static_cast<uint32_t>(sampler.info.binding),
                                     static_cast<uint32_t>(sampler.info.set), sampler.info.name};
        (sampler.engine ? plan.engineSamplers : plan.samplers).push_back(record);
        PlannedSet& set = SetOf(plan, static_cast<uint32_t>(sampler.info.set));
        set.bindings.push_back({static_cast<uint32_t>(sampler.info.binding), VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER,
                                1, sampler.stages, nullptr});
        set.blockSizes.push_back(0);
    }
    // This must run after the sort, since the stored set indices would be wrong otherwise.
    PlaceReservedBindings(plan, vertex, fragment);

    const uint16_t vertexExtent = AppendPushConstants(plan, vertex);
    const uint16_t fragmentExtent = AppendPushConstants(plan, fragment);
    // The size is the larger extent, not the sum, because each member keeps its own offset. For
    // example, a vertex extent of 64 and a fragment extent of 80 give 80.
    plan.pushConstantSize = std::max(vertexExtent, fragmentExtent);
    return plan;
}

VkFormat VertexAttributeFormat(uint8_t code) {
    if (code == INT) return VK_FORMAT_R32_SINT;
    if (code == UINT) return VK_FORMAT_R32_UINT;
    if (code == FLOAT) return VK_FORMAT_R32_SFLOAT;
    if (code == DOUBLE) return VK_FORMAT_R64_SFLOAT;
    // This rejection comes before the range tests below, so those tests only ever see codes from
    // _null up to VEC4_0.
    if (code == _null || code > VEC4_0) return VK_FORMAT_UNDEFINED;
    if (code == VEC2 || (code >= UV_0 && code <= UV_9)) return VK_FORMAT_R32G32_SFLOAT;
    if (code == VEC3 || (code >= POSITION_0 && code <= POSITION_9) || (code >= NORMAL_0 && code <= NORMAL_9))
        return VK_FORMAT_R32G32B32_SFLOAT;
    if (code == IVEC4_0 || code == IVEC4_1) return VK_FORMAT_R32G32B32A32_SINT;
    return VK_FORMAT_R32G32B32A32_SFLOAT;  // VEC4, COLOR_0..9, VEC4_0
}

// A null layout falls back to defaultVertexStructure, which the header describes as position,
// normal and uv with stride 32. Attribute i goes to location i on binding 0 at the running offset,
// and the total offset is returned as the stride.
uint32_t BuildVertexInput(const VertexStructure* layout, std::vector<VkVertexInputAttributeDescription>& out) {
    if (!layout) layout = defaultVertexStructure;
    out.clear();
    uint32_t offset = 0;
    for (size_t i = 0; i < layout->codes.size(); ++i) {
        const uint8_t code = layout->codes[i];
        // A _null attribute is still emitted, keeping locations aligned with indices, but with an
        // UNDEFINED format.
        if (code == _null) LogError("Vertex layout attribute " + std::to_string(i) + " is _null: it has no format");
        out.push_back({static_cast<uint32_t>(i), 0, VertexAttributeFormat(code), offset});
        // Codes that map to UNDEFINED (_null and anything above VEC4_0) add no bytes to the
        // offset.
        if (code != _null && code <= VEC4_0) offset += VertexStructure::AttributeSize(code);
    }
    return offset;
}

// Each vowel is replaced by a fixed string that keeps its case, and every other character is
// copied unchanged. For example, "Box" becomes "Boughx".
std::string SuggestPipelineName(const std::string& name) {
    std::string out;
    for (char c : name) {
        switch (c) {
            case 'A': out += "EIGH"; break;
            case 'E': out += "EH"; break;
            case 'I': out += "IYEGH"; break;
            case 'O': out += "OUGH"; break;
            case 'U': out += "YOOH"; break;
            case 'a': out += "eigh"; break;
            case 'e': out += "eh"; break;
            case 'i': out += "iyegh"; break;
            case 'o': out += "ough"; break;
            case 'u': out += "yooh"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace orv
