/*
 * Classifies bundle stage names and reads and writes the bundle file format. A file holds a stage
 * count, a table of absolute offsets, and then, at each offset, a NUL-terminated name, a byte
 * length and the payload, all little-endian. ParseShaderBundle checks each read against the buffer
 * size and aborts through FatalError on the first violation. It stores the payload as SPIR-V words
 * or GLSL text according to the stage name. WriteShaderBundle emits the same layout with the
 * records in order, patching each offset as it goes.
 */
#include "gpu/ShaderBundle.h"

#include "core/Fatal.h"

namespace orv {

ShaderStageKind ShaderStageKindFromName(const std::string& name) {
    // Matching is exact; any name not listed here, including unknown suffixes, is classed as
    // Other.
    if (name == "vert" || name == "vert_gl") return ShaderStageKind_Vertex;
    if (name == "frag" || name == "frag_gl" || name == "frag_fwd_ambient" || name == "frag_fwd_ambient_gl" ||
        name == "frag_fwd_light" || name == "frag_fwd_light_gl")
        return ShaderStageKind_Fragment;
    if (name == "comp" || name == "comp_gl") return ShaderStageKind_Compute;
    return ShaderStageKind_Other;
}

bool IsGlslStageName(const std::string& name) {
    return name == "vert_gl" || name == "frag_gl" || name == "frag_fwd_ambient_gl" || name == "frag_fwd_light_gl" ||
           name == "comp_gl";
}

}  // namespace orv

namespace Graphics {

namespace {

[[noreturn]] void ReadError() { FatalError("Shader file read error"); }

// Assembles the value least significant byte first. The caller must have checked that bytes
// at..at+3 exist.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, uint64_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}

/// Writes `v` little-endian over the four bytes at `at`, which must exist.
void PutU32(std::vector<uint8_t>& out, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<orv::ShaderBundleStage> ParseShaderBundle(const std::vector<uint8_t>& bytes) {
    // All positions are 64-bit so hostile counts and lengths cannot wrap.
    const uint64_t size = bytes.size();
    if (size < 4) ReadError();
    const uint64_t count = ReadU32(bytes, 0);
    // The offset table must fit, with at least one byte after it. With a count of 2, the size must
    // exceed 12. A bundle with a count of 0 and nothing else is rejected.
    if (size <= 4 + 4 * count) ReadError();

    std::vector<orv::ShaderBundleStage> stages;
    stages.reserve(count);
    for (uint64_t s = 0; s < count; ++s) {
        // Offsets are absolute and are not required to be increasing, so records may be read in
        // any order.
        uint64_t pos = ReadU32(bytes, 4 + 4 * s);
        orv::ShaderBundleStage stage;
        for (;;) {
            // A name that runs to the end of the buffer without a NUL is fatal.
            if (pos >= size) ReadError();
            const char c = static_cast<char>(bytes[pos++]);
            if (c == '\0') break;
            stage.name.push_back(c);
        }
        // The length word must fit, with at least one byte after it.
        if (pos + 4 >= size) ReadError();
        const uint64_t length = ReadU32(bytes, pos);
        pos += 4;
        // The payload must fit inside the buffer. The sum is 64-bit, so a length near 2^32 cannot
        // wrap past the check.
        if (pos + length > size) ReadError();
        stage.kind = orv::ShaderStageKindFromName(stage.name);
        stage.isGlsl = orv::IsGlslStageName(stage.name);
        if (stage.isGlsl) {
            stage.glsl.assign(reinterpret_cast<const char*>(bytes.data() + pos), length);
        } else {
            // Only whole words are kept: a payload length of 10 gives 2 words, and the last 2
            // bytes are ignored.
            stage.spirv.resize(length / 4);
            for (uint64_t w = 0; w < length / 4; ++w) stage.spirv[w] = ReadU32(bytes, pos + 4 * w);
        }
        stages.push_back(std::move(stage));
    }
    return stages;
}

std::vector<uint8_t> WriteShaderBundle(const std::vector<orv::ShaderBundleStage>& stages) {
    // The header: the stage count, then one offset per stage, filled in as each stage is written.
    std::vector<uint8_t> out(4 + 4 * stages.size());
    PutU32(out, 0, static_cast<uint32_t>(stages.size()));
    for (size_t s = 0; s < stages.size(); ++s) {
        const orv::ShaderBundleStage& stage = stages[s];
        // A record's offset is the output size just before the record is appended.
        PutU32(out, 4 + 4 * s, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), stage.name.begin(), stage.name.end());
        out.push_back(0);
        if (stage.isGlsl) {
            AppendU32(out, static_cast<uint32_t>(stage.glsl.size()));
            out.insert(out.end(), stage.glsl.begin(), stage.glsl.end());
        } else {
            // The length is written in bytes, which is four times the word count, so the parser's
            // length / 4 recovers the same words.
            AppendU32(out, static_cast<uint32_t>(stage.spirv.size() * 4));
            for (uint32_t word : stage.spirv) AppendU32(out, word);
        }
    }
    return out;
}

}  // namespace Graphics
