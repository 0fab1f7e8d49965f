// The icon atlas's cell corners and the sprites that show a cell, without a device: the corner
// rule on whole and ragged grids, both overloads, and what a sprite builds and destroys.
#include <gtest/gtest.h>

#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/TexAtlas.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "scene/Object3D.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/SpriteFixture.h"

namespace rain {
namespace {

orv::sptr<orv::Texture*> SizedTexture(uint16_t width, uint16_t height) {
    orv::sptr<orv::Texture*> texture(new rendertest::FakeTexture(7));
    texture->width = width;
    texture->height = height;
    return texture;
}

void ExpectCorners(const orv::UVQuad& quad, const orv::Vector2 (&expected)[4]) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "corner " << i);
        EXPECT_NEAR(quad[i].x, expected[i].x, 1e-6f);
        EXPECT_NEAR(quad[i].y, expected[i].y, 1e-6f);
    }
}

// All corners are compared within 1e-6 except the overload check, which demands identical floats.
TEST(TexAtlasTest, CellCornersRunClockwiseFromTheTopLeftWithRowZeroAtTheTop) {
    const TexAtlas atlas(SizedTexture(256, 256), 16, 16);
    EXPECT_EQ(atlas.textureWidth, 256);
    EXPECT_EQ(atlas.textureHeight, 256);
    struct Case {
        int x, y;
        orv::Vector2 corners[4];
    };
    // With 256 pixels and 16-pixel cells the step is 0.0625 in u and v, and each corner is pulled
    // 0.001 inward. So cell (0, 0) spans u from 0.001 to 0.0615 and v from 0.999 down to 0.9385,
    // listed top left, top right, bottom right, bottom left.
    const Case cases[] = {
        {0, 0, {{0.001f, 0.999f}, {0.0615f, 0.999f}, {0.0615f, 0.9385f}, {0.001f, 0.9385f}}},
        {15, 15, {{0.9385f, 0.0615f}, {0.999f, 0.0615f}, {0.999f, 0.001f}, {0.9385f, 0.001f}}},
        {1, 0, {{0.0635f, 0.999f}, {0.124f, 0.999f}, {0.124f, 0.9385f}, {0.0635f, 0.9385f}}},
        // Outside the grid: not refused, simply beyond it.
        {16, -1, {{1.001f, 1.0615f}, {1.0615f, 1.0615f}, {1.0615f, 1.001f}, {1.001f, 1.001f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cell (" << c.x << ", " << c.y << ")");
        ExpectCorners(atlas.GetCellUVs(c.x, c.y), c.corners);
        const orv::UVQuad byVector = atlas.GetCellUVs(orv::Vector2Int(c.x, c.y));
        // The Vector2Int overload must give exactly the same floats as the two-int one, so this
        // comparison is exact rather than near.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(byVector[i], atlas.GetCellUVs(c.x, c.y)[i]) << "same corners, bit for bit";
    }
}

TEST(TexAtlasTest, ARaggedHeightLeavesItsTopRowsToNoCell) {
    // 40 pixels high: two whole rows of 16, vStep 0.4; v above 0.8 belongs to no row.
    const TexAtlas atlas(SizedTexture(32, 40), 16, 16);
    // Rows count down from v 0.8, the height the two whole cells take: row 0 runs from 0.8 - 0.001
    // = 0.799 to 0.4 + 0.001 = 0.401. With a u step of 16 / 32 = 0.5, column 1 starts at 0.501.
    const orv::UVQuad top = atlas.GetCellUVs(0, 0);
    EXPECT_NEAR(top[0].y, 0.799f, 1e-6f);
    EXPECT_NEAR(top[3].y, 0.401f, 1e-6f);
    const orv::UVQuad bottom = atlas.GetCellUVs(1, 1);
    EXPECT_NEAR(bottom[0].y, 0.399f, 1e-6f);
    EXPECT_NEAR(bottom[3].y, 0.001f, 1e-6f);
    EXPECT_NEAR(bottom[0].x, 0.501f, 1e-6f);
}

TEST(TexAtlasTest, TheAtlasSharesItsTextureAndReleasesOnlyItsHandle) {
    orv::sptr<orv::Texture*> texture = SizedTexture(64, 64);
    {
        // The atlas holds a second handle on the same texture; letting it go out of scope must
        // leave the texture alive with its size unchanged.
        orv::sptr<TexAtlas*> atlas(new TexAtlas(texture, 16, 16));
        EXPECT_EQ(atlas->texture.Get(), texture.Get());
    }
    EXPECT_TRUE(texture) << "the loader's handle survives the atlas";
    EXPECT_EQ(texture->width, 64);
}

TEST(TexAtlasTest, ADefaultQuadHasEveryCornerAtTheOrigin) {
    // A default-built quad is all zeros, the value the destroy test below passes when the cell
    // does not matter.
    const orv::UVQuad quad;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quad[i], orv::Vector2(0.0f, 0.0f));
}

using SpriteTest = rendertest::SpriteFixture;

TEST_F(SpriteTest, ASpriteShowsItsCellOnItsOwnQuadCopy) {
    const TexAtlas atlas(SizedTexture(128, 128), 16, 16);
    const orv::UVQuad uvs = atlas.GetCellUVs(3, 1);
    struct Case {
        bool ownLayer;
        uint64_t mask;
    };
    // Each case pairs the layer choice with the layer mask it must produce: 1 for the default
    // layer, 4 for a sprite's own layer.
    for (const Case c : {Case{false, 1}, Case{true, 4}}) {
        SCOPED_TRACE(c.ownLayer ? "own layer" : "default layer");
        Sprite sprite(0, 0, orv::Material::defaultMaterial, uvs, c.ownLayer);
        ASSERT_TRUE(sprite.object);
        EXPECT_EQ(sprite.object->layerMask, c.mask);
        EXPECT_EQ(sprite.object->GetPosition(), orv::Vector3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(sprite.object->GetName(), "unnamed object");
        EXPECT_EQ(sprite.nodeIndex, -1);
        EXPECT_EQ(sprite.listIndex, -1);
        EXPECT_EQ(sprite.partner, nullptr);
        EXPECT_FALSE(sprite.isPath || sprite.pulses || sprite.isTileIcon);
        orv::Renderer3D* renderer = orv::Renderer3D::FirstOf(*sprite.object);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetMaterial().Get(), orv::Material::defaultMaterial.Get());
        // The sprite's mesh is its own copy of the quad, with the cell's corners written into the
        // vertex uvs in order. The last check confirms the shared quad still has its first uv at
        // (0, 1).
        EXPECT_NE(renderer->GetMesh().Get(), orv::Mesh::GetQuad().Get()) << "a copy, not the shared quad";
        const std::vector<orv::Vertex> vertices = renderer->GetMesh()->GetVertices();
        ASSERT_EQ(vertices.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(vertices[size_t(i)].uv, uvs[i]) << "vertex " << i;
        EXPECT_EQ(orv::Mesh::GetQuad()->GetVertices()[0].uv, orv::Vector2(0.0f, 1.0f)) << "the shared quad untouched";
    }
}

TEST_F(SpriteTest, DestroyingASpriteDestroysItsObjectUnlessItIsAlreadyGone) {
    orv::sptr<orv::Object3D*> watcher;
    {
        Sprite sprite(0, 0, orv::Material::defaultMaterial, orv::UVQuad(), false);
        watcher = sprite.object;
    }
    // Leaving scope destroys the sprite, which must also destroy its object, so the watching
    // handle reads empty.
    EXPECT_FALSE(watcher) << "the object went with the sprite";

    auto* sprite = new Sprite(0, 0, orv::Material::defaultMaterial, orv::UVQuad(), true);
    orv::sptr<orv::Object3D*> elsewhere = sprite->object;
    // Destroying the object through another handle empties the sprite's own handle too, so the
    // later delete finds no object to destroy.
    elsewhere.Destroy();
    EXPECT_FALSE(sprite->object);
    delete sprite;  // touches no object
}

}  // namespace
}  // namespace rain
