// Renderer components without a device: scene registration and renumbering, class lists, the
// error material standing in for "none", the 2D hit test and uv mapping, sprites and the
// cursor-over-opaque test.
#include <gtest/gtest.h>

#include "core/BehaviorScript.h"
#include "core/Config.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "render/RenderableBinding.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/CanvasLink.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "tests/render/MeshTestSupport.h"
#include "tests/render/FrameTestSupport.h"
#include "tests/render/SpriteFixture.h"

namespace {

using orv::Material;
using orv::Object2D;
using orv::Object3D;
using orv::Renderer2D;
using orv::Renderer3D;
using orv::sptr;

using RendererTest = rendertest::RenderSceneFixture;

// Adding a Renderer3D appends it to the scene's renderables with sceneIndex equal to its position;
// when an earlier one leaves, the later ones are renumbered to keep that rule.
TEST_F(RendererTest, Renderer3DJoinsTheSceneListAndIsRenumbered) {
    auto a = Object3D::Create("a");
    auto b = Object3D::Create("b");
    auto first = a->AddComponent<Renderer3D>();
    auto second = b->AddComponent<Renderer3D>();
    ASSERT_EQ(scene->renderables.size(), 2u);
    EXPECT_EQ(scene->renderables[1], static_cast<orv::IRenderable*>(second.Get()));
    EXPECT_EQ(second->sceneIndex, 1);
    EXPECT_EQ(b->renderers3D, std::vector<Renderer3D*>{second.Get()});
    EXPECT_EQ(Renderer3D::instances.Items().back(), second.Get());
    EXPECT_EQ(second->layerMask, &b->layerMask);
    EXPECT_EQ(second->lightingSlot, -1) << "lighting off: no slot";
    EXPECT_EQ(second->lightingSet, nullptr);

    a->RemoveComponent(first);
    // Removing the component alone leaves this handle holding the renderer, so the scene list
    // still has two entries until the handle is dropped here.
    first = nullptr;  // the last handle: destroyed, leaves the scene list
    ASSERT_EQ(scene->renderables.size(), 1u);
    EXPECT_EQ(second->sceneIndex, 0);

    b->RemoveComponent(second);
    EXPECT_TRUE(b->renderers3D.empty());
    EXPECT_TRUE(Renderer3D::instances.Items().empty());
    EXPECT_TRUE(scene->renderables.empty()) << "removing destroys it, which ends its registration";
}

// FirstOf returns the earlier of the two renderers added, and nullptr for a kind the object does
// not have.
TEST_F(RendererTest, ScriptsFindTheFirstRenderer) {
    auto object = Object3D::Create("scripted");
    auto renderer = object->AddComponent<Renderer3D>();
    object->AddComponent<Renderer3D>();
    EXPECT_EQ(Renderer3D::FirstOf(*object), renderer.Get());
    EXPECT_EQ(Renderer2D::FirstOf(*object), nullptr);
}

// The material field never stays empty: it holds the error material, while GetMaterial reports
// that state as a null handle, both on creation and after SetMaterial({}).
TEST_F(RendererTest, EmptyMaterialMeansTheErrorMaterialAndReadsAsNone) {
    auto object = Object3D::Create("m");
    auto renderer = object->AddComponent<Renderer3D>();
    EXPECT_EQ(renderer->material, Material::errorMaterial) << "set-up stores the error material";
    EXPECT_TRUE(renderer->GetMaterial().IsNull());

    auto pipeline = rendertest::MakePipeline({{{0, true}}});
    sptr<Material*> mine(new Material(pipeline.get()));
    renderer->SetMaterial(mine);
    EXPECT_EQ(renderer->GetMaterial(), mine);
    renderer->SetMaterial({});
    EXPECT_EQ(renderer->material, Material::errorMaterial);
    EXPECT_TRUE(renderer->GetMaterial().IsNull());
}

// The hook lambda captures nothing, so it reaches the local count through a static pointer; it
// still forwards to OnRenderableMaterialChanged so the real binding work runs on each change.
TEST_F(RendererTest, Renderer3DSameHandleDoesNoBindingWork) {
    int changes = 0;
    static int* counter = nullptr;
    counter = &changes;
    orv::IRenderable::materialChangedHook = [](orv::IRenderable& r) {
        ++*counter;
        orv::OnRenderableMaterialChanged(r);
    };
    auto object = Object3D::Create("same");
    auto renderer = object->AddComponent<Renderer3D>();
    auto pipeline = rendertest::MakePipeline({{{0, true}}});
    sptr<Material*> mine(new Material(pipeline.get()));
    renderer->SetMaterial(mine);
    renderer->SetMaterial(mine);
    EXPECT_EQ(changes, 1) << "Renderer3D ignores the handle it holds";
    renderer->IRenderable::SetMaterial(mine);
    EXPECT_EQ(changes, 2) << "the renderable operation rebinds";
}

// A canvas of 4 x 2 UI units: normalised units are UI units over (2, 1).
struct FakeCanvas {
    // The CanvasLink::size stub below reads this member through a Canvas pointer, so FakeCanvas
    // needs no other state.
    orv::Vector2 size{4, 2};
};

// Replaces three CanvasLink hooks with stubs for each test and restores them before the base
// TearDown runs.
class Renderer2DTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // The originals are saved before they are overwritten so that TearDown can put them back.
        saved = {orv::CanvasLink::size, orv::CanvasLink::refreshLayout, orv::CanvasLink::removeObject};
        orv::CanvasLink::size = [](const orv::Canvas& c) { return reinterpret_cast<const FakeCanvas&>(c).size; };
        orv::CanvasLink::refreshLayout = [](orv::Canvas&) {};
        orv::CanvasLink::removeObject = [](orv::Canvas&, Object2D&) {};
    }
    void TearDown() override {
        orv::CanvasLink::size = saved.size;
        orv::CanvasLink::refreshLayout = saved.refreshLayout;
        orv::CanvasLink::removeObject = saved.removeObject;
        RendererTest::TearDown();
    }
    /// An object at normalised position `at` with normalised scale `scale`.
    sptr<Object2D*> MakeObject(orv::Vector2 at, orv::Vector2 scale) {
        // Converts normalised values to UI units by multiplying by (2, 1); for example, position
        // (0.5, 0) becomes (1.0, 0) on the 4 x 2 canvas.
        sptr<Object2D*> object(new Object2D("ui"));
        object->GetTransform2D().canvas = reinterpret_cast<orv::Canvas*>(&canvas);
        object->GetTransform2D().SetPosition(at.x * 2, at.y * 1);
        object->GetTransform2D().SetScale(scale.x * 2, scale.y * 1);
        return object;
    }
    struct {
        decltype(orv::CanvasLink::size) size;
        decltype(orv::CanvasLink::refreshLayout) refreshLayout;
        decltype(orv::CanvasLink::removeObject) removeObject;
    } saved{};
    FakeCanvas canvas;
};

