// The tile renderer without a device: the cell grid SetGrid makes, the 2D owner refused, and
// the one Renderer3D a 3D owner gets (a quad, a "sprite" material showing the tile set).
#include <gtest/gtest.h>

#include "render/Renderer3D.h"
#include "render/RenderableBinding.h"
#include "render/TileRenderer.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "tests/render/MeshTestSupport.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using orv::Mesh;
using orv::sptr;
using orv::test::FakeMeshBuffers;

// Builds on MaterialFixture with fake mesh buffers, a CPU transform pool, the renderable hooks,
// lighting off, a registered "sprite" pipeline, factories and an active scene; TearDown undoes
// each step.
class TileRendererTest : public rendertest::MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        savedBuffers = Mesh::bufferCalls;
        // The fake buffer calls let Mesh::Init build its built-in meshes without a device.
        Mesh::bufferCalls = {&FakeMeshBuffers::Create, &FakeMeshBuffers::Write, &FakeMeshBuffers::Free};
        scenetest::CpuTransformPool::Install();
        orv::IRenderable::materialChangedHook = &orv::OnRenderableMaterialChanged;
        orv::IRenderable::releaseHook = &orv::ReleaseRenderable;
        savedLighting = Orv::lightingEnabled;
        // Lighting is off for these tests; the old value is saved and restored in TearDown.
        Orv::lightingEnabled = false;
        // The sampler is named "mainTex", the slot the third test reads the tile set's texture
        // from.
        sprite = rendertest::MakePipeline({{{0, true}, {1, false}}, 0, -1, 0, {{0, 1, "mainTex"}}});
        // The registry receives the same raw pipeline that `sprite` owns; TearDown releases it
        // from the registry before `sprite` resets, so it is deleted once.
        Graphics::pipelineRegistry["sprite"].pipeline.reset(sprite.get());
        orv::FactoryHub::Init();
        scene = new orv::Scene("tiles");
        Orv::SetActiveScene(scene);
        Mesh::Init();
    }
    void TearDown() override {
        // The scene and its objects go first, while meshes, factories and the hooks they may call
        // are still in place.
        delete scene;
        Mesh::Shutdown();
        Orv::SetActiveScene(nullptr);
        orv::FactoryHub::Shutdown();
        Graphics::pipelineRegistry["sprite"].pipeline.release();  // `sprite` frees it
        sprite.reset();
        Orv::lightingEnabled = savedLighting;
        orv::IRenderable::materialChangedHook = nullptr;
        orv::IRenderable::releaseHook = nullptr;
        Mesh::bufferCalls = savedBuffers;
        // The base fixture is torn down last, the reverse of SetUp.
        MaterialFixture::TearDown();
    }

    orv::Scene* scene = nullptr;
    rendertest::PipelinePtr sprite;
    Mesh::BufferCalls savedBuffers{};
    bool savedLighting = true;
};

TEST_F(TileRendererTest, SetGridMakesCellsOfTheGivenWidthFilledWithTheLowBits) {
    auto object = orv::Object3D::Create("grid");
    auto tiles = object->AddComponent<TileRenderer>();
    TileSet set;
    struct Case {
        const char* label;
        int32_t width, height;
        int8_t code;
        int32_t fill;
        size_t cells, bytes;
        uint32_t value;
    } cases[] = {
        {"16 bits of -1", 4, 3, TileRenderer::kCells16, -1, 12, 2, 0xFFFF},
        {"8 bits of 300", 5, 2, TileRenderer::kCells8, 300, 10, 1, 44},
        {"32 bits", 2, 2, TileRenderer::kCells32, 0x12345678, 4, 4, 0x12345678},
        {"an unknown code: no cells", 3, 3, 3, 7, 0, 0, 0},
    };
    // Every case reuses the one component, so each grid replaces the last. Fills keep their low
    // bits: 300 is 0x12C, whose low byte is 44; -1 in 16 bits is 0xFFFF; code 3 yields no cells.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tiles->SetGrid(c.width, c.height, &set, c.code, c.fill);
        EXPECT_EQ(tiles->GetSize(), orv::Vector2Int(c.width, c.height)) << "the second grid replaces the first";
        EXPECT_EQ(tiles->CellCount(), c.cells);
        EXPECT_EQ(tiles->CellBytes(), c.bytes);
        for (size_t i = 0; i < c.cells; ++i) EXPECT_EQ(tiles->GetCell(i), c.value) << "cell " << i;
        // An index one past the grid reads 0.
        EXPECT_EQ(tiles->GetCell(c.cells), 0u) << "past the grid";
    }
}

TEST_F(TileRendererTest, A2DOwnerIsRefusedOnTheFatalPath) {
    sptr<orv::Camera*> camera = orv::Camera::Create(64, 64, 0);
    // A bound canvas lets the 2D object be created; only AddComponent should fail.
    Orv::BindCanvas(camera->GetCanvas());
    auto object = orv::Object2D::Create("flat");
    EXPECT_THROW(object->AddComponent<TileRenderer>(), std::runtime_error);
    // The error is logged before the throw, so it can be checked after catching.
    EXPECT_EQ(scenetest::Errors().back(),
              "TileRenderer can only be added to Object3D, Object2D will probably be renamed to UIObject");
    // Unbinding keeps the canvas from reaching later tests.
    Orv::BindCanvas({});
}

TEST_F(TileRendererTest, A3DOwnerGetsOneRenderer3DWithAQuadAndASpriteMaterialShowingTheTileSet) {
    auto object = orv::Object3D::Create("tiles");
    auto tiles = object->AddComponent<TileRenderer>();
    // Adding the component adds exactly one Renderer3D to the owner, the same one GetRenderer
    // returns.
    ASSERT_EQ(object->renderers3D.size(), 1u);
    orv::Renderer3D& renderer = *object->renderers3D.front();
    EXPECT_EQ(&renderer, tiles->GetRenderer().Get());
    ASSERT_TRUE(renderer.GetMesh());
    EXPECT_EQ(renderer.GetMesh()->vertexCount, 4u) << "a quad";
    ASSERT_TRUE(renderer.GetMaterial());
    EXPECT_EQ(renderer.GetMaterial()->pipeline, sprite.get());

    TileSet set{sptr<orv::Texture*>(new rendertest::FakeTexture(40))};
    tiles->SetGrid(2, 2, &set, TileRenderer::kCells8, 1);
    // SetGrid puts the tile set's texture into the material's "mainTex" slot and keeps the TileSet
    // pointer.
    EXPECT_EQ(renderer.GetMaterial()->GetTexture("mainTex"), set.texture);
    EXPECT_EQ(tiles->GetTileSet(), &set);
}

}  // namespace
