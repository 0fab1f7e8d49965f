// The map editor without a device, through scripted input: the grid size, which tile a stroke
// places, rectangles and their preview, paint mode, the hovered tile (negative tiles and side
// faces), the see-all switch, and what disabling resets.
#include <gtest/gtest.h>

#include "apps/tilegame/MapEditor.h"
#include "devtools/DebugDraw.h"
#include "scene/Transform3D.h"
#include "tests/tilegame/GameTestSupport.h"

namespace tq::test {
namespace {

int32_t appliedDim = 0;
void NoEditorObjects(MapEditor&) {}
void RecordGridSize(MapEditor&, int32_t size) { appliedDim = size; }

// Chunk (0, 0) of floor, the player on (20, 20), tq::camera straight above the editor's focus
// (the player's tile) looking down, and an enabled editor in rectangle mode.
class MapEditorTest : public PlayerInputTest {
protected:
    void SetUp() override {
        PlayerInputTest::SetUp();
        savedCalls = MapEditor::calls;
        MapEditor::calls = {&NoEditorObjects, &RecordGridSize};
        FloorChunk(0, 0);
        MakePlayer(20, 20);
        tq::camera = camera;
        cameraPivot = orv::sptr<orv::Transform*>(new orv::Transform3D());
        editor = std::make_unique<MapEditor>();
        editor->SetEnabled(true);
        LookDownFromFocus();
    }
    void TearDown() override {
        editor.reset();
        cameraPivot = nullptr;
        tq::camera = nullptr;
        orv::Debug::DestroyDrawing();
        MapEditor::calls = savedCalls;
        PlayerInputTest::TearDown();
    }

    // The pivot on the focus and the camera 8 units above it, looking straight down.
    void LookDownFromFocus() {
        cameraPivot->SetLocalPositionX(editor->focus.x);
        cameraPivot->SetLocalPositionZ(editor->focus.y);
        camera->GetTransform().SetPosition(editor->focus.x, 8.0f, editor->focus.y);
        camera->GetTransform().SetRotation(orv::Quaternion::Euler(-90.0f, 0.0f, 0.0f));
        camera->UpdateView(true);
    }
    // The cursor over the centre of world tile (x, y).
    void PointAt(int x, int y) {
        const orv::Vector4 ndc = camera->WorldToScreenPoint({float(x), 0.0f, float(y)});
        source.cursor = {(ndc.x + 1.0f) / 2.0f * 640.0f, (1.0f - ndc.y) / 2.0f * 480.0f};
    }
    // One frame of the editor with the mouse buttons given held (GLFW button numbers).
    void EditorFrame(const std::vector<int>& buttons = {}) {
        source.heldButtons = {buttons.begin(), buttons.end()};
        Input::Update(0, 1.0 / 60.0);
        orv::Debug::ClearDraw();
        editor->Update();
        ++Orv::frameCount;
    }
    uint16_t TileAt(int x, int y) { return world->GetTile(x, y)->id; }
    // How many tiles of the block x0..x1, y0..y1 hold `id`.
    int CountTiles(int x0, int x1, int y0, int y1, uint16_t id) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) n += TileAt(x, y) == id;
        return n;
    }

    std::unique_ptr<MapEditor> editor;

private:
    MapEditor::Calls savedCalls{};
};

constexpr int L = GLFW_MOUSE_BUTTON_LEFT, R = GLFW_MOUSE_BUTTON_RIGHT;

TEST_F(MapEditorTest, GridSizesAreOdd) {
    EXPECT_EQ(editor->gridSize, 11) << "built with 10";
    EXPECT_EQ(appliedDim, 11);
    editor->ResizeGrid(7);
    EXPECT_EQ(editor->gridSize, 7);
    EXPECT_EQ(appliedDim, 7);
}

TEST_F(MapEditorTest, AStrokeKeepsTheButtonThatStartedIt) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> frames;
        bool primary;  // primaryActive after the last frame
    };
    const Case cases[] = {
        {"right, then left as well", {{R}, {R, L}}, false},
        {"right released while left is down", {{R}, {R, L}, {L}}, true},
        {"both after a right stroke", {{R}, {}, {L, R}}, false},
        {"left, then right as well", {{L}, {L, R}}, true},
        {"both from rest", {{L, R}}, true},
    };
    PointAt(25, 25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->SetEnabled(false);
        editor->SetEnabled(true);
        for (const auto& buttons : c.frames) EditorFrame(buttons);
        EXPECT_EQ(editor->primaryActive, c.primary);
        const orv::Color brush = c.primary ? editor->primaryColor : editor->secondaryColor;
        EXPECT_EQ(editor->brushColor.r, brush.r);
        EditorFrame();
    }
}

