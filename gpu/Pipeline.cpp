/*
 * Builds a graphics pipeline from shader reflection and fixed settings. Build plans descriptor
 * sets and push constants, checks them against device limits, creates set layouts, allocates sets
 * filled with engine defaults and creates the pipeline layout. It then creates the VkPipeline and,
 * when asked, a forward-light pipeline. GraphicsState holds the fixed-function structures a create
 * info points into, and PrepassVariant reuses it with the saved settings to build depth and colour
 * pre-pass pipelines on first request. Failures after the layout stage call Destroy and throw, and
 * Create deletes the object and passes the exception on.
 */
#include "gpu/Pipeline.h"

#include <stdexcept>
#include <string>

#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/CommandRecorder.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"

namespace orv {

// Viewport, scissor, cull, front face, depth and stencil state are set while recording, so one
// pipeline serves any window size and any of those settings. The EXT entries need
// VK_EXT_extended_dynamic_state, which device selection requires.
const VkDynamicState Pipeline::kDynamicStates[11] = {
    VK_DYNAMIC_STATE_VIEWPORT,
    VK_DYNAMIC_STATE_SCISSOR,
    VK_DYNAMIC_STATE_FRONT_FACE_EXT,
    VK_DYNAMIC_STATE_CULL_MODE_EXT,
    VK_DYNAMIC_STATE_DEPTH_COMPARE_OP_EXT,
    VK_DYNAMIC_STATE_DEPTH_WRITE_ENABLE_EXT,
    VK_DYNAMIC_STATE_STENCIL_OP_EXT,
    VK_DYNAMIC_STATE_STENCIL_WRITE_MASK,
    VK_DYNAMIC_STATE_STENCIL_COMPARE_MASK,
    VK_DYNAMIC_STATE_STENCIL_REFERENCE,
    VK_DYNAMIC_STATE_STENCIL_TEST_ENABLE_EXT,
};

// While this is null, AllocateSets uses an empty DescriptorDefaults{}.
DescriptorDefaults (*Pipeline::descriptorDefaults)() = nullptr;

namespace {

// primitiveMode 1 means lines, 2 means points, and any other value means triangles. PolygonModeOf
// maps the same codes, so one mode sets both the topology and the polygon mode.
VkPrimitiveTopology TopologyOf(uint8_t mode) {
    if (mode == 1) return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    if (mode == 2) return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
}

VkPolygonMode PolygonModeOf(uint8_t mode) {
    if (mode == 1) return VK_POLYGON_MODE_LINE;
    if (mode == 2) return VK_POLYGON_MODE_POINT;
    return VK_POLYGON_MODE_FILL;
}

VkPipelineColorBlendAttachmentState BlendAttachment(const PipelineSettings& settings) {
    VkPipelineColorBlendAttachmentState blend{};
    // With colorWrite false no colour channel is written; depth is unaffected.
    blend.colorWriteMask = settings.colorWrite ? VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                                     VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT
                                               : 0;
    // Custom factors take precedence over alphaBlend. With neither, blendEnable stays VK_FALSE
    // from value-initialisation.
    if (settings.customBlend) {
        blend.blendEnable = VK_TRUE;
        blend.srcColorBlendFactor = static_cast<VkBlendFactor>(settings.srcColorFactor);
        blend.dstColorBlendFactor = static_cast<VkBlendFactor>(settings.dstColorFactor);
        blend.colorBlendOp = static_cast<VkBlendOp>(settings.colorBlendOp);
        blend.srcAlphaBlendFactor = static_cast<VkBlendFactor>(settings.srcAlphaFactor);
        blend.dstAlphaBlendFactor = static_cast<VkBlendFactor>(settings.dstAlphaFactor);
        blend.alphaBlendOp = static_cast<VkBlendOp>(settings.alphaBlendOp);
    } else if (settings.alphaBlend) {
        blend.blendEnable = VK_TRUE;
        // Standard alpha blending: result = src × srcAlpha + dst × (1 − srcAlpha), the same for
        // colour and alpha.
        blend.srcColorBlendFactor = blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        blend.dstColorBlendFactor = blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        blend.colorBlendOp = blend.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    return blend;
}

VkExtent2D MainWindowExtent() {
    if (Graphics::mainWindow && Graphics::mainWindow->swapchainExtent.width != 0)
        return Graphics::mainWindow->swapchainExtent;
    return {1, 1};  // the viewport is dynamic: these values only fill the structure
}

/// Fills every binding of a new shared set with the engine's defaults, so a set bound before
/// its owner writes anything reads zeros and white instead of undefined descriptors.
void WriteDefaults(const DescriptorSetHandle& handle, const PlannedSet& set, const DescriptorDefaults& defaults) {
    for (size_t b = 0; b < set.bindings.size(); ++b) {
        const VkDescriptorSetLayoutBinding& binding = set.bindings[b];
        // Each binding is written only when the matching default exists, so with empty defaults
        // the set keeps its unwritten descriptors.
        switch (binding.descriptorType) {
            case VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER:
                if (defaults.view)
                    vk::WriteImageDescriptor(handle, binding.binding, defaults.sampler, defaults.view,
                                             VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
                break;
            case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER:
                if (defaults.storageBuffer)
                    vk::WriteBufferDescriptor(handle, binding.binding, defaults.storageBuffer, defaults.storageSize,
                                              vk::BufferBinding::Storage);
                break;
            case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC:
                if (defaults.uniformBuffer)
                    vk::WriteBufferDescriptor(handle, binding.binding, defaults.uniformBuffer, defaults.uniformSize,
                                              vk::BufferBinding::UniformDynamic, set.blockSizes[b]);
                break;
            // Any other descriptor type is written as a plain uniform buffer.
            default:
                if (defaults.uniformBuffer)
                    vk::WriteBufferDescriptor(handle, binding.binding, defaults.uniformBuffer, defaults.uniformSize,
                                              vk::BufferBinding::Uniform);
        }
    }
}

// The fixed-function state of a pipeline, filled from its settings; `Info` points into it, so
// it stays where it was made.
struct GraphicsState {
    // Every pointer set here targets this object's own members, which is why copying is deleted.
    GraphicsState(const PipelineSettings& settings, uint32_t depthCompareOp) {
        dynamic.dynamicStateCount = static_cast<uint32_t>(std::size(Pipeline::kDynamicStates));
        dynamic.pDynamicStates = Pipeline::kDynamicStates;
        // BuildVertexInput fills attributes and yields the stride. The vector is complete before
        // its data pointer is taken, so it must not grow afterwards.
        vertexBinding = {0, BuildVertexInput(settings.vertexLayout, attributes), VK_VERTEX_INPUT_RATE_VERTEX};
        vertexInput.vertexBindingDescriptionCount = 1;
        vertexInput.pVertexBindingDescriptions = &vertexBinding;
        vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
        vertexInput.pVertexAttributeDescriptions = attributes.data();
        assembly.topology = TopologyOf(settings.primitiveMode);
        const VkExtent2D extent = MainWindowExtent();
        viewport = {0, 0, float(extent.width), float(extent.height), 0.0f, 1.0f};
        scissor = {{0, 0}, extent};
        viewportState.viewportCount = 1;
        viewportState.pViewports = &viewport;
        viewportState.scissorCount = 1;
        viewportState.pScissors = &scissor;
        raster.polygonMode = PolygonModeOf(settings.primitiveMode);
        // Cull mode, front face, viewport and scissor here only fill the structures;
        // kDynamicStates overrides them while recording.
        raster.cullMode = VK_CULL_MODE_NONE;
        raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
        raster.lineWidth = 1.0f;
        // Must match the sample count of the attachments rendered into, which CreateImage gives to
        // dedicated images.
        multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(Graphics::sampleCount);
        depth.depthTestEnable = settings.depthTest ? VK_TRUE : VK_FALSE;
        depth.depthWriteEnable = settings.depthWrite ? VK_TRUE : VK_FALSE;
        depth.depthCompareOp = static_cast<VkCompareOp>(depthCompareOp);
        blendAttachment = BlendAttachment(settings);
        blend.attachmentCount = 1;
        blend.pAttachments = &blendAttachment;
    }
    GraphicsState(const GraphicsState&) = delete;
    GraphicsState& operator=(const GraphicsState&) = delete;

    /// The create info for `subpass` of `renderPass`; `colour` false for a subpass without a
    /// colour attachment (a depth pre-pass).
    VkGraphicsPipelineCreateInfo Info(VkPipelineLayout layout, VkRenderPass renderPass, uint32_t subpass,
                                      bool colour) {
        // This changes the shared blend state, so a later call also changes what an earlier
        // returned info points at. The returned info is valid only while this state lives.
        blend.attachmentCount = colour ? 1 : 0;
        VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
        info.pVertexInputState = &vertexInput;
        info.pInputAssemblyState = &assembly;
        info.pViewportState = &viewportState;
        info.pRasterizationState = &raster;
        info.pMultisampleState = &multisample;
        info.pDepthStencilState = &depth;
        info.pColorBlendState = &blend;
        info.pDynamicState = &dynamic;
        info.layout = layout;
        info.renderPass = renderPass;
        info.subpass = subpass;
        // -1 with no base handle means no derivative pipeline.
        info.basePipelineIndex = -1;
        return info;
    }

    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    std::vector<VkVertexInputAttributeDescription> attributes;
    VkVertexInputBindingDescription vertexBinding{};
    VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    VkViewport viewport{};
    VkRect2D scissor{};
    VkPipelineViewportStateCreateInfo viewportState{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    VkPipelineColorBlendAttachmentState blendAttachment{};
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
};

}  // namespace

Pipeline* Pipeline::Create(const VkRenderPass* renderPass, const PipelineSettings& settings) {
    auto* pipeline = new Pipeline();
    // Only a thrown failure deletes the object here. An early return inside Build after a logged
    // error still hands the Pipeline back.
    try {
        pipeline->Build(renderPass, settings);
    } catch (...) {
        delete pipeline;
        throw;
    }
    return pipeline;
}

VkDescriptorSetLayout Pipeline::LayoutOfSet(uint32_t number) const {
    // Linear search by set number. Gap numbers and numbers the shaders never use give
    // VK_NULL_HANDLE.
    for (size_t i = 0; i < setNumbers.size(); ++i)
        if (setNumbers[i] == number) return setLayouts[i];
    return VK_NULL_HANDLE;
}

void Pipeline::BindDescriptorSets(VkCommandBuffer cmd, const VkDescriptorSet* sets,
                                  const uint32_t* dynamicOffsets) const {
    // Wraps the raw buffer in a VulkanRecorder so both overloads share one binding path.
    vk::VulkanRecorder recorder;
    recorder.commandBuffer = cmd;
    BindDescriptorSets(recorder, sets, dynamicOffsets);
}

void Pipeline::BindDescriptorSets(vk::CommandRecorder& recorder, const VkDescriptorSet* sets,
                                  const uint32_t* dynamicOffsets, uint32_t firstIndex) const {
    size_t offsetsUsed = 0;
    // Skips the dynamic offsets that belong to sets before firstIndex, so the offsets keep their
    // position in the array that covers all sets.
    for (size_t i = 0; i < firstIndex && i < setCount; ++i) offsetsUsed += setDynamicCounts[i];
    for (size_t first = firstIndex; first < setCount;) {
        // A run grows while set numbers are consecutive, because one bind call covers a contiguous
        // range. Example: numbers {0, 1, 3} with dynamic counts {1, 0, 2} bind sets 0–1 with
        // offsets[0], then set 3 with offsets[1] and offsets[2]. With firstIndex 2, binding starts
        // at set 3 with offsetsUsed 1.
        size_t end = first + 1;
        while (end < setCount && setNumbers[end] == setNumbers[end - 1] + 1) ++end;
        uint32_t dynamicCount = 0;
        for (size_t i = first; i < end; ++i) dynamicCount += setDynamicCounts[i];
        recorder.BindDescriptorSets(layout, setNumbers[first], static_cast<uint32_t>(end - first), sets + first,
                                    dynamicCount, dynamicCount ? dynamicOffsets + offsetsUsed : nullptr);
        offsetsUsed += dynamicCount;
        first = end;
    }
}

bool Pipeline::CreateSetLayouts(const PipelineLayoutPlan& plan) {
    // One layout per planned set, in plan order, so setLayouts[i], setNumbers[i] and plan.sets[i]
    // describe the same set.
    for (const PlannedSet& set : plan.sets) {
        VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
        info.bindingCount = static_cast<uint32_t>(set.bindings.size());
        info.pBindings = set.bindings.data();
        VkDescriptorSetLayout layout = VK_NULL_HANDLE;
        if (vkCreateDescriptorSetLayout(vk::device, &info, nullptr, &layout) != VK_SUCCESS) {
            // Allocating from a null layout is undefined: stop here and release what was made.
            LogError("Failed to create descriptor set layout");
            return false;
        }
        setLayouts.push_back(layout);
    }
    // More slots than sets means there are gaps in the numbering; all gaps share one empty layout.
    if (plan.LayoutSlotCount() > plan.sets.size()) {
        VkDescriptorSetLayoutCreateInfo empty{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
        if (vkCreateDescriptorSetLayout(vk::device, &empty, nullptr, &gapLayout) != VK_SUCCESS) {
            LogError("Failed to create descriptor set layout");
            return false;
        }
    }
    return true;
}

void Pipeline::AllocateSets(const PipelineLayoutPlan& plan) {
    // Defaults are fetched once for all sets.
    const DescriptorDefaults defaults = descriptorDefaults ? descriptorDefaults() : DescriptorDefaults{};
    descriptorSets.resize(setLayouts.size());
    for (size_t i = 0; i < setLayouts.size(); ++i) {
        // Sets are allocated in setLayouts order, so descriptorSets[i] matches the plan.sets[i]
        // whose defaults are written next.
        vk::AllocateDescriptorSet(descriptorSets[i], setLayouts[i]);
        WriteDefaults(descriptorSets[i], plan.sets[i], defaults);
    }
}

bool Pipeline::CreateLayout() {
    // Vulkan numbers set layouts by position: every number below the highest needs a layout.
    std::vector<VkDescriptorSetLayout> slots(setCount ? setNumbers.back() + 1u : 0u, gapLayout);
    for (size_t i = 0; i < setCount; ++i) slots[setNumbers[i]] = setLayouts[i];
    const VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0, pushConstantSize};
    VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.setLayoutCount = static_cast<uint32_t>(slots.size());
    info.pSetLayouts = slots.data();
    // One range at offset 0 covers both stages. A zero-sized range is invalid, so none is passed
    // when the shaders use no push constants.
    info.pushConstantRangeCount = pushConstantSize > 0 ? 1 : 0;
    info.pPushConstantRanges = pushConstantSize > 0 ? &range : nullptr;
    return vkCreatePipelineLayout(vk::device, &info, nullptr, &layout) == VK_SUCCESS;
}

VkPipeline Pipeline::TryCreateVkPipeline(const VkGraphicsPipelineCreateInfo& description, VkShaderModule vertex,
                                         VkShaderModule fragment) {
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_VERTEX_BIT,
                 vertex, "main", nullptr};
    stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
                 fragment, "main", nullptr};
    // The copy receives the two stages; description itself is const and is shared with other
    // calls.
    VkGraphicsPipelineCreateInfo info = description;
    info.stageCount = 2;
    info.pStages = stages;
    VkPipeline created = VK_NULL_HANDLE;
    // A stage the driver refused has no module; handing null to the driver is undefined.
    if (!vertex || !fragment ||
        vkCreateGraphicsPipelines(vk::device, VK_NULL_HANDLE, 1, &info, nullptr, &created) != VK_SUCCESS) {
        LogError("Could not create graphics pipeline");
        return VK_NULL_HANDLE;
    }
    return created;
}

VkPipeline Pipeline::CreateVkPipeline(const VkGraphicsPipelineCreateInfo& description, VkShaderModule vertex,
                                      VkShaderModule fragment) {
    const VkPipeline created = TryCreateVkPipeline(description, vertex, fragment);
    if (created == VK_NULL_HANDLE) {
        // Everything made so far is released before the throw, and Create then deletes the object.
        Destroy();
        throw std::runtime_error("");
    }
    return created;
}

VkPipeline Pipeline::PrepassVariant(VkRenderPass prepassRenderPass, uint32_t subpass, bool forwardLight) {
    // A pre-pass has only subpasses 0 and 1, and no variant is made before the main pipeline
    // exists.
    if (subpass > 1 || pipeline == VK_NULL_HANDLE) return VK_NULL_HANDLE;
    // A lit request falls back to the unlit variant when Build made no forward-light pipeline.
    const bool lit = forwardLight && forwardLightPipeline != VK_NULL_HANDLE;
    VkPipeline& variant = prepassVariants[subpass][lit ? 1 : 0];
    // One bit per slot: subpass 0 unlit is 1 and lit is 2; subpass 1 unlit is 4 and lit is 8.
    // Example: subpass 1, lit gives 1 << 3 = 8.
    const uint8_t bit = uint8_t(1u << (subpass * 2 + (lit ? 1 : 0)));
    // A failed attempt is remembered and not retried until Destroy. A null render pass returns
    // before the slot is marked, so a later call with a real pass still builds it.
    if (variant != VK_NULL_HANDLE || (prepassTried & bit) || prepassRenderPass == VK_NULL_HANDLE) return variant;
    prepassTried |= bit;
    const ShaderModule* vertex = vertexModule;
    const ShaderModule* fragment = fragmentModule;
    if (lit) {
        // Lit variants use the forward-light vertex shader when one was given, and the main vertex
        // shader otherwise.
        if (buildSettings.forwardLightVertexModule) vertex = buildSettings.forwardLightVertexModule;
        fragment = buildSettings.forwardLightFragmentModule;
    }
    if (vertex == nullptr || fragment == nullptr) return VK_NULL_HANDLE;
    // Built from the settings Build saved, so the variant shares the main pipeline's layout and
    // fixed state.
    GraphicsState state(buildSettings, depthCompareOp);
    // Subpass 0 of a pre-pass writes depth only; subpass 1 draws colour.
    variant = TryCreateVkPipeline(state.Info(layout, prepassRenderPass, subpass, subpass == 1), vertex->module,
                                  fragment->module);
    return variant;
}

void Pipeline::ReleaseSetsAndLayouts() {
    // Sets are freed before their layouts are destroyed.
    for (DescriptorSetHandle& handle : descriptorSets) vk::FreeDescriptorSet(handle);
    for (VkDescriptorSetLayout setLayout : setLayouts) vkDestroyDescriptorSetLayout(vk::device, setLayout, nullptr);
    if (gapLayout) vkDestroyDescriptorSetLayout(vk::device, gapLayout, nullptr);
    gapLayout = VK_NULL_HANDLE;
    // The parallel vectors are emptied, because Build appends to them with push_back.
    descriptorSets.clear();
    setLayouts.clear();
    setNumbers.clear();
    setDynamicCounts.clear();
    setCount = 0;
}

void Pipeline::Destroy() {
    ReleaseSetsAndLayouts();
    if (layout) vkDestroyPipelineLayout(vk::device, layout, nullptr);
    if (pipeline) vkDestroyPipeline(vk::device, pipeline, nullptr);
    if (forwardLightPipeline) vkDestroyPipeline(vk::device, forwardLightPipeline, nullptr);
    // Variants are nulled and prepassTried is cleared, so they can be made again after a rebuild.
    for (auto& subpass : prepassVariants)
        for (VkPipeline& variant : subpass) {
            if (variant) vkDestroyPipeline(vk::device, variant, nullptr);
            variant = VK_NULL_HANDLE;
        }
    prepassTried = 0;
    layout = VK_NULL_HANDLE;
    pipeline = forwardLightPipeline = VK_NULL_HANDLE;
}

void Pipeline::Build(const VkRenderPass* renderPass, const PipelineSettings& settings) {
    // A compute module alongside graphics stages is rejected before anything is created.
    if (settings.computeModule && (settings.vertexModule || settings.fragmentModule)) {
        LogError("Error creating pipeline. vertex and/or fragment module present alongside compute module.  pipeline "
                 "type ambiguous.");
        return;
    }
    vertexModule = settings.vertexModule;
    fragmentModule = settings.fragmentModule;
    blending = BlendAttachment(settings).blendEnable ? 1 : 0;
    depthWrite = settings.depthWrite;
    // Without a depth test the stored compare op is ALWAYS, a valid value for the dynamic state
    // and for the pre-pass variants.
    depthCompareOp = settings.depthTest ? settings.depthCompareOp : uint32_t(VK_COMPARE_OP_ALWAYS);
    cullMode = settings.cullMode;

    // Descriptor sets and push constants from the two stages.
    const PipelineLayoutPlan plan = PlanPipelineLayout(vertexModule ? &vertexModule->reflection : nullptr,
                                                       fragmentModule ? &fragmentModule->reflection : nullptr);
    // Rebuilding an existing pipeline drops its old sets and layouts first, because the vectors
    // below are appended to.
    ReleaseSetsAndLayouts();
    const VkPhysicalDeviceLimits& limits = vk::deviceProperties.limits;
    // A zero limit is treated as unknown and not checked. Example: sets numbered up to 4 need 5
    // slots, so with a limit of 4 the message names set 4.
    if (limits.maxBoundDescriptorSets != 0 && plan.LayoutSlotCount() > limits.maxBoundDescriptorSets) {
        LogError("Error creating pipeline. descriptor set " + std::to_string(plan.LayoutSlotCount() - 1) +
                 " is beyond the device's " + std::to_string(limits.maxBoundDescriptorSets) + " bindable sets.");
        return;
    }
    if (limits.maxPushConstantsSize != 0 && plan.pushConstantSize > limits.maxPushConstantsSize) {
        LogError("Error creating pipeline. push constants of " + std::to_string(plan.pushConstantSize) +
                 " bytes exceed the device's " + std::to_string(limits.maxPushConstantsSize) + ".");
        return;
    }
    userBlocks = plan.userBlocks;
    samplers = plan.samplers;
    engineSamplers = plan.engineSamplers;
    for (const PlannedSet& set : plan.sets) {
        setNumbers.push_back(set.number);
        setDynamicCounts.push_back(set.dynamicCount);
    }
    setCount = static_cast<uint8_t>(plan.sets.size());
    engineSetIndices = plan.engineSetIndices;
    engineSetCount = static_cast<uint8_t>(engineSetIndices.size());
    // Only the slots the new plan uses are overwritten; the others keep what they held.
    for (int slot = 0; slot < Reserved_Count; ++slot)
        if (plan.reserved[slot].setIndex != ShaderReflection::kAbsent) reserved[slot] = plan.reserved[slot];
    pushConstants = plan.pushConstants;
    pushConstantSize = plan.pushConstantSize;
    // A set-layout failure is logged and returns without throwing, after releasing whatever was
    // made.
    if (!CreateSetLayouts(plan)) {
        ReleaseSetsAndLayouts();
        return;
    }
    AllocateSets(plan);
    // From here on, failures destroy everything and throw, because the later steps depend on the
    // layout.
    if (!CreateLayout()) {
        LogError("Failed to create pipeline layout");
        Destroy();
        throw std::runtime_error("");
    }

    // Kept for PrepassVariant, which builds its variants later from the same settings.
    buildSettings = settings;
    GraphicsState state(settings, depthCompareOp);
    // The main pipeline is subpass 0 of the given render pass, with a colour attachment.
    // description points into state, which lives until Build returns.
    const VkGraphicsPipelineCreateInfo description = state.Info(layout, *renderPass, 0, true);
    pipeline = CreateVkPipeline(description, vertexModule ? vertexModule->module : VK_NULL_HANDLE,
                                fragmentModule ? fragmentModule->module : VK_NULL_HANDLE);

    if (settings.forwardLightFragmentModule) {
        const ShaderModule* lightVertex =
            settings.forwardLightVertexModule ? settings.forwardLightVertexModule : vertexModule;
        // The forward-light pipeline needs a vertex shader: its own or the main one.
        if (!lightVertex || !lightVertex->module) FatalError("Unable to determine vertex shader.");
        // It uses the same layout, render pass and fixed state as the main pipeline; only the
        // shaders differ.
        forwardLightPipeline =
            CreateVkPipeline(description, lightVertex->module, settings.forwardLightFragmentModule->module);
    }
}

}  // namespace orv
