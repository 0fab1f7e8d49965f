// The room viewer's pictures as the viewer draws them, on lavapipe: atlas cells through the
// "icon" shader and the pan icon through the sprite pipeline, loaded from the built pack, drawn
// by an orthographic camera and read back. Each picture must show upright (row 0 of the atlas
// at the top, the camera's viewfinder on top), an offset layer must show the neighbouring cell
// in its colour, and layers never set must draw nothing.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <filesystem>
#include <string>

#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/TexAtlas.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Object3D.h"
#include "tests/support/BuiltPack.h"
#include "tests/render/FrameGpuFixture.h"

namespace rain {
namespace {

using rendertest::Rgb;

// The view is 8 x 8 world units, four sprites of 4 x 4 units in a 2 x 2 grid (on the test
// window's 64 x 64 pixels: 2 pixels per texel of a 16-pixel cell).
constexpr float kViewSize = 8.0f;
constexpr float kSpriteSize = 4.0f;
const orv::Color kClear(0.0f, 13.0f / 255.0f, 26.0f / 255.0f, 1.0f);
const Rgb kClearRgb{0, 13, 26}, kWhite{255, 255, 255};

class IconAtlasGpuTest : public rendertest::FrameGpuFixture {
protected:
    void SetUp() override {
        FrameGpuFixture::SetUp();
        savedPackName = orv::test::OpenBuiltPack();

        // The viewer's atlas and icon pipeline, as its start-up makes them.
        orv::TextureSettings clamp{2, 2, 1, 0, 0, 0, 0, -1};
        atlas = orv::sptr<TexAtlas*>(new TexAtlas(orv::Resources::LoadTexture("icons.png", 0, &clamp), 16, 16));
        orv::PipelineSettings blended;
        blended.alphaBlend = 1;
        blended.depthWrite = 0;
        iconPipeline = Graphics::AddPipeline("icon", "icon", &blended);

        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        camera = orv::Camera::Create(int(extent.width), int(extent.height), 0);
        camera->SetRenderTargetWindow(0);
        camera->clearColor = kClear;
        camera->SetClearColor(kClear);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kViewSize, kViewSize, 1000);
        camera->SetPositionZ(10);
        Orv::mainCamera = camera;
    }
    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        sprites.clear();
        panIcon = {};
        atlas = {};
        camera = {};
        orv::test::CloseBuiltPack(savedPackName);
        FrameGpuFixture::TearDown();
    }
    void BeforeUploads() override { scene->Update(); }

    /// A new material on the icon pipeline showing the atlas.
    orv::sptr<orv::Material*> IconMaterial() {
        orv::sptr<orv::Material*> material(new orv::Material(iconPipeline));
        material->SetTexture("mainTex", atlas->texture, true);
        return material;
    }
    /// A sprite of `cell` centred at world (x, y).
    Sprite& AddSprite(orv::Vector2Int cell, orv::sptr<orv::Material*> material, float x, float y) {
        sprites.push_back(orv::sptr<Sprite*>(new Sprite(0, 0, material, atlas->GetCellUVs(cell), false)));
        Sprite& sprite = *sprites.back();
        sprite.object->SetScale(kSpriteSize, kSpriteSize, 1.0f);
        sprite.object->SetPosition(x, y, 1.0f);
        return sprite;
    }

    /// The picture's pixel at texel (tx, ty) of a picture `texels` wide, counted from its top
    /// left as shown, on a quad `size` wide centred at world (x, y).
    Rgb TexelAt(const std::vector<uint8_t>& frame, float x, float y, int tx, int ty, float texels, float size) {
        const float unit = size / texels;
        const orv::Vector3 world(x - size / 2 + (float(tx) + 0.5f) * unit, y + size / 2 - (float(ty) + 0.5f) * unit, 1.0f);
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        const orv::Vector4 ndc = camera->WorldToScreenPoint(world);
        // A window camera's picture is read top row first; normalised y = 1 is the top row.
        const auto px = uint32_t((ndc.x * 0.5f + 0.5f) * float(extent.width));
        const auto py = uint32_t((0.5f - ndc.y * 0.5f) * float(extent.height));
        return PixelAt(frame, std::min(px, extent.width - 1), std::min(py, extent.height - 1));
    }
    void ExpectTexel(const std::vector<uint8_t>& frame, float x, float y, int tx, int ty, Rgb expected,
                     const char* what, float texels = 16.0f, float size = kSpriteSize) {
        const Rgb got = TexelAt(frame, x, y, tx, ty, texels, size);
        EXPECT_TRUE(Near(got, expected)) << what << " (texel " << tx << ", " << ty << "): " << got.r << ", " << got.g
                                         << ", " << got.b << " instead of " << expected.r << ", " << expected.g << ", "
                                         << expected.b;
    }