TEST_F(MapEditorTest, ARectangleFillsOnReleaseWithItsPreviewWhileDragged) {
    PointAt(3, 7);
    EditorFrame({L});
    PointAt(1, 2);
    EditorFrame({L});
    const auto& cubes = orv::Debug::GetDrawing().cubes;
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_EQ(cubes[0].position, (orv::Vector3{2.0f, 0.5f, 4.5f}));
    EXPECT_EQ(cubes[0].scale, (orv::Vector3{3.0f, 1.01f, 6.0f}));
    EXPECT_EQ(cubes[0].color.r, editor->primaryColor.r);
    EXPECT_EQ(CountTiles(1, 3, 2, 7, kWall), 0) << "nothing placed while dragging";
    EditorFrame();
    EXPECT_EQ(CountTiles(0, 4, 1, 8, kWall), 18) << "x 1..3, y 2..7 and nothing around";
    EXPECT_EQ(CountTiles(1, 3, 2, 7, kWall), 18);
    EXPECT_EQ(editor->rectStart, (orv::Vector2Int{0, 0}));
    EXPECT_TRUE(orv::Debug::GetDrawing().cubes.empty());
}

TEST_F(MapEditorTest, ADragEndingOverNoTileFillsNothing) {
    PointAt(5, 5);
    EditorFrame({R});
    PointAt(-3, 5);  // west of the only chunk
    EditorFrame({R});
    EditorFrame();
    EXPECT_EQ(CountTiles(0, 6, 4, 6, kFloor), 21);
    EXPECT_EQ(editor->rectStart, (orv::Vector2Int{5, 5})) << "the corners stay until the next press";
}

TEST_F(MapEditorTest, ThePointerOverTheMenuEndsADragWithThePrimaryTile) {
    PointAt(5, 5);
    EditorFrame({R});
    PointAt(6, 6);
    EditorFrame({R});
    const orv::Color brush = editor->brushColor;
    editor->pointerOverMenu = 1;
    EditorFrame({R});
    EXPECT_EQ(CountTiles(5, 6, 5, 6, editor->primaryTile), 4) << "filled with the primary tile";
    EXPECT_EQ(editor->brushColor.r, brush.r) << "the brush keeps its colour";
    EditorFrame({R});
    EXPECT_EQ(CountTiles(5, 6, 5, 6, editor->primaryTile), 4) << "no placing over the menu";
}

TEST_F(MapEditorTest, PaintModeWritesEveryHeldFrame) {
    editor->brushMode = MapEditor::Paint;
    PointAt(5, 5);
    EditorFrame({L});
    EXPECT_EQ(TileAt(5, 5), editor->primaryTile);
    PointAt(6, 5);
    EditorFrame({R});
    EXPECT_EQ(TileAt(6, 5), editor->secondaryTile) << "a new stroke with the right button";
    PointAt(7, 5);
    EditorFrame();
    EXPECT_EQ(TileAt(7, 5), kFloor) << "nothing without a button";
}

TEST_F(MapEditorTest, TheMiddleButtonPansAgainstTheMouseByTheCameraDistance) {
    source.cursor = {300.0f, 200.0f};
    EditorFrame({GLFW_MOUSE_BUTTON_MIDDLE});
    const orv::Vector2 start = editor->focus;
    source.cursor = {310.0f, 195.0f};  // 10 pixels right, 5 up
    EditorFrame({GLFW_MOUSE_BUTTON_MIDDLE});
    const float z = camera->GetLocalPositionZ();  // unparented here: its distance is its own z
    EXPECT_FLOAT_EQ(editor->focus.x, start.x - 0.003f * 10.0f * z);
    EXPECT_FLOAT_EQ(editor->focus.y, start.y + 0.003f * 5.0f * z);
    EXPECT_FLOAT_EQ(cameraPivot->GetLocalPosition().x, editor->focus.x) << "the pivot follows the focus";
    source.cursor = {330.0f, 195.0f};
    const orv::Vector2 held = editor->focus;
    EditorFrame();
    EXPECT_EQ(editor->focus, held) << "no panning without the middle button";
}

