// The room shader on lavapipe: a painted screen of every kind of texel (sky, each light, band
// and depth, effect colours A and B, white, other green bits) drawn over the whole window with
// a palette, a fade palette and an effect table; each cell matches the colour computed on the
// CPU from the same images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"
#include "scene/Object3D.h"
#include "tests/render/FrameGpuFixture.h"
#include "tests/roomviewer/RoomColorOracle.h"

namespace {

using orv::sptr;
using roomtest::Pixels;

// A screen cell's bytes.
struct Code {
    uint8_t r, g, b;
};

// 8 x 4 cells, top row first.
const Code kCells[4][8] = {
    {{0, 0, 0}, {255, 255, 255}, {181, 0, 0}, {1, 0, 0}, {30, 0, 0}, {31, 0, 0}, {75, 0, 0}, {90, 0, 0}},
    {{91, 0, 0}, {120, 0, 0}, {121, 0, 0}, {150, 0, 0}, {165, 0, 0}, {180, 0, 0}, {45, 4, 0}, {135, 252, 77}},
    {{100, 1, 255}, {10, 1, 128}, {170, 1, 60}, {100, 2, 255}, {40, 2, 200}, {160, 2, 90}, {100, 3, 255}, {50, 3, 100}},
    {{95, 5, 255}, {20, 6, 255}, {111, 7, 40}, {91, 1, 0}, {1, 2, 255}, {180, 255, 255}, {60, 0, 255}, {180, 0, 0}},
};
constexpr int kColumns = 8;
constexpr int kRows = 4;
constexpr int kCellTexels = 3;  // several texels per cell, so a cell's centre is far from its edges

// Deterministic bytes for the palettes and the effect table.
Pixels Noise(int width, int height, uint32_t seed) {
    Pixels p = Pixels::Filled(width, height, 0, 0, 0);
    uint32_t state = seed;
    for (size_t i = 0; i < p.rgba.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        p.rgba[i] = (i % 4 == 3) ? 255 : uint8_t(state >> 24);
    }
    return p;
}

sptr<orv::Texture*> Upload(const Pixels& image) {
    auto* bytes = new uint8_t[image.rgba.size()];
    std::memcpy(bytes, image.rgba.data(), image.rgba.size());
    const uint8_t nearest = 0;
    const orv::TextureSettings settings{2, 2, 1, 0, 0, 0, 0, -1};
    return sptr<orv::Texture*>(
        new orv::Texture(bytes, uint32_t(image.width), uint32_t(image.height), &nearest, &nearest, &settings));
}

class RoomShaderGpuTest : public rendertest::FrameGpuFixture {
protected:
    void BeforeUploads() override { scene->Update(); }
};

TEST_F(RoomShaderGpuTest, EachPaintedCellShowsItsPaletteColour) {
    Pixels screen = Pixels::Filled(kColumns * kCellTexels, kRows * kCellTexels, 0, 0, 0);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            const Code c = kCells[y / kCellTexels][x / kCellTexels];
            std::memcpy(screen.At(x, y), &c, 3);
        }
    Pixels palette = Noise(32, 16, 1);
    palette.At(9, 0)[0] = 140;  // fog amount 1 - red
    Pixels fadePalette = Noise(32, 16, 2);
    fadePalette.At(9, 0)[0] = 60;
    const Pixels effects = Noise(44, 4, 3);
    const roomtest::RoomLook look{&palette, &fadePalette, 0.3f, &effects, 3, 17};

    orv::Pipeline* pipeline = Graphics::AddPipeline("room", "room");
    ASSERT_NE(pipeline, nullptr);
    sptr<orv::Material*> material(new orv::Material("room", pipeline));
    material->SetTexture("mainTex", Upload(screen), false)
        .SetTexture("palette", Upload(palette), true)
        .SetTexture("fadePalette", Upload(fadePalette), true)
        .SetTexture("effects", Upload(effects), true)
        .SetPushConstantFloat("fadePaletteFactor", look.fadeFactor)
        .SetPushConstantInt("effectA", look.effectA)
        .SetPushConstantInt("effectB", look.effectB)
        .SetPushConstantVector2("golf_ballQuadPos", {-999.0f, -999.0f})
        .SetPushConstantVector2("mousePos", {0.0f, -999999.0f})
        .SetPushConstantFloat("voidFadeIntensity", 1.0f)
        .SetPushConstantFloat("clouds", 0.5f);

    // The plane fills the orthographic view exactly, as a room screen fills the viewer's.
    sptr<orv::Camera*> camera = MakeWindowCamera(orv::Color(1, 0, 1, 1));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(16.0f, 9.0f, 1000.0f);
    camera->SetPositionZ(10.0f);
    camera->clearMode = 2;
    sptr<orv::Object3D*> plane = orv::Object3D::Create("roomPlane");
    plane->SetPositionZ(-5.0f);
    plane->SetScale(16.0f, 9.0f, 1.0f);
    sptr<orv::Renderer3D*> renderer = plane->AddComponent<orv::Renderer3D>();
    renderer->SetMesh(orv::Mesh::CreateQuad(true));
    renderer->SetMaterial(material);

    const std::vector<uint8_t> frame = DrawEngineFrame("room-shader");
    ASSERT_FALSE(frame.empty());
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const Code c = kCells[row][column];
            const roomtest::Bytes want = look.ShadeBytes(c.r, c.g, c.b);
            const auto x = uint32_t((column + 0.5f) / kColumns * float(extent.width));
            const auto y = uint32_t((row + 0.5f) / kRows * float(extent.height));
            const std::string what = "cell (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
                                     std::to_string(c.b) + ")";
            ExpectPixel(frame, x, y, {want.r, want.g, want.b}, what.c_str());
        }
}

}  // namespace
