// The UI button without a device: its uniform block's layout, the corner layout, the
// rounded-rectangle hit test and the hover easing.
#include <gtest/gtest.h>

#include <cstddef>

#include "scene/Object2D.h"
#include "tests/render/SpriteFixture.h"
#include "ui/Button.h"

namespace orv::ui {
namespace {

using Block = Button::buttonUBO_s;

TEST(ButtonTest, TheBlockPutsEveryFloatInItsOwn16ByteSlot) {
    EXPECT_EQ(sizeof(Block), 144u);
    EXPECT_EQ(offsetof(Block, columnEdges), 0u);
    EXPECT_EQ(offsetof(Block, ratio), 64u);
    EXPECT_EQ(offsetof(Block, rowEdges), 80u);
    EXPECT_EQ(sizeof(Button::PaddedFloat), 16u);
}

TEST(ButtonTest, CornerLayoutKeepsCornersWithinHalfTheButton) {
    struct Case {
        float edgeSize, ratio;
        float columns[3], rows[3];
    };
    const Case cases[] = {
        {0.5f, 1.0f, {0, 0.25f, 0.75f}, {0, 0.25f, 0.75f}},
        {0.5f, 2.0f, {0, 0.125f, 0.875f}, {0, 0.25f, 0.75f}},
        {2.0f, 1.0f, {0, 0.5f, 0.5f}, {0, 0.5f, 0.5f}},  // capped at half the button
        {1.0f, 4.0f, {0, 0.125f, 0.875f}, {0, 0.5f, 0.5f}},
        {0.0f, 1.0f, {0, 0, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "edge " << c.edgeSize << " ratio " << c.ratio);
        const Block block = Button::Layout(c.edgeSize, c.ratio);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(block.columnEdges[i].value, c.columns[i]);
            EXPECT_FLOAT_EQ(block.rowEdges[i].value, c.rows[i]);
        }
        EXPECT_EQ(block.columnEdges[3].value, 0.0f);
        EXPECT_EQ(block.rowEdges[3].value, 0.0f);
        EXPECT_EQ(block.ratio.value, c.ratio);
    }
}

TEST(ButtonTest, HitTestFollowsTheRoundedRectangle) {
    // A button centred at (0.5, 0) of size 1 x 0.5 (half-canvas units): u, v in 0..1 map to
    // x = u, y = (v - 0.5) / 2.
    const Vector2 centre{0.5f, 0.0f}, size{1.0f, 0.5f};
    auto at = [](float u, float v) { return Vector2{u, (v - 0.5f) * 0.5f}; };
    struct Case {
        const char* what;
        float edgeSize;
        Vector2 point;
        bool rectangleOnly, hits;
    };
    const Case cases[] = {
        {"the left border", 0.5f, at(0.0f, 0.5f), false, false},
        {"the top border", 0.5f, at(0.5f, 1.0f), true, false},
        {"outside", 0.5f, Vector2{1.2f, 0.0f}, true, false},
        // Top-left corner cell: u 0..0.25, v 0.75..1; cell coordinates (0.1, 0.9) and (0.5, 0.5).
        {"near the outer corner", 0.5f, at(0.025f, 0.975f), false, false},
        {"near the outer corner, rectangle only", 0.5f, at(0.025f, 0.975f), true, true},
        {"corner cell middle", 0.5f, at(0.125f, 0.875f), false, true},
        {"bottom-right outer corner", 0.5f, at(0.99f, 0.01f), false, false},
        {"top middle cell", 0.5f, at(0.5f, 0.99f), false, true},
        {"left middle cell", 0.5f, at(0.01f, 0.5f), false, true},
        {"centre cell", 0.5f, at(0.5f, 0.5f), false, true},
        {"right middle cell", 0.5f, at(0.99f, 0.5f), false, true},
        {"bottom middle cell", 0.5f, at(0.5f, 0.01f), false, true},
        {"no corners: the outer corner", 0.0f, at(0.001f, 0.999f), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Button::HitTest(Button::Layout(c.edgeSize, 1.0f), centre, size, c.point, c.rectangleOnly), c.hits);
    }
    // Zero-size corner cells reached exactly: a plain cell, nothing divided by zero.
    Block square = Button::Layout(0.0f, 1.0f);
    square.columnEdges[2].value = 0.9f;  // a right column with width
    square.rowEdges[1].value = 0.1f;     // a bottom row reachable while the top row is 0 tall
    EXPECT_TRUE(Button::HitTest(square, centre, size, at(0.95f, 0.05f), false));
}

TEST(ButtonTest, HoverEasesWithinZeroToOne) {
    float hover = 0.0f;
    for (int frame = 0; frame < 2; ++frame) hover = Button::EaseHover(hover, true, 0.05);
    EXPECT_EQ(hover, 1.0f) << "1 after 0.1 s";
    hover = Button::EaseHover(hover, true, 0.5);
    EXPECT_EQ(hover, 1.0f) << "stays";
    hover = Button::EaseHover(hover, false, 0.03);
    EXPECT_NEAR(hover, 0.7f, 1e-6f);
    hover = Button::EaseHover(hover, false, 1.0);
    EXPECT_EQ(hover, 0.0f) << "never below 0";
    EXPECT_EQ(Button::EaseHover(0.0f, false, 0.05), 0.0f);
}

// The hit area is measured in half-canvas units, whatever the canvas's size in UI units.
using ButtonCanvasTest = rendertest::SpriteFixture;

TEST_F(ButtonCanvasTest, HitAreaFollowsTheElementOnALargeCanvas) {
    sptr<Object2D*> sprite = Object2D::CreateSprite({});
    const Vector2 canvasSize = camera->GetCanvas()->size;
    ASSERT_GT(canvasSize.x, 2.0f);
    sprite->GetTransform2D().SetUiScale(canvasSize.x / 4, canvasSize.y / 4);  // -0.25..0.25
    sprite->GetTransform2D().SetNormalizedPosition(0.5f, 0.0f);             // 0.25..0.75 in x
    Button button;
    button.owner = sprite.Get();
    button.ubo.data = Button::Layout(0.5f, 1.0f);
    EXPECT_TRUE(button.HitTest({0.5f, 0.0f}, false));
    EXPECT_TRUE(button.HitTest({0.7f, 0.0f}, false));
    EXPECT_FALSE(button.HitTest({0.1f, 0.0f}, false));
    EXPECT_FALSE(button.HitTest({0.5f, 0.3f}, true));
    button.owner = nullptr;
}

}  // namespace
}  // namespace orv::ui
