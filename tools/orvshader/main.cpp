// orvshader OUT STAGE=FILE...: bundles compiled shader stages into one .shader file.
// SPIR-V stages take a .spv file; the "_gl" stages take GLSL source text.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gpu/ShaderBundle.h"

namespace {
// Reads the whole file at `path` as raw bytes into `bytes`, replacing what it held. It returns
// false only when the file cannot be opened, so an empty file yields true with no bytes.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvshader OUT STAGE=FILE...\n");
        return 2;
    }
    std::vector<orv::ShaderBundleStage> stages;
    // Each argument from the third on names one stage as STAGE=FILE, split at the first '='. A
    // missing '=' or an empty name stops the run with exit code 2 before anything is written.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "orvshader: expected STAGE=FILE, got '%s'\n", arg.c_str());
            return 2;
        }
        orv::ShaderBundleStage stage;
        stage.name = arg.substr(0, eq);
        stage.kind = orv::ShaderStageKindFromName(stage.name);
        stage.isGlsl = orv::IsGlslStageName(stage.name);
        std::vector<uint8_t> bytes;
        if (!ReadFile(arg.substr(eq + 1), bytes)) {
            std::fprintf(stderr, "orvshader: cannot read '%s'\n", arg.substr(eq + 1).c_str());
            return 1;
        }
        if (stage.isGlsl) {
            stage.glsl.assign(bytes.begin(), bytes.end());
        } else {
            // SPIR-V is a stream of 32-bit words, so a byte count not divisible by 4 is rejected.
            // For example, 1022 bytes fails, while 1024 bytes becomes 256 words copied byte for
            // byte.
            if (bytes.size() % 4 != 0) {
                std::fprintf(stderr, "orvshader: '%s' is not SPIR-V (size not a multiple of 4)\n", argv[i]);
                return 1;
            }
            stage.spirv.resize(bytes.size() / 4);
            std::memcpy(stage.spirv.data(), bytes.data(), bytes.size());
        }
        stages.push_back(std::move(stage));
    }
    const std::vector<uint8_t> bundle = Graphics::WriteShaderBundle(stages);
    const std::filesystem::path out(argv[1]);
    std::error_code ec;
    // Missing parent folders are created. An error here is ignored; it shows up when the temporary
    // file cannot be written.
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    // The bundle is written to OUT.tmp first and renamed over OUT only after a good write, so a
    // failed write leaves any earlier OUT in place.
    const std::filesystem::path tmp = out.string() + ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
        if (!file.good()) {
            std::fprintf(stderr, "orvshader: cannot write '%s'\n", tmp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "orvshader: cannot replace '%s': %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
