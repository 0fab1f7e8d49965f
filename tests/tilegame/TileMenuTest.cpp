// The map editor's tile menu without a device: icon layout and wrapping, the selection colours
// by clicks, a left and a right click in one frame, the rebuild on a camera resize, and a markup
// without "button_tile" (no resources here: the markup is empty).
#include <gtest/gtest.h>

#include <memory>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Game.h"
#include "apps/tilegame/MapEditor.h"
#include "apps/tilegame/Tile.h"
#include "gpu/PipelineRegistry.h"
#include "render/Renderer2D.h"
#include "scene/TransformGpu.h"
#include "tests/shared/WidgetFixture.h"

namespace tq::test {
namespace {

void LoadScreenOnly(MapEditor& editor) { editor.ui.Load(); }
void NoGrid(MapEditor&, int32_t) {}

// A UI camera 648 x 540 pixels (a canvas 1.2 units wide), the tile list (5 definitions) and an
// enabled editor whose only GPU part is its screen; each frame runs the listeners, then the
// editor.
class TileMenuTest : public appui::test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        if (Tile::tileList.empty()) Tile::Init();
        Chunk::BuildMeshParts();
        Graphics::pipelineRegistry[".engine/color_sprite"].pipeline.reset(rendertest::MakePipeline(SpriteSpec()).release());
        uiCamera = orv::Camera::Create(648, 540, 0);
        uiCamera->Resize(648, 540);
        savedCalls = MapEditor::calls;
        MapEditor::calls = {&LoadScreenOnly, &NoGrid};
        // The previews' material is set on their renderers: its described pipeline counts as
        // holding the transform block (no slots to bind without a device).
        savedHasTransformBlock = orv::TransformGpu::hasTransformBlock;
        orv::TransformGpu::hasTransformBlock = [](orv::Pipeline*) { return true; };
        orv::ResetLogForTests();
        editor = std::make_unique<MapEditor>();
        editor->SetEnabled(true);
        widgets.push_back([this] { editor->Update(); });
    }
    void TearDown() override {
        widgets.clear();
        editor.reset();
        MapEditor::calls = savedCalls;
        orv::TransformGpu::hasTransformBlock = savedHasTransformBlock;
        uiCamera = nullptr;
        orv::Pipeline& sprite = *Graphics::pipelineRegistry[".engine/color_sprite"].pipeline;
        for (orv::DescriptorSetHandle& set : sprite.descriptorSets) vk::FreeDescriptorSet(set);
        sprite.descriptorSets.clear();
        WidgetFixture::TearDown();
        Graphics::pipelineRegistry.erase(".engine/color_sprite");
    }

    MapEditor::UI& Menu() { return editor->ui; }
    // Whether an error logged since SetUp contains `part`.
    static bool Logged(const std::string& part) {
        const auto history = orv::Debug::CopyErrorHistory();
        for (size_t i = 0; i < history.Count(); ++i)
            if (history.At(i).find(part) != std::string::npos) return true;
        return false;
    }
    orv::Color FrameColorOf(int index) {
        return orv::Renderer2D::FirstOf(*Menu().icons[size_t(index)].frame)->GetMaterial()->GetPushConstantColor("color");
    }
    void ExpectColor(int index, const orv::Color& expected) {
        const orv::Color got = FrameColorOf(index);
        EXPECT_NEAR(got.r, expected.r, 1e-4f) << "icon " << index;
        EXPECT_NEAR(got.g, expected.g, 1e-4f) << "icon " << index;
        EXPECT_NEAR(got.b, expected.b, 1e-4f) << "icon " << index;
    }
    // Presses and releases `buttons` (GLFW mouse buttons) over icon `index`.
    void Click(int index, std::initializer_list<int> buttons) {
        PointAt(PointIn(Menu().icons[size_t(index)].frame, 0.0f, 0.0f));
        source.heldButtons = buttons;
        Frame();
        source.heldButtons.clear();
        Frame();
    }

    std::unique_ptr<MapEditor> editor;

private:
    MapEditor::Calls savedCalls{};
    bool (*savedHasTransformBlock)(orv::Pipeline*) = nullptr;
};

