// Merging two stages' reflections into descriptor sets, reserved-binding records and the shared
// push-constant block; vertex input of layouts; the duplicate-name suggestion.
#include <gtest/gtest.h>

#include "core/EngineState.h"
#include "gpu/PipelineLayoutPlan.h"
#include "gpu/VertexStructure.h"

namespace {

// Builds one reflected buffer block at a given set and binding; size is in bytes and storage picks
// a storage block over a uniform one.
orv::ShaderBufferInfo Block(const char* name, uint8_t set, int32_t binding, uint32_t size, bool storage = false) {
    orv::ShaderBufferInfo info;
    info.name = name;
    info.set = set;
    info.binding = binding;
    info.size = size;
    info.storage = storage;
    // Only a block named ORV_CAMERA is marked dynamic, which the second test relies on to see a
    // dynamic uniform-buffer descriptor and a dynamicCount of 1 in set 0.
    info.dynamic = std::string(name) == "ORV_CAMERA";
    return info;
}

orv::ShaderPushConstantInfo Member(bool vertex, const char* name, uint16_t offset, uint16_t size) {
    // Fields in aggregate order: the vertex-stage flag, the member name, then its byte offset and
    // size within the push-constant block.
    return {vertex, name, offset, size};
}

// Params appears in both stages at set 2, binding 0, so the plan holds one binding whose stage
// flags combine both stages and one user block, while mainTex at binding 1 is only in the fragment
// stage and keeps the fragment flag alone.
TEST(PipelineLayoutPlan, BlocksSharedByBothStagesBecomeOneBindingSeenByBoth) {
    orv::ShaderReflection vertex, fragment;
    vertex.userBuffers.push_back(Block("Params", 2, 0, 32));
    fragment.userBuffers.push_back(Block("Params", 2, 0, 32));
    fragment.samplers.push_back({2, 1, "mainTex"});
    const orv::PipelineLayoutPlan plan = orv::PlanPipelineLayout(&vertex, &fragment);
    ASSERT_EQ(plan.sets.size(), 1u);
    ASSERT_EQ(plan.sets[0].bindings.size(), 2u);
    EXPECT_EQ(plan.sets[0].bindings[0].stageFlags, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
    EXPECT_EQ(plan.sets[0].bindings[1].descriptorType, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
    EXPECT_EQ(plan.sets[0].bindings[1].stageFlags, VkShaderStageFlags(VK_SHADER_STAGE_FRAGMENT_BIT));
    ASSERT_EQ(plan.userBlocks.size(), 1u);
    ASSERT_EQ(plan.samplers.size(), 1u);
    EXPECT_EQ(plan.samplers[0].name, "mainTex");
}

// Lighting sits in set 2 and camera in set 0, so the sorted sets are 0 then 2, and each reserved
// record's setIndex is a position in plan.sets, not a set number: lighting is at position 1 though
// its set number is 2.
TEST(PipelineLayoutPlan, SetsAreSortedAndReservedRecordsPointAtSetPositions) {
    orv::ShaderReflection vertex, fragment;
    vertex.engineBuffers.push_back(Block("ORV_LIGHTING", 2, 3, 4112));
    vertex.lightingIndex = 0;
    fragment.engineBuffers.push_back(Block("ORV_CAMERA", 0, 0, 144));
    fragment.cameraIndex = 0;
    const orv::PipelineLayoutPlan plan = orv::PlanPipelineLayout(&vertex, &fragment);
    ASSERT_EQ(plan.sets.size(), 2u);
    EXPECT_EQ(plan.sets[0].number, 0);
    EXPECT_EQ(plan.sets[1].number, 2);
    EXPECT_EQ(plan.reserved[orv::Reserved_Lighting].setIndex, 1);
    EXPECT_EQ(plan.reserved[orv::Reserved_Lighting].binding, 3);
    EXPECT_EQ(plan.reserved[orv::Reserved_Camera].setIndex, 0);
    // No stage reports a misc block, so its record keeps the kAbsent marker.
    EXPECT_EQ(plan.reserved[orv::Reserved_Misc].setIndex, orv::ShaderReflection::kAbsent);
    EXPECT_EQ(plan.engineSetIndices, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(plan.sets[0].bindings[0].descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC);
    EXPECT_EQ(plan.sets[0].dynamicCount, 1u);
    EXPECT_EQ(plan.LayoutSlotCount(), 3u);  // set 1 is a gap that still needs a layout
    EXPECT_TRUE(plan.userBlocks.empty());
}

TEST(PipelineLayoutPlan, StorageBlocksGetTheStorageDescriptorType) {
    orv::ShaderReflection vertex;
    vertex.userBuffers.push_back(Block("Offsets", 3, 1, 128, true));
    // A null fragment reflection is accepted here; the plan comes from the vertex stage alone.
    const orv::PipelineLayoutPlan plan = orv::PlanPipelineLayout(&vertex, nullptr);
    ASSERT_EQ(plan.sets.size(), 1u);
    EXPECT_EQ(plan.sets[0].bindings[0].descriptorType, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
    EXPECT_EQ(plan.userBlocks[0].uniform, 0);
}

// A stage's extent is its largest offset plus size: in the first case 0+16 and 16+16 give 32, in
// the second both stages end at 64+16 = 80 and the block stays 80 rather than 160, and no members
// give 0.
TEST(PipelineLayoutPlan, APushConstantBlockIsTheLargerStageExtentNotTheSum) {
    struct Case {
        std::vector<orv::ShaderPushConstantInfo> vertex, fragment;
        uint16_t size;
    };
    const Case cases[] = {
        {{Member(true, "offset", 0, 16)}, {Member(false, "tint", 16, 16)}, 32},
        {{Member(true, "mvp", 0, 64), Member(true, "color", 64, 16)}, {Member(false, "color", 64, 16)}, 80},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        orv::ShaderReflection vertex, fragment;
        vertex.pushConstants = c.vertex;
        fragment.pushConstants = c.fragment;
        const orv::PipelineLayoutPlan plan = orv::PlanPipelineLayout(&vertex, &fragment);
        EXPECT_EQ(plan.pushConstantSize, c.size);
        ASSERT_EQ(plan.pushConstants.size(), c.vertex.size() + c.fragment.size());  // duplicates kept
        if (!c.vertex.empty()) {
            EXPECT_TRUE(plan.pushConstants.front().vertexStage);  // vertex first
        }
    }
}

TEST(PipelineLayoutPlan, VertexInputPacksAttributesInOrder) {
    Orv::RegisterMainThread();
    struct Case {
        orv::VertexStructure layout;
        uint32_t stride;
        std::vector<uint32_t> offsets;
        std::vector<VkFormat> formats;
    };
    // Each stride is the sum of the attribute sizes taken in order: 12 for a position and 8 for a
    // UV give 20; in the third case 16 + 8 + 0 + 4 gives 28, not the 99 stored in the layout.
    const Case cases[] = {
        {{20, {orv::POSITION_0, orv::UV_0}}, 20, {0, 12}, {VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32_SFLOAT}},
        {{40, {orv::POSITION_0, orv::UV_0, orv::INT, orv::COLOR_0}},
         40,
         {0, 12, 20, 24},
         {VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32_SINT, VK_FORMAT_R32G32B32A32_SFLOAT}},
        {{99, {orv::IVEC4_1, orv::DOUBLE, 60, orv::UINT}},  // 60 is unsupported: no format, no space
         28,
         {0, 16, 24, 24},
         {VK_FORMAT_R32G32B32A32_SINT, VK_FORMAT_R64_SFLOAT, VK_FORMAT_UNDEFINED, VK_FORMAT_R32_UINT}},
    };
    for (const Case& c : cases) {
        std::vector<VkVertexInputAttributeDescription> attributes;
        EXPECT_EQ(orv::BuildVertexInput(&c.layout, attributes), c.stride);
        ASSERT_EQ(attributes.size(), c.offsets.size());
        for (size_t i = 0; i < attributes.size(); ++i) {
            // Locations number the attributes from 0 in layout order, all read from the single
            // vertex binding 0.
            EXPECT_EQ(attributes[i].location, i);
            EXPECT_EQ(attributes[i].binding, 0u);
            EXPECT_EQ(attributes[i].offset, c.offsets[i]);
            EXPECT_EQ(attributes[i].format, c.formats[i]);
        }
    }
    std::vector<VkVertexInputAttributeDescription> defaults;
    // With no layout a default of three attributes comes back; the last, two 32-bit floats at
    // offset 24, ends at 24 + 8 = 32, which is the stride.
    EXPECT_EQ(orv::BuildVertexInput(nullptr, defaults), 32u);
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[2].offset, 24u);
    EXPECT_EQ(defaults[2].format, VK_FORMAT_R32G32_SFLOAT);
}

// Consonants and the space pass through unchanged in each expectation, and an all-capital input
// gives an all-capital result.
TEST(PipelineLayoutPlan, DuplicateNameSuggestionsSpellOutTheVowels) {
    EXPECT_EQ(orv::SuggestPipelineName("sprite"), "spriyeghteh");
    EXPECT_EQ(orv::SuggestPipelineName("unlit color"), "yoohnliyeght coughloughr");
    EXPECT_EQ(orv::SuggestPipelineName("AEIOU"), "EIGHEHIYEGHOUGHYOOH");
}

}  // namespace
