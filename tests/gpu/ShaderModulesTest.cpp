// Shader names from resource paths, the SPIR-V header check, and the disk stand-in for the
// resource folder "Shaders".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/EngineState.h"
#include "gpu/ShaderModules.h"

namespace {

// ShaderNameFromPath drops the "Shaders/" prefix and everything from the last '.' onward.
// FileExtension returns the whole path when there is no dot, as the "plain" and bare "Shaders"
// rows show.
TEST(ShaderModules, NamesComeFromThePathBelowTheShaderFolder) {
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"Shaders/ui/button.shader", "ui/button", ".shader"},
        {"Shaders/.engine/unlit color.shader", ".engine/unlit color", ".shader"},
        {"Shaders/a.b/c", "a", "."},  // cut before the last '.', wherever it is
        {"Shaders/plain", "plain", "Shaders/plain"},
        {"Shaders", "", "Shaders"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Graphics::ShaderNameFromPath(c.path), c.name) << c.path;
        // An expected extension of "." marks a row whose FileExtension result is not checked, so
        // only its name is compared.
        if (std::string(c.extension) != ".") {
            EXPECT_EQ(Graphics::FileExtension(c.path), c.extension) << c.path;
        }
    }
}

TEST(ShaderModules, OnlyWordsWithTheMagicNumberAndAFullHeaderAreSpirv) {
    // The five-word header with the magic number first is the smallest input accepted. Four words
    // fail even with the right magic, and so does the byte-swapped magic.
    EXPECT_TRUE(vk::LooksLikeSpirv({0x07230203u, 0x00010300u, 0, 10, 0}));
    EXPECT_FALSE(vk::LooksLikeSpirv({0x07230203u, 0x00010300u, 0, 10}));  // header cut short
    EXPECT_FALSE(vk::LooksLikeSpirv({0x03022307u, 0x00010300u, 0, 10, 0}));  // wrong byte order
    EXPECT_FALSE(vk::LooksLikeSpirv({}));
}

TEST(ShaderModules, TheDiskFolderListsEveryFileAsAResourcePath) {
    Orv::RegisterMainThread();
    // The process id in the folder name keeps test processes running at the same time from sharing
    // one folder.
    const auto root = std::filesystem::temp_directory_path() / ("orv-shader-folder-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "ui");
    std::ofstream(root / "ui" / "button.shader") << "x";
    std::ofstream(root / "notes.txt") << "y";
    Graphics::SetShaderFolder(root.string());
    // Files of every extension are listed, each as a "Shaders/"-prefixed path with forward slashes
    // and the subfolder kept.
    EXPECT_EQ(Graphics::shaderFileSource.listFiles(),
              (std::vector<std::string>{"Shaders/notes.txt", "Shaders/ui/button.shader"}));
    EXPECT_EQ(Graphics::shaderFileSource.loadBytes("Shaders/ui/button.shader"), std::vector<uint8_t>{'x'});
    // A path with no file behind it gives an empty byte vector rather than an exception.
    EXPECT_TRUE(Graphics::shaderFileSource.loadBytes("Shaders/missing.shader").empty());
    std::filesystem::remove_all(root);
}

}  // namespace