// A 2D renderer is left out of the scene's renderables but is listed on its object and in the
// class's instances, and removing the component takes it out of both.
TEST_F(Renderer2DTest, StaysOutOfTheSceneListButInItsObjectAndClass) {
    auto object = MakeObject({0, 0}, {1, 1});
    auto renderer = object->AddComponent<Renderer2D>();
    EXPECT_TRUE(scene->renderables.empty());
    EXPECT_EQ(renderer->kind, orv::IRenderable::kKind2D);
    EXPECT_EQ(object->renderers2D, std::vector<Renderer2D*>{renderer.Get()});
    EXPECT_EQ(Renderer2D::instances.Items(), std::vector<Renderer2D*>{renderer.Get()});
    EXPECT_EQ(Renderer2D::FirstOf(*object), renderer.Get());
    object->RemoveComponent(renderer);
    EXPECT_TRUE(object->renderers2D.empty());
    EXPECT_TRUE(Renderer2D::instances.Items().empty());
}

TEST_F(Renderer2DTest, ContainsPointIncludesTheEdges) {
    // Centre (0.5, 0), scale (2, 1): without a mesh the half size is 0.5, so the box spans
    // x -0.5..1.5 and y -0.5..0.5.
    auto object = MakeObject({0.5f, 0}, {2, 1});
    auto renderer = object->AddComponent<Renderer2D>();
    const struct {
        orv::Vector2 p;
        bool inside;
    } cases[] = {{{0.5f, 0}, true},   {{-0.5f, 0}, true},  {{1.5f, 0.5f}, true}, {{-0.5f, -0.5f}, true},
                 {{1.51f, 0}, false}, {{0, 0.51f}, false}, {{-0.6f, 0}, false}};
    // The corner (1.5, 0.5) and the edge x = -0.5 count as inside; x = 1.51 and y = 0.51 fall just
    // outside the box.
    for (const auto& c : cases)
        EXPECT_EQ(renderer->ContainsPoint(c.p), c.inside) << c.p.x << ", " << c.p.y;
}