constexpr int L = GLFW_MOUSE_BUTTON_LEFT, R = GLFW_MOUSE_BUTTON_RIGHT;

TEST_F(TileMenuTest, IconsFillRowsThatWrapAtTheCanvasWidth) {
    ASSERT_EQ(Tile::tileList.size(), 5u);
    ASSERT_NEAR(Menu().tilesCanvas->GetUnitSize().x, 1.2f, 1e-5f);
    Frame();  // the first update lays the menu out again
    const orv::Vector2 expected[] = {{0.5f, -0.225f}, {0.75f, -0.225f}, {1.0f, -0.225f}, {0.5f, -0.475f}, {0.75f, -0.475f}};
    ASSERT_EQ(Menu().icons.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const orv::Vector3 at = Menu().icons[i].frame->GetTransform2D().GetUiPosition();
        EXPECT_FLOAT_EQ(at.x, expected[i].x) << "icon " << i;
        EXPECT_FLOAT_EQ(at.y, expected[i].y) << "icon " << i;
        EXPECT_EQ(Menu().icons[i].tile, i);
        ExpectColor(int(i), MapEditor::UI::kWhite);  // nothing clicked yet
    }
    EXPECT_EQ(editor->primaryTile, 2) << "the editor starts with definitions 2 and 1";
    EXPECT_EQ(editor->secondaryTile, 1);
}

TEST_F(TileMenuTest, ClicksSelectTilesAndColourTheirFrames) {
    Frame();
    struct Step {
        int icon;
        std::initializer_list<int> buttons;
        std::vector<orv::Color> colors;  // of icons 0..2 afterwards
    };
    const orv::Color W = MapEditor::UI::kWhite, P = MapEditor::UI::kPrimaryColor, S = MapEditor::UI::kSecondaryColor,
                     B = MapEditor::UI::kBothColor;
    const Step steps[] = {
        {0, {L}, {P, W, W}},
        {0, {R}, {B, W, W}},  // right on the primary: both
        {1, {L}, {S, P, W}},  // left elsewhere: the first keeps the secondary colour
        {2, {L, R}, {W, W, B}},  // both buttons in one frame
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "icon " << s.icon);
        Click(s.icon, s.buttons);
        for (int i = 0; i < 3; ++i) ExpectColor(i, s.colors[size_t(i)]);
    }
    EXPECT_EQ(editor->primaryTile, 2);
    EXPECT_EQ(editor->secondaryTile, 2);
    EXPECT_EQ(Menu().primaryIndex, 2);
}

TEST_F(TileMenuTest, ThePointerOverAnIconIsCounted) {
    Frame();
    PointAt(PointIn(Menu().icons[3].frame, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(editor->pointerOverMenu, 1);
    PointAt({0.9f, -0.9f});
    Frame();
    EXPECT_EQ(editor->pointerOverMenu, 0);
}

TEST_F(TileMenuTest, AResizeRebuildsTheMenuKeepingTheColours) {
    Frame();
    Click(1, {L});
    Click(3, {R});
    const orv::sptr<orv::Object2D*> before = Menu().icons[1].frame;
    editor->pointerOverMenu = 2;
    uiCamera->Resize(1296, 540);  // 2.4 units: one row
    Frame();
    EXPECT_NE(Menu().icons[1].frame.Get(), before.Get()) << "new frames";
    EXPECT_EQ(editor->pointerOverMenu, 0);
    ExpectColor(1, MapEditor::UI::kPrimaryColor);
    ExpectColor(3, MapEditor::UI::kSecondaryColor);
    ExpectColor(0, MapEditor::UI::kWhite);
    EXPECT_FLOAT_EQ(Menu().icons[4].frame->GetTransform2D().GetUiPosition().y, -0.225f);
    EXPECT_EQ(Menu().tilesCanvas->GetObjects().size(), 10u) << "five frames and five previews, the old ones gone";
}

TEST_F(TileMenuTest, AMarkupWithoutTheTileButtonIsLoggedAndTheMenuStillWorks) {
    EXPECT_TRUE(Logged("'ui/editor/ui.txt' has no element \"button_tile\""));
    Frame();
    Click(4, {L});
    EXPECT_EQ(editor->primaryTile, 4);
}

}  // namespace
}  // namespace tq::test
