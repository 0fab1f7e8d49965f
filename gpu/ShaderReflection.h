#pragma once
// What one SPIR-V stage declares, read through SPIRV-Cross: uniform and storage blocks with set,
// binding and the bytes the stage uses, combined image samplers, push-constant members, and
// where the engine's reserved blocks sit. Pipelines build their layouts from it.
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

/// One reflected uniform or storage block.
struct ShaderBufferInfo {
    std::string name;  ///< the block (type) name
    uint8_t set = 0;
    int32_t binding = 0;
    /// Bytes the stage uses: the largest offset + size of the block's active ranges. 32 bits,
    /// as a block may span the whole 64 KiB of a uniform range.
    uint32_t size = 0;
    bool dynamic = false;  ///< only "ORV_CAMERA": a dynamic uniform buffer
    bool storage = false;  ///< a storage block (else a uniform block)
};

/// One combined image sampler.
struct ShaderSamplerInfo {
    int32_t set = 0;
    int32_t binding = 0;
    std::string name;
};

/// One push-constant member the stage uses.
struct ShaderPushConstantInfo {
    bool vertexStage = false;  ///< read by a vertex stage
    std::string name;          ///< member name
    uint16_t offset = 0;       ///< bytes from the block start
    uint16_t size = 0;         ///< bytes
};

/// Interface of one stage.
class ShaderReflection {
public:
    static constexpr uint8_t kAbsent = 255;  ///< position of a reserved block the stage lacks
    static constexpr uint16_t kMaxPushConstantSize = 128;
    static constexpr uint32_t kMaxSetOrBinding = 127;

    std::vector<ShaderBufferInfo> userBuffers;
    std::vector<ShaderBufferInfo> engineBuffers;  ///< the reserved ORV_ blocks
    std::vector<ShaderSamplerInfo> samplers;
    std::vector<ShaderSamplerInfo> engineSamplers;  ///< kept for pipelines; reflection never fills it
    std::vector<ShaderPushConstantInfo> pushConstants;
    uint16_t pushConstantSize = 0;  ///< largest offset + size of the used members, bytes
    uint8_t miscIndex = kAbsent;       ///< in engineBuffers
    uint8_t cameraIndex = kAbsent;     ///< in engineBuffers
    uint8_t transformIndex = kAbsent;  ///< in engineBuffers
    uint8_t lightingIndex = kAbsent;   ///< in engineBuffers
    uint8_t blitIndex = kAbsent;       ///< in engineBuffers
    uint8_t blitSamplerIndex = kAbsent;  ///< in samplers

    /// Reflects `words`. Misplaced reserved blocks, sets or bindings above 127 and push-constant
    /// blocks above 128 bytes are fatal, naming `path`. Words SPIRV-Cross cannot parse are
    /// fatal too ("Shader '<path>' is not valid SPIR-V: ...").
    static ShaderReflection Reflect(const std::vector<uint32_t>& words, const std::string& path, bool vertexStage);
    /// Whether `name` is one of "ORV_MISC", "ORV_CAMERA", "ORV_TRANSFORM", "ORV_LIGHTING",
    /// "ORV_BLIT" (exact comparison).
    static bool IsEngineBufferName(const std::string& name);
};

/// The reserved block names, in the order of ShaderReflection's positions.
inline constexpr const char* kEngineBufferNames[] = {"ORV_MISC", "ORV_CAMERA", "ORV_TRANSFORM", "ORV_LIGHTING",
                                                     "ORV_BLIT"};
/// The reserved sampler the blit passes read.
inline constexpr const char* kBlitSamplerName = "ORV_BLIT_SAMPLER";

}  // namespace orv
