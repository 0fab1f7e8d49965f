// Shader reflection held against spirv-cross --reflect: blocks, storage blocks, samplers and
// push constants of fixture shaders with several sets and unused members; and the fatal rules
// for reserved blocks, set and binding ranges and push-constant sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/EngineState.h"
#include "gpu/ShaderReflection.h"
#include "tests/gpu/ShaderCompile.h"

namespace {

using nlohmann::json;

class ShaderReflectionTest : public ::testing::Test {
protected:
    void SetUp() override { Orv::RegisterMainThread(); }

    /// Every block of `list` ("ubos" or "ssbos") in spirv-cross's report must be in `records`
    /// with the same set, binding and kind, and its size within the declared size.
    static void ExpectBlocksMatch(const json& report, const char* list, bool storage,
                                  const std::vector<const orv::ShaderBufferInfo*>& records) {
        // A report without this list has no blocks of that kind, so there is nothing to look for.
        if (!report.contains(list)) return;
        for (const json& block : report[list]) {
            const std::string name = block["name"];
            // Blocks are matched by name, not by position, because user and engine buffers are
            // merged into one list whose order differs from the report's.
            auto found = std::find_if(records.begin(), records.end(),
                                      [&](const orv::ShaderBufferInfo* r) { return r->name == name; });
            EXPECT_NE(found, records.end()) << name;
            if (found == records.end()) continue;
            EXPECT_EQ((*found)->set, block["set"].get<int>()) << name;
            EXPECT_EQ((*found)->binding, block["binding"].get<int>()) << name;
            EXPECT_EQ((*found)->storage, storage) << name;
            // The size may be below the declared block_size because reflection counts only what
            // the shader reads. Params, for example, reflects 32 of its 64 bytes.
            EXPECT_LE((*found)->size, block["block_size"].get<uint32_t>()) << name;
        }
    }

