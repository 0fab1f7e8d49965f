#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

/// Kind of a bundle stage, from its name: 1 vertex, 2 fragment, 3 compute, 0 other.
enum ShaderStageKind : uint8_t {
    ShaderStageKind_Other = 0,
    ShaderStageKind_Vertex = 1,
    ShaderStageKind_Fragment = 2,
    ShaderStageKind_Compute = 3,
};

/// One stage of a shader bundle: SPIR-V words, or GLSL text for the "_gl" stages.
struct ShaderBundleStage {
    std::string name;
    ShaderStageKind kind = ShaderStageKind_Other;
    bool isGlsl = false;
    std::vector<uint32_t> spirv;
    std::string glsl;
};

ShaderStageKind ShaderStageKindFromName(const std::string& name);
/// True for "vert_gl", "frag_gl", "frag_fwd_ambient_gl", "frag_fwd_light_gl" and "comp_gl".
bool IsGlslStageName(const std::string& name);

}  // namespace orv

namespace Graphics {

/// Parses a bundle file: uint32 stage count N, N uint32 absolute offsets, then at each offset a
/// NUL-terminated stage name, a uint32 payload length and the payload (little-endian). Any
/// malformed bundle is fatal ("Shader file read error").
std::vector<orv::ShaderBundleStage> ParseShaderBundle(const std::vector<uint8_t>& bytes);

/// Serialises stages in the bundle layout, records in order right after the offset table.
/// SPIR-V stages store their words, GLSL stages their text (isGlsl decides).
std::vector<uint8_t> WriteShaderBundle(const std::vector<orv::ShaderBundleStage>& stages);

}  // namespace Graphics
