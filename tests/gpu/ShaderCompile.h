#pragma once
// Test-time shader compilation: GLSL through glslangValidator (as the build does) and reflection
// JSON from spirv-cross --reflect, the reference the engine's reflection is held against.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orv::test {

/// A private scratch folder for compiled stages, removed when the test program ends.
inline std::filesystem::path ShaderScratch() {
    struct Scratch {
        Scratch() : path(std::filesystem::temp_directory_path() / ("orv-shaders-" + std::to_string(::getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Scratch() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
        std::filesystem::path path;
    };
    static const Scratch scratch;
    return scratch.path;
}

/// Compiles GLSL `source` of `stage` ("vert" or "frag") to SPIR-V words; fails the test and
/// returns none when glslangValidator refuses it.
inline std::vector<uint32_t> CompileGlsl(const std::string& source, const std::string& stage,
                                         const std::string& name) {
    const auto glsl = ShaderScratch() / (name + "." + stage + ".glsl");
    const auto spv = ShaderScratch() / (name + "." + stage + ".spv");
    std::ofstream(glsl) << source;
    const std::string command = "glslangValidator -V --target-env vulkan1.1 -S " + stage + " -o '" + spv.string() +
                                "' '" + glsl.string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "glslangValidator refused " << name << "." << stage;
        return {};
    }
    std::ifstream in(spv, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

/// Compiles tests/fixtures/gpu/<name>.<stage>.glsl.
inline std::vector<uint32_t> CompileFixture(const std::string& name, const std::string& stage) {
    std::ifstream in(std::string(ORV_FIXTURES_DIR) + "/gpu/" + name + "." + stage + ".glsl");
    return CompileGlsl(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, stage,
                       name);
}

/// spirv-cross --reflect of a stage compiled by CompileGlsl or CompileFixture.
inline nlohmann::json ReflectWithSpirvCross(const std::string& name, const std::string& stage) {
    const auto spv = ShaderScratch() / (name + "." + stage + ".spv");
    const auto json = ShaderScratch() / (name + "." + stage + ".json");
    const std::string command = "spirv-cross '" + spv.string() + "' --reflect --output '" + json.string() + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "spirv-cross refused " << name << "." << stage;
        return {};
    }
    return nlohmann::json::parse(std::ifstream(json));
}

}  // namespace orv::test