    /// Compares one stage's reflection with spirv-cross's report of it.
    static orv::ShaderReflection ReflectAndCompare(const std::string& name, const std::string& stage) {
        const std::vector<uint32_t> words = orv::test::CompileFixture(name, stage);
        // The flag tells Reflect whether this is the vertex stage. The same flag is expected back
        // as vertexStage on every push-constant member.
        const orv::ShaderReflection reflection = orv::ShaderReflection::Reflect(words, name, stage == "vert");
        const json report = orv::test::ReflectWithSpirvCross(name, stage);

        std::vector<const orv::ShaderBufferInfo*> blocks;
        for (const auto& b : reflection.userBuffers) blocks.push_back(&b);
        for (const auto& b : reflection.engineBuffers) blocks.push_back(&b);
        // User and engine buffers together must equal ubos plus ssbos, so engine blocks such as
        // ORV_CAMERA are reflected alongside the user's own.
        const size_t reported = report.value("ubos", json::array()).size() + report.value("ssbos", json::array()).size();
        EXPECT_EQ(blocks.size(), reported);
        ExpectBlocksMatch(report, "ubos", false, blocks);
        ExpectBlocksMatch(report, "ssbos", true, blocks);

        const json textures = report.value("textures", json::array());
        EXPECT_EQ(reflection.samplers.size(), textures.size());
        // Samplers are compared by index, so reflection must list them in the report's texture
        // order. The min bound keeps a count mismatch from reading past either list.
        for (size_t i = 0; i < std::min(textures.size(), reflection.samplers.size()); ++i) {
            EXPECT_EQ(reflection.samplers[i].name, textures[i]["name"].get<std::string>());
            EXPECT_EQ(reflection.samplers[i].set, textures[i]["set"].get<int>());
            EXPECT_EQ(reflection.samplers[i].binding, textures[i]["binding"].get<int>());
        }

        // Push constants: every reflected member is a member of the reported block at its offset.
        if (report.contains("push_constants")) {
            // The push-constant entry names a type id, and that type's members carry the offsets
            // to compare against.
            const json& type = report["types"][report["push_constants"][0]["type"].get<std::string>()];
            // Only reflected members are looked up in the report, so block members the shader
            // never reads may be missing from pushConstants without failing.
            for (const orv::ShaderPushConstantInfo& member : reflection.pushConstants) {
                auto found = std::find_if(type["members"].begin(), type["members"].end(),
                                          [&](const json& m) { return m["name"] == member.name; });
                EXPECT_NE(found, type["members"].end()) << member.name;
                if (found == type["members"].end()) continue;
                EXPECT_EQ(member.offset, (*found)["offset"].get<int>()) << member.name;
                EXPECT_EQ(member.vertexStage, stage == "vert");
            }
        }
        return reflection;
    }
};

TEST_F(ShaderReflectionTest, VertexStageMatchesSpirvCross) {
    const orv::ShaderReflection r = ReflectAndCompare("interface", "vert");
    // Storage blocks come before uniform blocks.
    ASSERT_EQ(r.userBuffers.size(), 2u);
    EXPECT_EQ(r.userBuffers[0].name, "Offsets");
    EXPECT_TRUE(r.userBuffers[0].storage);
    EXPECT_EQ(r.userBuffers[1].name, "Params");
    EXPECT_FALSE(r.userBuffers[1].storage);
    EXPECT_EQ(r.userBuffers[1].size, 32u);  // a and b of four vec4: not 64
    EXPECT_EQ(r.userBuffers[0].size, 128u);
    ASSERT_EQ(r.engineBuffers.size(), 2u);
    // cameraIndex and transformIndex are positions in engineBuffers, not in userBuffers. Of the
    // two, only ORV_CAMERA is dynamic.
    EXPECT_EQ(r.engineBuffers[r.cameraIndex].name, "ORV_CAMERA");
    EXPECT_TRUE(r.engineBuffers[r.cameraIndex].dynamic);
    EXPECT_EQ(r.engineBuffers[r.cameraIndex].size, 64u);  // only viewProjection is read
    EXPECT_EQ(r.engineBuffers[r.transformIndex].name, "ORV_TRANSFORM");
    EXPECT_FALSE(r.engineBuffers[r.transformIndex].dynamic);
    // kAbsent marks an engine buffer that the stage does not declare.
    EXPECT_EQ(r.miscIndex, orv::ShaderReflection::kAbsent);
    ASSERT_EQ(r.pushConstants.size(), 1u);
    EXPECT_EQ(r.pushConstants[0].name, "offset");
    EXPECT_EQ(r.pushConstantSize, 16u);
}

TEST_F(ShaderReflectionTest, FragmentStageMatchesSpirvCross) {
    const orv::ShaderReflection r = ReflectAndCompare("interface", "frag");
    ASSERT_EQ(r.samplers.size(), 2u);
    ASSERT_EQ(r.engineBuffers.size(), 1u);
    // In the fragment stage, the only engine buffer is the misc one, at index 0, bound at set 5
    // binding 2.
    EXPECT_EQ(r.miscIndex, 0);
    EXPECT_EQ(r.engineBuffers[0].set, 5);
    EXPECT_EQ(r.engineBuffers[0].binding, 2);
    EXPECT_EQ(r.engineBuffers[0].size, 4u);  // time only
    ASSERT_EQ(r.pushConstants.size(), 1u);
    EXPECT_EQ(r.pushConstants[0].name, "tint");
    EXPECT_EQ(r.pushConstants[0].offset, 16);
    // With tint at offset 16, a size of 32 shows that pushConstantSize runs from offset zero, not
    // from the first member used.
    EXPECT_EQ(r.pushConstantSize, 32u);
}

TEST_F(ShaderReflectionTest, EngineBufferNamesAreExact) {
    // The match is exact and case-sensitive. A name that only starts like an engine name, or
    // differs in case, is not recognised.
    for (const char* name : orv::kEngineBufferNames) EXPECT_TRUE(orv::ShaderReflection::IsEngineBufferName(name));
    EXPECT_FALSE(orv::ShaderReflection::IsEngineBufferName("ORV_BLIT_SAMPLER"));
    EXPECT_FALSE(orv::ShaderReflection::IsEngineBufferName("orv_camera"));
}

TEST_F(ShaderReflectionTest, ABlockOfSixtyFourKibibytesKeepsItsSize) {
    // 1024 mat4 of 64 bytes each make 65536 bytes. Indexing by gl_VertexIndex makes the whole
    // array count as read, so the full size must come back.
    const auto words = orv::test::CompileGlsl(R"(#version 450
layout(set = 1, binding = 0) uniform Big { mat4 m[1024]; } big;
void main() { gl_Position = big.m[gl_VertexIndex] * vec4(1.0); })",
                                              "vert", "big");
    const orv::ShaderReflection r = orv::ShaderReflection::Reflect(words, "big", true);
    ASSERT_EQ(r.userBuffers.size(), 1u);
    EXPECT_EQ(r.userBuffers[0].size, 65536u);
}

