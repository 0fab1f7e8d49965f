#pragma once
// The voxel game's application: the four callbacks an application registers with the runtime,
// the scene they build (the block world in its slot grid, the player, and a small demo scene of
// an instanced mesh, two tagged objects, eleven lights, a blit pass and a textured object), and
// the developer keys of the frame update. The developer keys are numbered by engine key index
// (runtime/KeyTable.h): keys 1, 2, 4, 8 and 9 are the letters B, C, E, I and J, not the digits.
//
//     Orv::SetCallback_BeforeSplash(dravmoor::Preload);   // starts the resource loads
//     Orv::SetCallback_BeforeFirstFrame(dravmoor::BeforeFirstFrame);
//     Orv::SetCallback_FrameUpdate(dravmoor::FrameUpdate);
//     Orv::SetCallback_Exit(dravmoor::OnExit);
//
// Everything here runs on the main thread.
#include <memory>
#include <vector>

#include "apps/voxelgame/Player.h"
#include "apps/voxelgame/WorldGen.h"
#include "core/Sptr.h"
#include "core/Vector3.h"
#include "render/InstanceRenderer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "resources/AsyncLoading.h"
#include "scene/Light.h"
#include "scene/Object3D.h"

namespace dravmoor {

/// One demo light and the world position it is placed at every frame.
struct DemoLight {
    orv::sptr<orv::Light*> light;
    orv::Vector3d position;
};

extern orv::sptr<orv::Material*> blockMaterial;        ///< every slot's material ("blocks")
extern orv::sptr<Player*> player;
extern orv::sptr<WorldGen*> worldGen;
extern std::vector<orv::AsyncLoadHandle> textureLoads;  ///< blocks, roughness map, blep, in start order
extern std::vector<orv::AsyncLoadHandle> modelLoads;    ///< "blep.fbx"
extern orv::sptr<orv::Material*> demoMaterial;          ///< "lit" with "blep.png"
extern orv::sptr<orv::Mesh*> demoMesh;                  ///< first mesh of "blep.fbx"; empty when it has none
extern orv::sptr<orv::InstanceRenderer*> demoInstances;
extern orv::sptr<orv::Object3D*> spinningObject;
extern orv::sptr<orv::Object3D*> viewUvObject;
extern std::vector<DemoLight> lights;                   ///< in creation order; the last is directional
extern bool orthographic;                               ///< toggled by key O
/// The chunk the world's float coordinates are measured from; (0, 0, 0) for the whole run.
extern orv::Vector3d worldOrigin;

/// Starts the loads BeforeFirstFrame takes and sets meshTaskBudget. Before BeforeFirstFrame.
void Preload();
/// Builds the world, the player and the demo scene.
void BeforeFirstFrame();
/// Developer keys, the player, the demo animation, generation and meshing, the watches. Key 8
/// (I) and key 9 (J) pressed: the player's speed + 5 and - 5.
void FrameUpdate();
/// Waits for running generation, frees slots, chunks and regions, empties every handle.
void OnExit();

/// The player's object at the player's position (each component as float).
void SyncPlayerObject();
/// `position` - 32 x worldOrigin, as float.
orv::Vector3 ToOriginRelative(const orv::Vector3d& position);

/// The developer keys on the demo instances: key 1 (B) held adds one at (n, 0, 0) (x scale -1
/// when the count becomes odd), key 2 (C) held removes the last one (of 1-3) or the last four
/// (of more).
void UpdateDemoInstances();
/// Key 4 (E): lists the program's own pack and prints the entry of "blep.fbx" (path, offset, size);
/// a pack that does not open is logged and skipped.
void PrintModelPackEntry();

}  // namespace dravmoor