    orv::sptr<TexAtlas*> atlas;
    orv::Pipeline* iconPipeline = nullptr;
    orv::sptr<orv::Camera*> camera;
    std::vector<orv::sptr<Sprite*>> sprites;
    orv::sptr<orv::Object3D*> panIcon;
    std::string savedPackName;
};

TEST_F(IconAtlasGpuTest, CellsShowUprightOffsetLayersInTheirColourAndUnsetLayersNothing) {
    ASSERT_TRUE(atlas->texture);
    ASSERT_EQ(atlas->textureWidth, 128);
    ASSERT_EQ(atlas->textureHeight, 128);
    ASSERT_NE(iconPipeline, nullptr);

    // The solid tile's top outline, cell (0, 1): a line along the cell's top.
    orv::sptr<orv::Material*> white = IconMaterial();
    white->SetPushConstantColor("color", orv::Color(1, 1, 1, 1));
    white->SetPushConstantVector2("offset0", {0, 0});
    AddSprite({0, 1}, white, -2, 2);
    // The shortcut entrance, cell (1, 0) of the top row: an arrow pointing up.
    AddSprite({1, 0}, white, 2, 2);
    // A tile icon's second layer alone: base cell (0, 1) moved one cell right shows the right
    // outline, cell (1, 1), in green; the first layer was never set and draws nothing.
    orv::sptr<orv::Material*> green = IconMaterial();
    green->SetPushConstantColor("color1", orv::Color(0.2f, 0.8f, 0.2f, 1));
    green->SetPushConstantVector2("offset1", {float(atlas->cellWidth) / float(atlas->textureWidth), 0});
    AddSprite({0, 1}, green, -2, -2);
    // Nothing set at all: nothing drawn.
    AddSprite({1, 0}, IconMaterial(), 2, -2);

    const std::vector<uint8_t> frame = DrawEngineFrame("roomviewer-icons");
    ASSERT_FALSE(frame.empty());
    ExpectTexel(frame, -2, 2, 8, 0, kWhite, "top outline at the top");
    ExpectTexel(frame, -2, 2, 8, 14, kClearRgb, "nothing at the bottom");
    ExpectTexel(frame, -2, 2, 0, 8, kClearRgb, "nothing at the left");

    ExpectTexel(frame, 2, 2, 4, 7, kWhite, "the arrow's wide head near the top");
    ExpectTexel(frame, 2, 2, 4, 12, kClearRgb, "beside the narrow shaft below");
    ExpectTexel(frame, 2, 2, 8, 12, kWhite, "the shaft");
    ExpectTexel(frame, 2, 2, 8, 0, kClearRgb, "above the tip");

    const Rgb green8{51, 204, 51};
    ExpectTexel(frame, -2, -2, 15, 8, green8, "the right outline in the layer's colour");
    ExpectTexel(frame, -2, -2, 8, 0, kClearRgb, "the unset first layer's top outline");
    ExpectTexel(frame, -2, -2, 8, 8, kClearRgb, "the middle");

    for (int t : {2, 8, 12}) ExpectTexel(frame, 2, -2, 8, t, kClearRgb, "a sprite with no layer set");
}

TEST_F(IconAtlasGpuTest, ThePanIconShowsItsViewfinderOnTop) {
    panIcon = orv::Object3D::Create("unnamed object");
    panIcon->SetScale(kViewSize, kViewSize, 1.0f);  // the whole view: 2 pixels per texel
    panIcon->SetPosition(0.0f, 0.0f, 1.0f);
    orv::sptr<orv::Renderer3D*> renderer = panIcon->AddComponent<orv::Renderer3D>();
    renderer->SetMesh(orv::Mesh::CreateQuad(true));
    orv::sptr<orv::Material*> material(new orv::Material(Graphics::spritePipeline));
    const orv::TextureSettings defaults;
    material->SetTexture("mainTex", orv::Resources::LoadTexture("pan_camera.png", 0, &defaults), true);
    renderer->SetMaterial(material);

    const std::vector<uint8_t> frame = DrawEngineFrame("roomviewer-pan-icon");
    ASSERT_FALSE(frame.empty());
    ExpectTexel(frame, 0, 0, 16, 8, kWhite, "viewfinder", 32, kViewSize);
    ExpectTexel(frame, 0, 0, 5, 8, kClearRgb, "beside the viewfinder", 32, kViewSize);
    ExpectTexel(frame, 0, 0, 5, 22, kWhite, "body", 32, kViewSize);
    ExpectTexel(frame, 0, 0, 16, 30, kClearRgb, "below the body", 32, kViewSize);
}

}  // namespace
}  // namespace rain
