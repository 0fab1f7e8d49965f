#pragma once
// Loaded shader stages: every SPIR-V stage of every bundle under the resource folder "Shaders"
// becomes a VkShaderModule with its reflection, keyed "<shader name>\<stage name>".
#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gpu/ShaderReflection.h"

namespace orv {

/// One loaded stage: the driver's module (null when the driver refused it) and its interface.
struct ShaderModule {
    VkShaderModule module = VK_NULL_HANDLE;
    ShaderReflection reflection;
};

}  // namespace orv

namespace Graphics {

/// Where bundles are read from. Resources::Init points it at the resource folder "Shaders" (the
/// resources sit above this layer, so they install themselves); tests and tools point it at a
/// folder on disk instead (SetShaderFolder). Empty until one of them runs.
struct ShaderFileSource {
    /// Every file under "Shaders", recursively, as resource paths ("Shaders/ui/button.shader").
    std::vector<std::string> (*listFiles)() = nullptr;
    /// The bytes of one such path; empty when it cannot be read.
    std::vector<uint8_t> (*loadBytes)(const std::string& path) = nullptr;
};

/// The source LoadShaders uses; empty (LoadShaders logs an error) until one is installed.
extern ShaderFileSource shaderFileSource;
/// Points shaderFileSource at `folder` on disk, standing for the resource folder "Shaders"
/// (resource paths "Shaders/<relative path>" map to "<folder>/<relative path>").
void SetShaderFolder(const std::string& folder);

/// Loaded stages by key "<shader name>\<stage name>"; owned, destroyed by DestroyShaderModules.
extern std::unordered_map<std::string, orv::ShaderModule*> shaderModules;

/// Loads every ".shader" file of the source (start-up, after the device exists).
void LoadShaders();
/// Parses one bundle and adds a module for each of its SPIR-V stages; an existing key keeps its
/// entry. Stages that are not SPIR-V (bad magic number, fewer than five words) are logged and
/// skipped. A malformed bundle is fatal.
void LoadShaderBundle(const std::string& path);
/// Loads a bundle from bytes already read (LoadShaderBundle's work after the read).
void LoadShaderBundleBytes(const std::string& path, const std::vector<uint8_t>& bytes);
/// The path without its first 8 characters ("Shaders" and a separator), cut before its last
/// '.': "Shaders/ui/button.shader" -> "ui/button".
std::string ShaderNameFromPath(const std::string& path);
/// The extension from the last '.' on; the whole path when it has none.
std::string FileExtension(const std::string& path);
/// Destroys every module and empties the map (shutdown, after the pipelines).
void DestroyShaderModules();

}  // namespace Graphics

namespace vk {

/// SPIR-V magic number, word 0 of every module.
constexpr uint32_t kSpirvMagic = 0x07230203u;
/// Whether `words` can be a SPIR-V module: the magic number and a full five-word header.
bool LooksLikeSpirv(const std::vector<uint32_t>& words);
/// A module of `words`; null with "Failed to create a shader module" on failure.
VkShaderModule CreateShaderModule(const std::vector<uint32_t>& words);

}  // namespace vk