// uv = (p - min) / (max - min) over the box x -0.5..1.5, y -0.5..0.5. For example, (0, 0.25) gives
// ((0 + 0.5) / 2, (0.25 + 0.5) / 1) = (0.25, 0.75), and (2.5, 0) gives 1.5, so the result is not
// clamped.
TEST_F(Renderer2DTest, UvRunsFromTheMinimumToTheMaximumCorner) {
    auto object = MakeObject({0.5f, 0}, {2, 1});
    auto renderer = object->AddComponent<Renderer2D>();
    const struct {
        orv::Vector2 p, uv;
    } cases[] = {{{-0.5f, -0.5f}, {0, 0}}, {{1.5f, 0.5f}, {1, 1}}, {{0.5f, 0}, {0.5f, 0.5f}},
                 {{0, 0.25f}, {0.25f, 0.75f}}, {{2.5f, 0}, {1.5f, 0.5f}}};
    for (const auto& c : cases) {
        const orv::Vector2 uv = renderer->GetUVCoordOfScreenPoint(c.p);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-5f) << c.p.x << ", " << c.p.y;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-5f) << c.p.x << ", " << c.p.y;
    }
}

using SpriteTest = rendertest::SpriteFixture;

TEST_F(SpriteTest, WithoutAMaterialASpriteIsAWhiteCopyOfTheDefaultOnANewQuad) {
    sptr<Object2D*> sprite = Object2D::CreateSprite({});
    // The sprite handle's manager reports itself locked as soon as CreateSprite returns.
    EXPECT_TRUE(sprite.GetManager()->IsLocked());
    EXPECT_EQ(sprite->canvasIndex, 0) << "on the bound canvas";
    ASSERT_EQ(sprite->renderers2D.size(), 1u);
    const Renderer2D& renderer = *sprite->renderers2D[0];
    const sptr<Material*> material = renderer.GetMaterial();
    ASSERT_TRUE(material);
    EXPECT_NE(material.Get(), Material::defaultMaterial.Get()) << "a copy";
    EXPECT_EQ(material->pipeline, spritePipeline.get());
    // Only the copy is set to white; the default material's colour stays at zero, as the next
    // check confirms.
    EXPECT_EQ(material->GetPushConstantColor("color"), orv::Color(1, 1, 1, 1));
    EXPECT_EQ(Material::defaultMaterial->GetPushConstantColor("color"), orv::Color(0, 0, 0, 0))
        << "the default itself is untouched";
    ASSERT_TRUE(renderer.mesh);
    EXPECT_NE(renderer.mesh.Get(), orv::Mesh::GetQuad().Get()) << "a new quad of its own";
    // An index count of 6 shows that the new quad's data was applied, not just allocated.
    EXPECT_EQ(renderer.mesh->uploadedIndexCount, 6u) << "applied";
}

