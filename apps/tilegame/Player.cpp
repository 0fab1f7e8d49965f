/*
 * Runs the player each frame. Update reads the pause, step and zoom input, moves one tile,
 * recentres the dimension and recomputes the vision grid. HandleInput then picks the hover and
 * target tiles from a mouse ray and refreshes southWallRow. PickHover filters its hits with the
 * southWallRow left by the previous HandleInput and checks tiles against the vision grid, so
 * Update then HandleInput is the expected order each frame. GPU work goes through the static Calls
 * table, which tests can replace.
 */
#include "apps/tilegame/Player.h"

#include <algorithm>
#include <cmath>

#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Game.h"
#include "apps/tilegame/Tile.h"
#include "core/Quaternion.h"
#include "runtime/FramePacing.h"
#include "runtime/Input.h"
#include "runtime/WindowCallbacks.h"
#include "scene/Camera.h"
#include "scene/Object3D.h"
#include "scene/Transform.h"

namespace tq {

Player::Player(orv::sptr<orv::Camera*> followCamera) : camera(std::move(followCamera)) {
    // The player is updated by the game itself, never by its dimension's entity pass.
    auto& listed = dimension->entities;
    listed.erase(std::remove(listed.begin(), listed.end(), static_cast<Entity*>(this)), listed.end());
    hoverTile = targetTile = {0, 0};
    // The camera sits 3 units out along its local z from the pivot; UpdateZoom later keeps that
    // distance within 1..20.
    if (camera) camera->GetTransform().SetLocalPositionZ(3.0f);
    if (cameraPivot) cameraPivot->SetRotation(orv::Quaternion::Euler(-45.0f, 0.0f, 0.0f));
    if (object) {
        object->GetTransform3D().SetPositionZ(0.0f);
        object->SetOriginY(-0.5f);
    }
    motion.height = 0.001f;
    calls.make(*this);
}

Player::~Player() {
    // Meshes and materials are released before the highlight objects are destroyed; handles that
    // are already empty are skipped.
    wallMarkMesh = floorMarkMesh = fadeMesh = nullptr;
    hoverMaterial = targetMaterial = fadeMaterial = nullptr;
    for (auto* handle : {&hoverHighlight, &targetHighlight, &targetFade})
        if (*handle) handle->Destroy();
    light = nullptr;
    camera = nullptr;
}

void Player::Update(int index) {
    if (Input::GetKeyDown(Input::F11)) Orv::SetFullscreen(!Orv::GetFullscreen(0), 0);
    if (Input::GetKeyDown(Input::Escape)) {
        paused = !paused;
        pauseMenu.SetOpen(paused);
    }
    if (paused) return;
    // GetKeyDown fires once per press, so each press is at most one step. Opposite keys pressed in
    // the same frame cancel out, and one key on each axis gives a diagonal step.
    int dx = 0, dy = 0;
    if (Input::GetKeyDown(Input::W)) dy -= 1;
    if (Input::GetKeyDown(Input::S)) dy += 1;
    if (Input::GetKeyDown(Input::A)) dx -= 1;
    if (Input::GetKeyDown(Input::D)) dx += 1;
    bool stepped = false;
    // Only the target tile is tested: a diagonal step passes between walls touching at a corner.
    if ((dx != 0 || dy != 0) && CanMoveTo(tilePos.x + dx, tilePos.y + dy)) {
        MoveTo(tilePos.x + dx, tilePos.y + dy);
        dimension->SetCentre(tilePos.x, tilePos.y, false);
        ComputeVision(this, &vision, visionRadius, kNoTile);
        stepped = true;
    }
    // Written every frame, stepped or not. The shift divides by 64 rounding down: tile 130 gives
    // 2, and tile -1 gives -1.
    dimension->centre = {tilePos.x >> 6, tilePos.y >> 6};
    UpdateZoom();
    CreatureEntity::Update(index);
    if (cameraPivot) cameraPivot->SetPosition(orv::Vector3{motion.drawPos.x, 0.0f, motion.drawPos.y} + orv::Vector3{0, 0.5f, 0});
    if (object) object->GetTransform3D().SetRotation(orv::Quaternion::Euler(-45.0f, 0.0f, 0.0f));
    calls.placeLight(*this);
    if (stepped) NotifyEntities();
    // The last listed entity on the player's tile that provides a standing offset wins; with none
    // there, standingOffset keeps its previous value.
    for (Entity* entity : dimension->entities) {
        auto* renderable = dynamic_cast<RenderableEntity*>(entity);
        if (!renderable || !(renderable->tilePos == tilePos)) continue;
        if (auto* offset = dynamic_cast<IAffectsStandingOffset*>(entity)) standingOffset = offset->standingOffset;
    }
    if (object) object->GetTransform3D().SetPosition(object->GetTransform3D().GetPosition() + standingOffset);
}

void Player::UpdateZoom() {
    if (!camera) return;
    // The distance is kept negated: at z 3 a scroll of +2 gives d = -3 + 1 = -2, so z becomes 2
    // and the camera moves closer; the clamp bounds z to 1..20.
    const float d = std::clamp(-camera->GetLocalPositionZ() + 0.5f * Input::GetScroll(), -20.0f, -1.0f);
    camera->GetTransform().SetLocalPositionZ(-d);
}

void Player::Refresh() { ComputeVision(this, &vision, visionRadius, kNoTile); }

void Player::SetTilePosition(int x, int y) {
    CreatureEntity::SetTilePosition(x, y);
    dimension->SetCentre(x, y, true);
    ComputeVision(this, &vision, visionRadius, kNoTile);
}

bool Player::CanMoveTo(int x, int y) { return noclip || CreatureEntity::CanMoveTo(x, y); }

bool Player::Sees(orv::Vector2Int tile) const {
    const int r = visionRadius;
    const int dx = tile.x - tilePos.x, dy = tile.y - tilePos.y;
    if (dx < -r || dx > r || dy < -r || dy > r) return false;
    // The index is column-major in dx: with r 5 the side is 11, and the player's own tile (0, 0)
    // is 5 x 11 + 5 = 60, the middle of 121 entries. The size check also covers an empty grid.
    const size_t i = size_t((dx + r) * (2 * r + 1) + (dy + r));
    return i < vision.size() && vision[i] > 0.0f;
}

bool Player::PickHover(bool& walkable) {
    walkable = false;
    hoverTile = kNoTile;
    if (!camera) return false;
    orv::Ray ray = orv::ScreenPointToRay(camera, Input::GetMouseNDC());
    ray.insideCountsAsHit = true;
    std::vector<orv::RayHit> hits;
    if (!Raycast(ray, &hits, true, dimension)) return false;
    // Pass over the hits on wall rows between the camera and the player; with no such row,
    // every hit but the last.
    const float spriteZ = object ? object->GetPositionZ() : float(tilePos.y);
    size_t i = 0;
    while (i + 1 < hits.size() && hits[i].point.z > spriteZ + southWallRow - 1.0f) ++i;
    const orv::RayHit& hit = hits[i];
    // Tile centres lie on integers, so floor(v + 0.5) rounds to the nearest one: 2.49 gives 2 and
    // 2.5 gives 3.
    orv::Vector2Int tile{int(std::floor(hit.point.x + 0.5f)), int(std::floor(hit.point.z + 0.5f))};
    // A side face selects the tile behind it.
    if (hit.normal.x != 0.0f) tile.x -= int(hit.normal.x);
    // int() truncates, so only normals of exactly ±1 on an axis shift the tile.
    if (hit.normal.z != 0.0f) tile.y -= int(hit.normal.z);
    if (!Sees(tile)) return false;
    hoverTile = tile;
    walkable = dimension->GetTile(tile.x, tile.y)->solid == 0;
    return true;
}

void Player::HandleInput() {
    if (paused) return;
    if (pickingEnabled) {
        bool walkable = false;
        const bool hoverValid = PickHover(walkable);
        if (Input::GetMouseButtonDown(0)) {
            if (hasTarget) {
                // With a target, a click on no valid tile or on the target itself clears it, and
                // any other valid tile moves it; without a target, only a valid tile sets one.
                if (!hoverValid || hoverTile == targetTile) {
                    hasTarget = false;
                    targetTile = kNoTile;
                } else {
                    targetTile = hoverTile;
                }
            } else if (hoverValid) {
                hasTarget = true;
                targetTile = hoverTile;
            }
        }
        // A target that drops out of sight, for example after a step, is cleared even without a
        // click.
        if (hasTarget && !Sees(targetTile)) {
            hasTarget = false;
            targetTile = kNoTile;
        }
        const double delta = Orv::GetDeltaTime();
        hoverClock = float(hoverClock + 2.0 * delta);
        // The hover clock restarts at 0 and drops any overshoot.
        if (hoverClock >= 2.0f) hoverClock = 0.0f;
        targetClock = float(targetClock + 25.0 * delta);
        // The target clock keeps its overshoot: 31.2 becomes 1.2.
        targetClock -= 30.0f * float(int(targetClock / 30.0f));
        calls.showHighlights(*this, hoverValid, walkable);
    }
    // Runs whether or not picking is on, though not while paused.
    FindSouthWall();
}

void Player::FindSouthWall() {
    southWallRow = -99999.0f;
    int left = -4, right = 4;
    const auto solid = [this](int x, int y) { return dimension->GetTile(x, y)->solid == 1; };
    // The first solid tile westward at offset i bounds the columns to the one just east of it: a
    // wall at x - 3 gives left = -2. With no wall within 4, the range stays -4..4.
    for (int i = 0; i <= 4; ++i)
        if (solid(tilePos.x - i, tilePos.y)) {
            left = 1 - i;
            break;
        }
    for (int i = 0; i <= 4; ++i)
        if (solid(tilePos.x + i, tilePos.y)) {
            right = i - 1;
            break;
        }
    // If the player's own tile is solid, left is 1 and right is -1, so nothing is scanned and the
    // row stays -99999.
    for (int dx = left; dx <= right; ++dx)
        for (int dy = 1; dy <= 6; ++dy)
            if (solid(tilePos.x + dx, tilePos.y + dy) && float(dy) > southWallRow) southWallRow = float(dy);
}

}  // namespace tq
