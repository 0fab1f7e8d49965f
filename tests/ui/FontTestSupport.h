#pragma once
// Fonts without a device: FreeType started, the atlas texture replaced by a recorder of what
// the font asked for, and the system's DejaVu faces.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Sptr.h"
#include "render/Texture.h"
#include "ui/Font.h"
#include "ui/FontRasterizer.h"

namespace orv::test {

/// DejaVu faces from fonts-dejavu-core (".engine/Zedevar.ttf" is the first).
inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A texture object without GPU objects (the base of render textures): enough for what fonts
/// and grids read of a texture, its size and CPU pixels.
class CpuTexture : public Texture {
public:
    /// `rgba` (width × height × 4 bytes, top row first) kept as the CPU copy when given.
    CpuTexture(uint16_t w, uint16_t h, std::vector<uint8_t> rgba = {}) {
        width = w;
        height = h;
        if (rgba.empty()) return;
        pixels = new uint8_t[rgba.size()];
        std::copy(rgba.begin(), rgba.end(), pixels);
        readWrite = true;
    }
};

/// FreeType started; atlas textures recorded instead of created.
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FontRasterizer::Init();
        previousFactory = Font::atlasFactory;
        Font::atlasFactory = &RecordAtlas;
        lastSettings() = {};
    }
    void TearDown() override { Font::atlasFactory = previousFactory; }

    /// Settings the last atlas was made with.
    static TextureSettings& lastSettings() {
        static TextureSettings settings;
        return settings;
    }

private:
    static sptr<Texture*> RecordAtlas(uint8_t* rgba, uint32_t width, uint32_t height, const TextureSettings& settings) {
        delete[] rgba;
        lastSettings() = settings;
        return sptr<Texture*>(new CpuTexture(uint16_t(width), uint16_t(height)));
    }
    Font::AtlasFactory previousFactory = nullptr;
};

}  // namespace orv::test