// When given a material, the sprite uses that same object instead of a copy and does not overwrite
// its colour.
TEST_F(SpriteTest, WithAMaterialTheSpriteSharesIt) {
    sptr<Material*> mine(new Material("mine", spritePipeline.get()));
    sptr<Object2D*> sprite = Object2D::CreateSprite(mine);
    ASSERT_EQ(sprite->renderers2D.size(), 1u);
    EXPECT_EQ(sprite->renderers2D[0]->GetMaterial().Get(), mine.Get());
    EXPECT_EQ(mine->GetPushConstantColor("color"), orv::Color(0, 0, 0, 0)) << "left as given";
}

// A 2 x 1 texture, left texel opaque and right texel half transparent, on a sprite covering
// the whole canvas; the cursor placed in normalised device coordinates.
TEST_F(SpriteTest, TheCursorIsOverOpaqueTexelsOnlyInsideTheSprite) {
    // Each texel is four RGBA bytes: the left texel has alpha 255, the right texel alpha 128.
    uint8_t* pixels = new uint8_t[8]{255, 0, 0, 255, 0, 255, 0, 128};
    sptr<orv::Texture*> texture(new rendertest::CpuTexture(pixels, 2, 1));
    sptr<Object2D*> sprite = Object2D::CreateSprite({});
    const orv::Vector2 canvasSize = camera->GetCanvas()->size;
    // Normalised scale 2: the quad's half size of 0.5 becomes the whole half canvas.
    sprite->GetTransform2D().SetUiScale(canvasSize.x, canvasSize.y);
    sprite->renderers2D[0]->GetMaterial()->SetTexture("tex", texture);
    const struct {
        orv::Vector2 cursor;
        float threshold;
        bool captured, over;
    } cases[] = {
        {{-0.5f, 0.0f}, 1.0f, false, true},   // the opaque texel
        {{0.5f, 0.0f}, 1.0f, false, false},   // the half-transparent texel
        {{0.5f, 0.0f}, 0.5f, false, true},    // 128/255 passes a threshold of one half
        {{-0.5f, 0.0f}, 1.0f, true, false},   // captured by the console: the centre, on the right texel
    };
    // Each case is checked twice, once through the material's "tex" property and once with the
    // texture passed in directly and an empty property name.
    for (const auto& c : cases) {
        window.input.cursorNdc = c.cursor;
        window.input.captured = c.captured;
        // With the sprite spanning the canvas, a cursor x of -0.5 lands on the left texel and 0.5
        // on the right one; the right texel's alpha of 128 fails a threshold of 1 but passes one
        // of 0.5.
        EXPECT_EQ(sprite->IsMouseOverOpaque(false, c.threshold, {}, "tex"), c.over)
            << c.cursor.x << ", " << c.cursor.y << " threshold " << c.threshold;
        EXPECT_EQ(sprite->IsMouseOverOpaque(false, c.threshold, texture, ""), c.over) << "the texture given";
    }
    // Input is cleared so that the captured flag from the last case does not carry over into the
    // box test.
    window.input = {};
    window.input.cursorNdc = {0.9f, 0.0f};
    // A threshold of 0.1 would pass either texel, so the false result here can come only from the
    // cursor at 0.9 lying outside the shrunken box.
    sprite->GetTransform2D().SetUiScale(canvasSize.x / 4, canvasSize.y / 4);  // now x -0.25..0.25
    EXPECT_FALSE(sprite->IsMouseOverOpaque(false, 0.1f, texture, "")) << "outside the box";
}

// The object has no Renderer2D, and the result is false even with a threshold of zero.
TEST_F(SpriteTest, AnObjectWithoutA2DRendererIsNeverUnderTheCursor) {
    auto bare = Object2D::Create("bare");
    EXPECT_FALSE(bare->IsMouseOverOpaque(false, 0.0f, {}, "tex"));
}

}  // namespace
