// The shader bundle layout: the writer and parser agree, the build's bundler produces what the
// parser reads, and malformed bundles take the read-error path.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/EngineState.h"
#include "gpu/ShaderBundle.h"

namespace {

// The whole file is read as bytes; if the file cannot be opened, the stream gives no bytes and the
// vector comes back empty.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ShaderBundle, WorkedExampleLayout) {
    orv::ShaderBundleStage vert, frag;
    vert.name = "vert";
    vert.spirv.assign(16, 0x11111111u);  // 64 bytes
    frag.name = "frag";
    frag.spirv.assign(24, 0x22222222u);  // 96 bytes
    const std::vector<uint8_t> bytes = Graphics::WriteShaderBundle({vert, frag});
    // 190 bytes = a 12-byte header (count and two offsets) + stage 0's "vert\0" (5), length (4)
    // and payload (64) = 73, ending at 85 + stage 1's 5 + 4 + 96 = 105.
    ASSERT_EQ(bytes.size(), 190u);
    uint32_t n, off0, off1, len0, len1;
    // memcpy reads each field without assuming alignment, in host byte order.
    std::memcpy(&n, &bytes[0], 4);
    std::memcpy(&off0, &bytes[4], 4);
    std::memcpy(&off1, &bytes[8], 4);
    // Each stage's length follows its NUL-terminated name: 12 + 5 = 17 and 85 + 5 = 90.
    std::memcpy(&len0, &bytes[17], 4);
    std::memcpy(&len1, &bytes[90], 4);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(off0, 12u);
    EXPECT_EQ(off1, 85u);
    EXPECT_EQ(len0, 64u);
    EXPECT_EQ(len1, 96u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[12])), "vert");
}

TEST(ShaderBundle, RoundTripKeepsStagesKindsAndGlsl) {
    Orv::RegisterMainThread();
    std::vector<orv::ShaderBundleStage> stages(4);
    stages[0].name = "vert";
    // 0x07230203 is the SPIR-V magic number; the parser derives each stage's kind from its name
    // ("vert" gives vertex, "frag_fwd_light" gives fragment, "custom" gives other).
    stages[0].spirv = {0x07230203u, 1, 2, 3};
    stages[1].name = "frag_fwd_light";
    stages[1].spirv = {0x07230203u, 9};
    stages[2].name = "frag_gl";
    // A GLSL stage carries its source text instead of SPIR-V words.
    stages[2].isGlsl = true;
    stages[2].glsl = "void main() {}";
    stages[3].name = "custom";
    stages[3].spirv = {42};
    const auto parsed = Graphics::ParseShaderBundle(Graphics::WriteShaderBundle(stages));
    ASSERT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed[0].kind, orv::ShaderStageKind_Vertex);
    EXPECT_EQ(parsed[0].spirv, stages[0].spirv);
    EXPECT_EQ(parsed[1].kind, orv::ShaderStageKind_Fragment);
    EXPECT_TRUE(parsed[2].isGlsl);
    EXPECT_EQ(parsed[2].glsl, "void main() {}");
    EXPECT_EQ(parsed[3].kind, orv::ShaderStageKind_Other);
    EXPECT_EQ(parsed[3].spirv, std::vector<uint32_t>{42});
}

TEST(ShaderBundle, BuiltBundleHoldsValidSpirv) {
    Orv::RegisterMainThread();
    const auto bytes = ReadFile(std::filesystem::path(ORV_BINARY_DIR) / "restree/Shaders/.engine/unlit color.shader");
    // An empty result means the build did not produce the bundle at this path.
    ASSERT_FALSE(bytes.empty());
    const auto stages = Graphics::ParseShaderBundle(bytes);
    ASSERT_EQ(stages.size(), 2u);
    for (const auto& stage : stages) {
        ASSERT_FALSE(stage.spirv.empty()) << stage.name;
        EXPECT_EQ(stage.spirv[0], 0x07230203u) << "SPIR-V magic in " << stage.name;
    }
}

TEST(ShaderBundle, MalformedBundlesAreReadErrors) {
    Orv::RegisterMainThread();
    // le writes each word least-significant byte first, then appends pad bytes of 'x'.
    auto le = [](std::initializer_list<uint32_t> words, size_t pad) {
        std::vector<uint8_t> b;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
        b.resize(b.size() + pad, 'x');
        return b;
    };
    // With count 1, offset 8 points just past the 8-byte header, and the six 'x' bytes hold no NUL
    // to end the name.
    std::vector<uint8_t> noNul = le({1, 8}, 6);                       // name runs to the end
    std::vector<uint8_t> longPayload = le({1, 8}, 0);                 // "ab\0" then length 100
    longPayload.insert(longPayload.end(), {'a', 'b', 0, 100, 0, 0, 0, 1, 2});
    // The count claims 0x40000000 stages, whose offset table alone would need 4 GiB, in a 20-byte
    // buffer.
    std::vector<uint8_t> hugeCount = le({0x40000000u}, 16);
    std::vector<uint8_t> offsetPastEnd = le({1, 0xFFFFFFF0u}, 8);
    // The cases also cover an empty buffer, two bytes too short for a count, and two stages whose
    // offsets both equal the buffer's end.
    const std::vector<std::vector<uint8_t>> cases = {
        {}, {1, 0}, le({2, 12, 12}, 0), noNul, longPayload, hugeCount, offsetPastEnd,
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        try {
            Graphics::ParseShaderBundle(cases[i]);
            // ADD_FAILURE keeps the loop going, so every case is tried.
            ADD_FAILURE() << "case " << i << " parsed";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Shader file read error") << "case " << i;
        }
    }
}

}  // namespace
