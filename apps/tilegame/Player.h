#pragma once
// The walking figure of the tile game: steps one tile per key press, carries the camera pivot
// and a light, computes what it can see, and (when a host turns picking on) marks a target
// tile picked with the mouse. Also the game's tile ray cast, which vision and picking share.
//
//     tq::player = new tq::Player(tq::camera);   // after tq::dimension exists
//     tq::player->SetTilePosition(33, 33);       // no animation; vision computed
//     tq::player->Update(0);                     // every frame, then:
//     tq::player->HandleInput();
//
// Vision grid: side 2r + 1 for r = visionRadius; tile (x, y) of centre (cx, cy) at index
// (x - cx + r) x side + (y - cy + r). Values 0 (unseen) to 1 (fully seen).
//
// Threads: main thread only (the ray candidates and the light grids are shared globals).
#include <climits>
#include <vector>

#include "apps/tilegame/Entity.h"
#include "core/Color.h"
#include "core/Sptr.h"
#include "scene/Raycast.h"

namespace orv {
class Camera;
class Light;
class Mesh;
class Object3D;
class Material;
}  // namespace orv

namespace tq {

/// One blocking tile along a sight ray.
struct VisionHit {
    orv::Vector2Int tile;
    float distance = 0.0f;  ///< along the ray
};

/// The sentinel tile: none (hover, target), or the player's own tile (ComputeVision's centre).
inline constexpr orv::Vector2Int kNoTile{INT_MIN, INT_MIN};

/// Collision boxes of the last Raycast's exact pass; reused between casts.
extern std::vector<orv::GenericCollider*> rayCandidates;

/// Casts `ray` against the drawn chunks of `world` (tq::dimension when null): chunk boxes, then
/// 8 x 8-tile cells, then the solid tiles' boxes and ground rectangles of the cells and chunks
/// crossed. Appends the hits sorted by distance; returns whether there were any.
bool Raycast(orv::Ray ray, std::vector<orv::RayHit>* hits, bool all, Dimension* world);

class Player : public CreatureEntity {
public:
    /// The GPU half: sprite pipeline and material, light, highlight objects and meshes. The
    /// defaults live in PlayerGpu.cpp; tests install calls that make nothing.
    struct Calls {
        void (*make)(Player& player);
        /// Highlight placement after picking (HandleInput steps 5-8).
        void (*showHighlights)(Player& player, bool hoverValid, bool hoverWalkable);
        /// Light at the camera's position + right + up.
        void (*placeLight)(Player& player);
    };
    static Calls calls;

    /// Built on `followCamera` (may be empty in tests); unlisted from its dimension's entities.
    explicit Player(orv::sptr<orv::Camera*> followCamera);
    ~Player() override;

    /// F11, Escape (pause), step keys, zoom, animation, camera pivot, entity notification and
    /// standing offset. Does nothing past Escape while paused.
    void Update(int index) override;
    /// Recomputes the vision.
    void Refresh() override;
    /// Places the player without animation, recentres the dimension, recomputes the vision.
    void SetTilePosition(int x, int y) override;
    /// Always with noclip; else the tile is not solid.
    bool CanMoveTo(int x, int y) override;
    /// Mouse picking (when enabled), target rules, highlight animation, FindSouthWall.
    void HandleInput();
    /// Camera distance from the pivot by the wheel, kept within 1..20 units.
    void UpdateZoom();
    /// The farthest wall row (1..6) south of the player that could hide it, or -99999.
    void FindSouthWall();
    /// Whether `tile` lies in the vision square with a value above 0.
    bool Sees(orv::Vector2Int tile) const;

    /// Fills `grid` around `centre` (kNoTile: the player's tile) and raises the drawn chunks'
    /// corner light. Returns whether it ran (it always does).
    static bool ComputeVision(Player* player, std::vector<float>* grid, int radius, orv::Vector2Int centre);

    bool noclip = false;                  ///< walking ignores solid tiles
    bool seeAll = false;                  ///< every tile counts as fully seen
    orv::Vector3 standingOffset;          ///< taken from an entity on the player's tile
    orv::sptr<orv::Camera*> camera;       ///< follows the player (may be empty)
    orv::sptr<orv::Light*> light;
    bool pickingEnabled = false;          ///< mouse picking; hosts switch it on
    orv::Vector2Int hoverTile;            ///< tile under the mouse or kNoTile
    orv::Vector2Int targetTile;           ///< picked tile or kNoTile
    bool hasTarget = false;
    orv::Color highlightColor{255 / 255.0f, 123 / 255.0f, 73 / 255.0f, 1.0f};
    orv::sptr<orv::Object3D*> hoverHighlight, targetHighlight, targetFade;
    orv::sptr<orv::Mesh*> wallMarkMesh, floorMarkMesh, fadeMesh;  ///< meshes 2, 1, 0 of "tileHighlight.fbx"
    orv::sptr<orv::Material*> hoverMaterial, targetMaterial, fadeMaterial;
    float hoverClock = 0.0f;              ///< 0 to below 2 (two frames of 0.5 s)
    float targetClock = 0.0f;             ///< 0 to below 30 (frames at 25 per second)
    std::vector<float> vision;            ///< the vision grid
    bool paused = false;                  ///< Escape toggles
    float southWallRow = 0.0f;            ///< see FindSouthWall

private:
    /// Hover tile from the mouse ray; returns whether it is valid.
    bool PickHover(bool& walkable);
};

}  // namespace tq
