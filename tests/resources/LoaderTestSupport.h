#pragma once
// The typed and asynchronous loader tests on lavapipe: a temporary working folder whose
// "resources.grov" is packed from `packed/`, PNG and model fixtures written into it, and the
// comparisons of what the loaders made (texture pixels read back, mesh arrays).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"
#include "tests/resources/ModelTestSupport.h"
#include "tests/resources/PackTestSupport.h"
#include "tests/support/GpuTestContext.h"

namespace orv::test {

/// A PNG file and the RGBA pixels it decodes to (top row first).
struct PngFixture {
    std::string file;
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
};

/// A `width` x `height` RGBA picture that differs with `seed`, with see-through pixels.
inline PngFixture MakePng(uint32_t width, uint32_t height, uint8_t seed) {
    PngFixture png{{}, std::vector<uint8_t>(size_t(width) * height * 4), width, height};
    for (uint32_t i = 0; i < width * height; ++i) {
        png.pixels[i * 4 + 0] = uint8_t(i * 7 + seed);
        png.pixels[i * 4 + 1] = uint8_t(i / width * 13 + seed * 3);
        png.pixels[i * 4 + 2] = uint8_t(seed ^ i);
        png.pixels[i * 4 + 3] = uint8_t(i % 5 == 0 ? 0 : 255 - seed);
    }
    auto* copy = new uint8_t[png.pixels.size()];
    std::memcpy(copy, png.pixels.data(), png.pixels.size());
    const RawImage image(int32_t(width), int32_t(height), true, copy);
    const std::vector<uint8_t> bytes = Png::Encode(image, true);
    png.file.assign(bytes.begin(), bytes.end());
    return png;
}

/// A model of a quad, a triangle and an empty mesh, as M3R bytes.
inline std::string MakeM3r() {
    ModelData model(3);
    FillMesh(model.meshes[0], {{{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}},
                               {{1, 1, 0}, {0, 0, 1}, {1, 1}}, {{0, 1, 0}, {0, 0, 1}, {0, 1}}},
             {0, 1, 2, 0, 2, 3});
    FillMesh(model.meshes[1], {{{2, 0, 0}, {1, 0, 0}, {0.5f, 0}}, {{3, 0, 1}, {1, 0, 0}, {1, 0}},
                               {{2, 4, 0}, {1, 0, 0}, {0, 1}}},
             {2, 1, 0});
    return EncodeM3r(model);
}

/// The bytes of a fixture file under tests/fixtures/.
inline std::string FixtureBytes(const std::string& name) {
    std::ifstream in(std::string(ORV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The image's pixel bytes.
inline std::vector<uint8_t> PixelsOf(const Image& image) {
    return std::vector<uint8_t>(image.pixels, image.pixels + image.byteSize);
}

/// The vertices of a model record's mesh as raw bytes.
inline std::vector<uint8_t> VertexBytes(const MeshData& mesh) {
    return std::vector<uint8_t>(mesh.vertices.get(), mesh.vertices.get() + size_t(mesh.vertexCount) * MeshData::kVertexSize);
}

/// The mesh's CPU vertices as raw bytes.
inline std::vector<uint8_t> VertexBytes(const Mesh& mesh) {
    const std::vector<Vertex> vertices = mesh.GetVertices();
    std::vector<uint8_t> bytes(vertices.size() * sizeof(Vertex));
    if (!bytes.empty()) std::memcpy(bytes.data(), vertices.data(), bytes.size());
    return bytes;
}

/// The working folder is a temporary folder; the device and the main window are up.
class LoaderGpuTest : public GpuWindowContext {
protected:
    void SetUp() override {
        GpuWindowContext::SetUp();
        Orv::RegisterMainThread();
    }
    void TearDown() override {
        meshes_.clear();
        Resources::Shutdown();
        RunFrame();  // the released textures' and meshes' GPU objects go
        GpuWindowContext::TearDown();
    }
    /// Packs `packed/` into resources.grov and starts the resources.
    void Start(bool override) {
        std::filesystem::create_directories("packed");
        ASSERT_TRUE(GrovPack::PackFolder("packed", "resources.grov"));
        Resources::Init(override);
    }
    /// The texture has the picture's size and, read back from the GPU, its pixels.
    void ExpectTexture(const sptr<Texture*>& texture, const PngFixture& png) {
        ASSERT_TRUE(texture);
        ASSERT_EQ(texture->width, png.width);
        ASSERT_EQ(texture->height, png.height);
        RunFrame();
        EXPECT_EQ(ReadImageLevel(texture->image, 0, png.width, png.height), png.pixels);
    }
    /// Both lists hold meshes with equal vertex and index arrays.
    static void ExpectSameMeshes(const std::vector<sptr<Mesh*>>& actual, const std::vector<sptr<Mesh*>>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE("mesh " + std::to_string(i));
            EXPECT_EQ(VertexBytes(*actual[i]), VertexBytes(*expected[i]));
            EXPECT_EQ(actual[i]->GetIndices(), expected[i]->GetIndices());
        }
    }

    TempFolder temp_{true};
    std::vector<sptr<Mesh*>> meshes_;  ///< kept until the device goes
};

}  // namespace orv::test
