/*
 * Turns one SPIR-V stage into a ShaderReflection through SPIRV-Cross. Reflect walks the storage
 * blocks, then the uniform blocks, then the first push-constant block, then the combined image
 * samplers, all filling one output object. Blocks whose type name is a reserved engine name go to
 * engineBuffers and record their position in the matching index field; every other block goes to
 * userBuffers. Misplaced reserved blocks, sets or bindings above 127, push constants above 128
 * bytes, and words SPIRV-Cross rejects all end in FatalError.
 */
#include "gpu/ShaderReflection.h"

#include <spirv_cross/spirv_cross.hpp>

#include <algorithm>
#include <cstring>

#include "core/Fatal.h"

namespace orv {

namespace {

/// Position fields of the reflection, in the order of kEngineBufferNames.
uint8_t* EnginePosition(ShaderReflection& out, size_t nameIndex) {
    // One pointer per entry of kEngineBufferNames, in the same order, so nameIndex must be below
    // 5; reordering either list ties a block to the wrong index field.
    uint8_t* positions[] = {&out.miscIndex, &out.cameraIndex, &out.transformIndex, &out.lightingIndex,
                            &out.blitIndex};
    return positions[nameIndex];
}

/// Set and binding of a resource, checked against the 0..127 range.
void ReadSetAndBinding(const spirv_cross::Compiler& compiler, spirv_cross::ID id, uint32_t& set,
                       uint32_t& binding) {
    set = compiler.get_decoration(id, spv::DecorationDescriptorSet);
    binding = compiler.get_decoration(id, spv::DecorationBinding);
    // The 127 limit keeps set within the uint8_t field of ShaderBufferInfo.
    if (set > ShaderReflection::kMaxSetOrBinding) FatalError("Shader uniform set number must be between 0-127");
    if (binding > ShaderReflection::kMaxSetOrBinding)
        FatalError("Shader uniform binding number must be between 0-127");
}

/// The bytes a stage reads of a block: the end of its furthest active range. Unused members
/// past it cost nothing, and overlapping ranges are not counted twice.
uint32_t ActiveExtent(const spirv_cross::Compiler& compiler, spirv_cross::ID id) {
    // Example: active ranges {offset 0, 16 bytes} and {offset 64, 12 bytes} give 76, not 28. A
    // block with no active range gives 0.
    size_t end = 0;
    for (const spirv_cross::BufferRange& range : compiler.get_active_buffer_ranges(id))
        end = std::max(end, range.offset + range.range);
    return static_cast<uint32_t>(end);
}

void ReflectBlock(const spirv_cross::Compiler& compiler, const spirv_cross::Resource& block, bool storage,
                  const std::string& path, ShaderReflection& out) {
    ShaderBufferInfo info;
    // The type name comes first because the reserved names are matched against it; the variable
    // name is used only when the type has none.
    info.name = compiler.get_name(block.base_type_id);
    if (info.name.empty()) info.name = block.name;
    uint32_t set = 0, binding = 0;
    ReadSetAndBinding(compiler, block.id, set, binding);
    info.set = static_cast<uint8_t>(set);
    info.binding = static_cast<int32_t>(binding);
    info.size = ActiveExtent(compiler, block.id);
    info.storage = storage;

    // Exact, case-sensitive match, so "orv_camera" is a user buffer.
    const auto* reserved = std::find_if(std::begin(kEngineBufferNames), std::end(kEngineBufferNames),
                                        [&](const char* name) { return info.name == name; });
    if (reserved == std::end(kEngineBufferNames)) {
        out.userBuffers.push_back(std::move(info));
        return;
    }
    *EnginePosition(out, reserved - std::begin(kEngineBufferNames)) = static_cast<uint8_t>(out.engineBuffers.size());
    // ORV_CAMERA is the only block marked dynamic. It and ORV_TRANSFORM are the only reserved
    // blocks with a fixed placement.
    if (info.name == "ORV_CAMERA") {
        if (set != 0 || binding != 0) FatalError(path + ": ORV_CAMERA buffer MUST have set = 0, binding = 0");
        info.dynamic = true;
    }
    if (info.name == "ORV_TRANSFORM" && (set != 1 || binding != 0))
        FatalError(path + ": ORV_TRANSFORM buffer MUST have set = 1, binding = 0");
    out.engineBuffers.push_back(std::move(info));
}

void ReflectPushConstants(const spirv_cross::Compiler& compiler, const spirv_cross::ShaderResources& resources,
                          const std::string& path, bool vertexStage, ShaderReflection& out) {
    // Only the first push-constant block is read. With none, pushConstants stays empty and
    // pushConstantSize stays 0.
    if (resources.push_constant_buffers.empty()) return;
    const spirv_cross::Resource& block = resources.push_constant_buffers.front();
    size_t end = 0;
    // Each active member range becomes one entry, so unused members get none. Example: members at
    // offset 0 (64 bytes) and offset 96 (48 bytes) end at 144, which exceeds the 128 limit and is
    // fatal.
    for (const spirv_cross::BufferRange& range : compiler.get_active_buffer_ranges(block.id)) {
        ShaderPushConstantInfo member;
        member.vertexStage = vertexStage;
        member.name = compiler.get_member_name(block.base_type_id, range.index);
        member.offset = static_cast<uint16_t>(range.offset);
        member.size = static_cast<uint16_t>(range.range);
        out.pushConstants.push_back(std::move(member));
        end = std::max(end, range.offset + range.range);
    }
    if (end > ShaderReflection::kMaxPushConstantSize)
        FatalError("Shader '" + path + "' push_constants buffer exceeds maximum stride of " +
                   std::to_string(ShaderReflection::kMaxPushConstantSize) + "!  Size(" + std::to_string(end) + ")");
    out.pushConstantSize = static_cast<uint16_t>(end);
}

void ReflectSamplers(const spirv_cross::Compiler& compiler, const spirv_cross::ShaderResources& resources,
                     const std::string& path, ShaderReflection& out) {
    for (const spirv_cross::Resource& image : resources.sampled_images) {
        ShaderSamplerInfo info;
        info.name = image.name;
        uint32_t set = 0, binding = 0;
        ReadSetAndBinding(compiler, image.id, set, binding);
        info.set = static_cast<int32_t>(set);
        info.binding = static_cast<int32_t>(binding);
        // The blit check runs after each sampler is added, once both ORV_BLIT and ORV_BLIT_SAMPLER
        // exist. It reads blitIndex, so the blocks must already be reflected. A stage with only
        // one of the two passes.
        if (info.name == kBlitSamplerName) out.blitSamplerIndex = static_cast<uint8_t>(out.samplers.size());
        out.samplers.push_back(std::move(info));
        if (out.blitIndex != ShaderReflection::kAbsent && out.blitSamplerIndex != ShaderReflection::kAbsent &&
            out.engineBuffers[out.blitIndex].set != out.samplers[out.blitSamplerIndex].set)
            FatalError(path + ": ORV_BLIT buffer MUST have same set as ORV_BLIT_SAMPLER");
    }
}

}  // namespace

bool ShaderReflection::IsEngineBufferName(const std::string& name) {
    return std::any_of(std::begin(kEngineBufferNames), std::end(kEngineBufferNames),
                       [&](const char* reserved) { return name == reserved; });
}

ShaderReflection ShaderReflection::Reflect(const std::vector<uint32_t>& words, const std::string& path,
                                           bool vertexStage) {
    ShaderReflection out;
    try {
        spirv_cross::Compiler compiler(words);
        const spirv_cross::ShaderResources resources = compiler.get_shader_resources();
        for (const spirv_cross::Resource& block : resources.storage_buffers)
            ReflectBlock(compiler, block, true, path, out);
        for (const spirv_cross::Resource& block : resources.uniform_buffers)
            ReflectBlock(compiler, block, false, path, out);
        ReflectPushConstants(compiler, resources, path, vertexStage, out);
        // Samplers must come after both block loops because of the ORV_BLIT set check.
        ReflectSamplers(compiler, resources, path, out);
    } catch (const spirv_cross::CompilerError& error) {
        // SPIRV-Cross signals words it cannot parse with CompilerError; the error is reported
        // here, naming path.
        FatalError("Shader '" + path + "' is not valid SPIR-V: " + error.what());
    }
    return out;
}

}  // namespace orv