/// Rewrites every DescriptorSet decoration of value `from` to `to` (OpDecorate id 34 value).
void RaiseDescriptorSet(std::vector<uint32_t>& words, uint32_t from, uint32_t to) {
    // SPIR-V's OpDecorate opcode and DescriptorSet decoration.
    constexpr uint32_t kOpDecorate = 71, kDescriptorSet = 34;
    // The scan starts at word 5, past the five-word header. Each instruction's first word holds
    // its word count in the high 16 bits and its opcode in the low 16.
    for (size_t at = 5; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        // A DescriptorSet OpDecorate is four words: header, target id, decoration and set number.
        // Only those whose set equals `from` are rewritten.
        if ((words[at] & 0xFFFF) == kOpDecorate && count == 4 && words[at + 2] == kDescriptorSet &&
            words[at + 3] == from)
            words[at + 3] = to;
        // A word count of zero would never advance, so the scan steps one word instead of looping
        // forever.
        at += count ? count : 1;
    }
}

TEST_F(ShaderReflectionTest, RuleBreakingShadersAreFatalWithTheirMessages) {
    struct Case {
        const char* name;
        const char* stage;
        const char* body;
        const char* message;
    };
    // Each message must equal error.what() exactly, including the shader-name prefix where the
    // message has one.
    const Case cases[] = {
        {"camera_binding", "vert",
         "layout(set = 0, binding = 1) uniform ORV_CAMERA { mat4 m; } c;\n"
         "void main() { gl_Position = c.m * vec4(1.0); }",
         "camera_binding: ORV_CAMERA buffer MUST have set = 0, binding = 0"},
        {"transform_set", "vert",
         "layout(set = 2, binding = 0) uniform ORV_TRANSFORM { mat4 m; } t;\n"
         "void main() { gl_Position = t.m * vec4(1.0); }",
         "transform_set: ORV_TRANSFORM buffer MUST have set = 1, binding = 0"},
        {"set_range", "vert",  // set 31 becomes 128 below: GLSL compilers refuse such sets
         "layout(set = 31, binding = 0) uniform U { vec4 v; } u;\nvoid main() { gl_Position = u.v; }",
         "Shader uniform set number must be between 0-127"},
        {"binding_range", "frag",
         "layout(set = 2, binding = 200) uniform sampler2D s;\nlayout(location = 0) out vec4 o;\n"
         "void main() { o = texture(s, vec2(0.0)); }",
         "Shader uniform binding number must be between 0-127"},
        {"push_size", "vert",
         "layout(push_constant) uniform P { mat4 a; layout(offset = 64) vec4 b[5]; } p;\n"
         "void main() { gl_Position = p.a * p.b[4]; }",
         "Shader 'push_size' push_constants buffer exceeds maximum stride of 128!  Size(144)"},
        {"blit_sets", "frag",
         "layout(set = 2, binding = 0) uniform ORV_BLIT { vec2 size; } b;\n"
         "layout(set = 3, binding = 0) uniform sampler2D ORV_BLIT_SAMPLER;\nlayout(location = 0) out vec4 o;\n"
         "void main() { o = texture(ORV_BLIT_SAMPLER, b.size); }",
         "blit_sets: ORV_BLIT buffer MUST have same set as ORV_BLIT_SAMPLER"},
    };
    for (const Case& c : cases) {
        auto words = orv::test::CompileGlsl(std::string("#version 450\n") + c.body, c.stage, c.name);
        // Only the set_range shader uses set 31; it is raised to 128 after compiling, and the
        // other shaders are left unchanged.
        RaiseDescriptorSet(words, 31, 128);
        try {
            orv::ShaderReflection::Reflect(words, c.name, std::string(c.stage) == "vert");
            // Reaching this line means Reflect returned normally for a shader that breaks a rule.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::runtime_error& error) {
            // Only std::runtime_error is caught, so an exception of any other type escapes and
            // fails the test.
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
        }
    }
}

TEST_F(ShaderReflectionTest, WordsThatAreNotSpirvAreFatalNotACrash) {
    // The header passes the magic and length checks. The last word, read as an instruction header,
    // claims 65535 words, far more than remain, and Reflect must report that as a runtime_error.
    const std::vector<uint32_t> words = {0x07230203u, 0x00010300u, 0, 99, 0, 0xFFFFFFFFu};
    EXPECT_THROW(orv::ShaderReflection::Reflect(words, "junk", true), std::runtime_error);
}

}  // namespace
