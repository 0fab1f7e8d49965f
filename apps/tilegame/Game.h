#pragma once
// The tile game's entry functions and game-wide state. A host registers them with the engine:
//
//     Orv::SetCallback_BeforeFirstFrame([] { tq::Init(); tq::Start(); });
//     Orv::SetCallback_FrameUpdate(tq::Update);
//     Orv::SetCallback_Exit(tq::Cleanup);
//
// Init builds the scene, the shared chunk resources and one empty dimension; Start the cameras,
// post effects, player, test map, pause menu and falling floors; Update runs one frame; Cleanup
// tears all of it down, before the engine shuts its device down.
//
// Threads: main thread only (chunk meshes are built on workers, see ChunkMesher.h).
#include <vector>

#include "apps/tilegame/PauseMenu.h"
#include "core/Sptr.h"

namespace orv {
class BlitPass;
class Camera;
class Material;
class Scene;
class Transform;
}  // namespace orv

namespace tq {

class Dimension;
class Player;

/// The main camera's blit passes: super-sampling resolve, depth of field, pause blur.
struct PostEffects {
    orv::sptr<orv::Camera*> camera;          ///< carries the chain (a copy of tq::camera)
    orv::sptr<orv::Material*> ssaa;          ///< ".engine/blit_ssaa"; only above render scale 1
    orv::sptr<orv::Material*> depthOfField;  ///< ".engine/blit_depth_of_field"; only when asked for
    orv::sptr<orv::Material*> pauseBlur;     ///< "blit_pauseBlur"

    /// Empties the four handles, last first.
    void Release();
};

extern orv::Scene* scene;                       ///< the scene "tq"
extern orv::sptr<orv::Camera*> camera;          ///< main 3D camera, child of cameraPivot
extern orv::sptr<orv::Camera*> uiCamera;        ///< menus' camera, drawn after the main one
extern Player* player;                          ///< the player, or null
extern orv::sptr<orv::Transform*> cameraPivot;  ///< carries the main camera
extern ui::PauseMenu pauseMenu;
extern PostEffects postEffects;
extern orv::BlitPass* pauseBlurPass;            ///< the chain's pause-blur pass, or null

/// Pipelines, console commands, tiles, chunk resources, the scene and one dimension (returned).
Dimension* Init();
/// Cameras, post effects, player on (33, 33), test map, pause menu, map editor (disabled),
/// falling floors.
void Start();
/// One frame of the game.
void Update();
/// Deletes player, dimensions and entities, releases the shared chunk resources and the camera
/// pivot, destroys the map editor, then releases menu, effects and cameras; tq::player and
/// tq::dimension become null and tq::mapEditor empty.
void Cleanup();

/// Builds the blit chain of `effects.camera`: SSAA above render scale 1 (and the camera's render
/// scale), depth of field when asked, then the pause blur, disabled.
void SetupPostEffects(PostEffects& effects, float renderScale, bool depthOfField);
/// Focus on the player: "focalPoint" d + 0.25 and "strength" clamp(10 - 1.5 d, 0, 10) for the
/// player's distance d from the camera. Nothing without a depth-of-field material.
void UpdateDepthOfField(PostEffects& effects);
/// The depth-of-field strength at distance d (units).
float DepthOfFieldStrength(float d);

}  // namespace tq
