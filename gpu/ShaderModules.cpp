/*
 * Loads shader bundles through a replaceable file source made of a list function and a byte
 * loader. It turns each SPIR-V stage into a reflection plus a Vulkan shader module, stored in
 * shaderModules under "<shader name>\<stage>". SetShaderFolder installs a disk source rooted at
 * the given folder. That source lists files as "Shaders/<relative path>" and strips that
 * 8-character prefix again when loading, as ShaderNameFromPath also does. LoadShaders loads every
 * ".shader" file the source lists, and DestroyShaderModules frees every module and entry.
 */
#include "gpu/ShaderModules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Log.h"
#include "gpu/ShaderBundle.h"
#include "gpu/VulkanDevice.h"

namespace Graphics {

namespace {

constexpr const char* kShaderFolder = "Shaders";

std::string& DiskFolder() {
    static std::string folder;
    return folder;
}

std::vector<std::string> ListDiskFolder() {
    std::vector<std::string> paths;
    std::error_code error;
    const std::filesystem::path root(DiskFolder());
    // Any filesystem error ends the walk quietly, and the paths gathered so far are still
    // returned.
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        // A file at <folder>/ui/button.shader is listed as "Shaders/ui/button.shader", with
        // forward slashes on every platform.
        paths.push_back(std::string(kShaderFolder) + "/" + it->path().lexically_relative(root).generic_string());
    }
    std::sort(paths.begin(), paths.end());  // directory order differs between file systems
    return paths;
}

std::vector<uint8_t> LoadDiskFile(const std::string& path) {
    // Drops the first 8 characters, which is the length of "Shaders/". A path of 8 characters or
    // fewer opens the folder itself and fails.
    const std::string relative = path.size() > 8 ? path.substr(8) : std::string();
    std::ifstream in(std::filesystem::path(DiskFolder()) / relative, std::ios::binary);
    if (!in) {
        LogError("Could not open file: '" + path + "'.");
        return {};
    }
    // On failure the caller gets an empty vector; when that reaches ParseShaderBundle, it is fatal
    // because the buffer is shorter than 4 bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ShaderFileSource shaderFileSource;
std::unordered_map<std::string, orv::ShaderModule*> shaderModules;

void SetShaderFolder(const std::string& folder) {
    DiskFolder() = folder;
    shaderFileSource.listFiles = ListDiskFolder;
    shaderFileSource.loadBytes = LoadDiskFile;
}

std::string FileExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    // Returns the last dot and what follows it, so "a.b.shader" gives ".shader". A path with no
    // dot returns the whole path.
    return dot == std::string::npos ? path : path.substr(dot);
}

std::string ShaderNameFromPath(const std::string& path) {
    // Strips the 8-character prefix and the last extension, so "Shaders/ui/button.shader" gives
    // "ui/button".
    std::string name = path.size() > 8 ? path.substr(8) : std::string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

void LoadShaders() {
    if (!shaderFileSource.listFiles) {
        LogError("No shader source: neither the resources nor a shader folder were set up.");
        return;
    }
    for (const std::string& path : shaderFileSource.listFiles())
        if (FileExtension(path) == ".shader") LoadShaderBundle(path);
}

void LoadShaderBundle(const std::string& path) {
    // Without a byte loader, the bundle is silently skipped.
    if (shaderFileSource.loadBytes) LoadShaderBundleBytes(path, shaderFileSource.loadBytes(path));
}

void LoadShaderBundleBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string name = ShaderNameFromPath(path);
    // Turns backslashes into forward slashes so that the one backslash in the key always separates
    // the name from the stage. "ui/button" and "vert" give "ui/button\vert".
    std::replace(name.begin(), name.end(), '\\', '/');
    for (const orv::ShaderBundleStage& stage : ParseShaderBundle(bytes)) {
        // GLSL stages never get a module or a reflection.
        if (stage.isGlsl) continue;
        const std::string key = name + "\\" + stage.name;
        // The first bundle to provide a key wins; later duplicates are ignored without a log.
        if (shaderModules.count(key)) continue;
        if (!vk::LooksLikeSpirv(stage.spirv)) {
            // Handing such words to the driver or to SPIRV-Cross is undefined; the pipelines
            // that need the stage fall back to the missing-shader pipeline instead.
            LogError("Shader '" + path + "' stage '" + stage.name + "' is not SPIR-V and was skipped");
            continue;
        }
        // Reflect first: a fatal reflection must not leave a half-made entry behind.
        orv::ShaderReflection reflection =
            orv::ShaderReflection::Reflect(stage.spirv, path, stage.kind == orv::ShaderStageKind_Vertex);
        auto* module = new orv::ShaderModule();
        module->reflection = std::move(reflection);
        // The module can be null if creation fails; the entry is still stored, and
        // DestroyShaderModules checks the handle before destroying it.
        module->module = vk::CreateShaderModule(stage.spirv);
        shaderModules.emplace(key, module);
    }
}

void DestroyShaderModules() {
    for (auto& [key, module] : shaderModules) {
        if (module->module != VK_NULL_HANDLE) vkDestroyShaderModule(vk::device, module->module, nullptr);
        delete module;
    }
    shaderModules.clear();
}

}  // namespace Graphics

namespace vk {

// Requires at least five words, the length of a SPIR-V header, and the SPIR-V magic number in the
// first word.
bool LooksLikeSpirv(const std::vector<uint32_t>& words) { return words.size() >= 5 && words[0] == kSpirvMagic; }

VkShaderModule CreateShaderModule(const std::vector<uint32_t>& words) {
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    // Vulkan expects codeSize in bytes, so the word count is multiplied by four.
    info.codeSize = words.size() * sizeof(uint32_t);
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    if (vkCreateShaderModule(device, &info, nullptr, &module) != VK_SUCCESS) {
        LogError("Failed to create a shader module");
        return VK_NULL_HANDLE;
    }
    return module;
}

}  // namespace vk
