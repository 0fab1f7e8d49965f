/*
 * Drives the map editor each frame: Update pans the focus with the middle button, moves the camera
 * pivot and grid, and raycasts chunk bounds to find the hovered tile. It then toggles the player's
 * see-all by the focus's distance and places tiles with the held button. Paint mode sets a tile on
 * every held frame; rectangle mode previews a cube while dragging and fills the rectangle on
 * release. wasHeld carries the button state from one frame to the next.
 */
#include "apps/tilegame/MapEditor.h"

#include <algorithm>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Game.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Tile.h"
#include "devtools/DebugDraw.h"
#include "render/Renderer3D.h"
#include "runtime/Input.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object3D.h"
#include "scene/Raycast.h"
#include "scene/Transform.h"

namespace tq {

orv::sptr<MapEditor*> mapEditor;

namespace {

constexpr int32_t kFirstGridSize = 10;
// Focus distance from the player (tiles) beyond which every tile counts as seen.
constexpr float kSeeAllDistance = 5.0f;
// Camera pan per pixel of mouse movement and unit of camera distance.
constexpr float kPanRate = 0.003f;
constexpr int kLeft = 0, kRight = 1, kMiddle = 2;
constexpr uint16_t kPrimaryDefinition = 2, kSecondaryDefinition = 1;

void EnableRenderer(const orv::sptr<orv::Object3D*>& object, bool on) {
    if (!object) return;
    if (auto renderer = object->GetComponent<orv::Renderer3D>(0)) renderer->SetEnabled(on);
}

}  // namespace

// Order matters: ui.editor is set before calls.make, whose default loads the screen, and the
// default applyGridSize returns at once without a grid, so ResizeGrid must follow make.
MapEditor::MapEditor() : player(tq::player) {
    primaryTile = Tile::Get(kPrimaryDefinition)->id;
    secondaryTile = Tile::Get(kSecondaryDefinition)->id;
    ui.editor = this;
    calls.make(*this);
    ResizeGrid(kFirstGridSize);
    brushMode = Rectangle;
    SetEnabled(false);
}

MapEditor::~MapEditor() {
    if (grid) grid.Destroy();
    if (highlight) highlight.Destroy();
}

void MapEditor::ResizeGrid(int32_t size) {
    // An even size grows by one, e.g. 10 becomes 11; gridSize keeps the odd value that is passed
    // on to applyGridSize.
    if (size % 2 == 0) ++size;
    gridSize = size;
    calls.applyGridSize(*this, size);
}

void MapEditor::RecomputeVision() {
    if (player) Player::ComputeVision(player, &player->vision, player->visionRadius, kNoTile);
}

void MapEditor::SetEnabled(bool on) {
    enabled = on;
    if (on) {
        if (player) focus = {float(player->tilePos.x), float(player->tilePos.y)};
    } else {
        // Disabling drops any drag in progress, so a later enable never commits a stale rectangle.
        wasHeld = false;
        primaryActive = true;
        rectStart = rectEnd = {0, 0};
        focus = {0, 0};
        if (player) player->seeAll = false;
        RecomputeVision();
    }
    EnableRenderer(highlight, on);
    EnableRenderer(grid, on);
    if (ui.canvas) ui.canvas->SetVisible(on, true);
}

// Example: focus (0, 0) with the player at (3, 4) gives distance 5, which is not above
// kSeeAllDistance, so seeAll stays off; vision is recomputed only when the flag flips.
void MapEditor::UpdateSeeAll() {
    if (!player) return;
    const orv::Vector2 at{float(player->tilePos.x), float(player->tilePos.y)};
    const float distance = orv::Vector2::Distance(focus, at);
    const bool seeAll = distance > kSeeAllDistance;
    if (seeAll == player->seeAll) return;
    player->seeAll = seeAll;
    RecomputeVision();
}

bool MapEditor::ReadButtons(uint16_t& tile) {
    tile = primaryTile;
    // Over a menu icon the buttons count as released, so a click on the menu never paints, and a
    // rectangle drag in progress commits.
    if (pointerOverMenu != 0) return false;
    const bool left = Input::GetMouseButton(kLeft, 0);
    const bool right = Input::GetMouseButton(kRight, 0);
    const bool held = left || right;
    // A stroke keeps the button that started it while that button stays down; otherwise the
    // left button wins.
    if (held && !((wasHeld && primaryActive && left) || (!primaryActive && right))) primaryActive = left;
    tile = primaryActive ? primaryTile : secondaryTile;
    brushColor = primaryActive ? primaryColor : secondaryColor;
    return held;
}

// Example: a drag from (2, 5) to (4, 3) gives min (2, 3) and max (4, 5), a cube centred at (3,
// 0.5, 4) sized (3, 1.01, 3), and nine tiles filled on release.
bool MapEditor::RectangleStroke(orv::Vector2Int hovered, bool held, uint16_t tile) {
    if (held && !wasHeld) rectStart = hovered;
    rectEnd = hovered;
    // The fill happens on the first frame with no button held, at the tile hovered then.
    const bool commit = !held && wasHeld;
    const orv::Vector2Int min{std::min(rectStart.x, rectEnd.x), std::min(rectStart.y, rectEnd.y)};
    const orv::Vector2Int max{std::max(rectStart.x, rectEnd.x), std::max(rectStart.y, rectEnd.y)};
    if (commit) {
        for (int x = min.x; x <= max.x; ++x)
            for (int y = min.y; y <= max.y; ++y) dimension->SetTile(x, y, Tile::Get(tile)->id);
        rectStart = rectEnd = {0, 0};
    } else if (held) {
        orv::Debug::SetColor(brushColor);
        const orv::Vector3 centre{float(min.x) + float(max.x - min.x) / 2.0f, 0.5f,
                                  float(min.y) + float(max.y - min.y) / 2.0f};
        const orv::Vector3 size{float(max.x - min.x + 1), 1.01f, float(max.y - min.y + 1)};
        orv::Debug::DrawCube(centre, size, {0.0f, 0.0f, 0.0f});
    }
    return commit;
}

void MapEditor::Update() {
    if (!enabled) return;
    ui.Update();
    // Panning scales with camera distance: 100 pixels to the right at z = 10 moves focus.x by
    // -0.003 * 100 * 10 = -3.
    if (camera && Input::GetMouseButton(kMiddle, 0)) {
        const orv::Vector2 d = Input::GetMouseDelta();
        const float z = camera->GetLocalPositionZ();
        focus.x += -kPanRate * d.x * z;
        focus.y += kPanRate * d.y * z;
    }
    if (cameraPivot) {
        cameraPivot->SetLocalPositionX(focus.x);
        cameraPivot->SetLocalPositionZ(focus.y);
    }
    const orv::Vector2Int hovered = GetHoveredTile();
    UpdateSeeAll();
    if (grid) grid->GetTransform3D().SetPosition(float(hovered.x), 0.0f, float(hovered.y));

    uint16_t tile = primaryTile;
    const bool held = ReadButtons(tile);
    bool commit = false;
    if (hovered != kNoTile && dimension) {
        if (brushMode == Paint) {
            if (held) {
                // Paint mode commits on every held frame, so dirty chunks are rebuilt on each
                // frame of the stroke.
                dimension->SetTile(hovered.x, hovered.y, tile);
                commit = true;
            }
        } else if (brushMode == Rectangle) {
            commit = RectangleStroke(hovered, held, tile);
        }
    }
    if (commit) dimension->RebuildDirtyChunks();
    // Stored last, because next frame's ReadButtons and RectangleStroke compare against this
    // frame's state.
    wasHeld = held;
}

orv::Vector2Int MapEditor::GetHoveredTile() {
    orv::Vector2Int tile = kNoTile;
    if (camera && dimension) {
        orv::Ray ray = orv::ScreenPointToRay(camera, Input::GetMouseNDC(0));
        std::vector<orv::AABB> bounds;
        bounds.reserve(dimension->chunks.size());
        for (const Chunk* chunk : dimension->chunks) bounds.push_back(chunk->bounds);
        // Every hit, sorted: the nearest chunk wins even when it comes later in the list.
        std::vector<orv::RayHit> hits;
        if (orv::Raycast(ray, bounds, hits, true)) tile = TileOfHit(hits.front());
    }
    if (highlight) {
        auto renderer = highlight->GetComponent<orv::Renderer3D>(0);
        if (tile != kNoTile) {
            highlight->GetTransform3D().SetPosition(float(tile.x), -0.5f, float(tile.y));
            if (renderer) renderer->SetMesh(player ? player->floorMarkMesh : orv::sptr<orv::Mesh*>());
        } else if (renderer) {
            renderer->SetMesh({});
        }
    }
    return tile;
}

}  // namespace tq