TEST(MapEditorHover, HitPointsGiveTheTileUnderThemNegativeAndPositiveAlike) {
    struct Case {
        orv::Vector3 point, normal;
        orv::Vector2Int tile;
    };
    const Case cases[] = {
        {{-1.7f, 0, 3.2f}, {0, 1, 0}, {-2, 3}},
        {{-0.7f, 0, -0.7f}, {0, 1, 0}, {-1, -1}},
        {{-0.3f, 0, -1.7f}, {0, 1, 0}, {0, -2}},
        {{0.3f, 0, 0.3f}, {0, 1, 0}, {0, 0}},
        {{0.7f, 0, 0.7f}, {0, 1, 0}, {1, 1}},
        // Side faces of chunk boxes, entered from outside: the tile behind the face.
        {{-0.5001f, 0, 4.0f}, {-1, 0, 0}, {0, 4}},    // west face of chunk (0, 0)
        {{63.5001f, 0, 4.0f}, {1, 0, 0}, {63, 4}},    // its east face
        {{-0.4999f, 0, 4.0f}, {1, 0, 0}, {-1, 4}},    // east face of chunk (-1, 0)
        {{-64.5001f, 0, 4.0f}, {-1, 0, 0}, {-64, 4}}, // its west face
        {{4.0f, 0, -0.5001f}, {0, 0, -1}, {4, 0}},    // north face of chunk (0, 0)
        {{4.0f, 0, -0.4999f}, {0, 0, 1}, {4, -1}},    // south face of chunk (0, -1)
    };
    for (const Case& c : cases) {
        orv::RayHit hit;
        hit.point = c.point;
        hit.normal = c.normal;
        EXPECT_EQ(TileOfHit(hit), c.tile) << "at " << c.point.x << ", " << c.point.z;
    }
}

TEST_F(MapEditorTest, TheHoveredTileFollowsThePointerOnNegativeChunksToo) {
    FloorChunk(-1, -1);
    for (const orv::Vector2Int tile : {orv::Vector2Int{-1, -2}, {-2, -1}, {0, 0}, {12, 30}}) {
        PointAt(tile.x, tile.y);
        Input::Update(0, 1.0 / 60.0);
        EXPECT_EQ(editor->GetHoveredTile(), tile);
    }
    PointAt(-3, 5);
    Input::Update(0, 1.0 / 60.0);
    EXPECT_EQ(editor->GetHoveredTile(), kNoTile) << "no chunk there";
}

TEST_F(MapEditorTest, SeeAllTurnsOnFarFromThePlayerAndOffNearItOnce) {
    struct Step {
        orv::Vector2 focus;
        bool seeAll;
        bool recomputed;
    };
    const Step steps[] = {
        {{24.0f, 20.0f}, false, false},  // 4 tiles away
        {{26.0f, 20.0f}, true, true},    // 6 away: on
        {{30.0f, 30.0f}, true, false},   // still far: no change
        {{25.0f, 20.0f}, false, true},   // 5 away: off
        {{23.0f, 23.0f}, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "focus " << s.focus.x << ", " << s.focus.y);
        editor->focus = s.focus;
        player->vision[0] = -1.0f;  // a recomputation overwrites it
        EditorFrame();
        EXPECT_EQ(player->seeAll, s.seeAll);
        EXPECT_EQ(player->vision[0] != -1.0f, s.recomputed);
    }
}

TEST_F(MapEditorTest, DisablingResetsTheDragTheStrokeAndTheFocus) {
    player->seeAll = true;
    PointAt(5, 5);
    EditorFrame({R});
    ASSERT_TRUE(editor->wasHeld);
    editor->SetEnabled(false);
    EXPECT_FALSE(editor->wasHeld);
    EXPECT_TRUE(editor->primaryActive);
    EXPECT_EQ(editor->rectStart, (orv::Vector2Int{0, 0}));
    EXPECT_EQ(editor->rectEnd, (orv::Vector2Int{0, 0}));
    EXPECT_EQ(editor->focus, (orv::Vector2{0, 0}));
    EXPECT_FALSE(player->seeAll);
    PointAt(5, 5);
    EditorFrame({L});
    EXPECT_FALSE(editor->wasHeld) << "a disabled editor does nothing";
}

}  // namespace
}  // namespace tq::test
