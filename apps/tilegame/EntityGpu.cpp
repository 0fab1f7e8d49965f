// The GPU half of entities and the player: objects, pipelines, materials, meshes, textures,
// highlights and the light. Main thread throughout.
#include <limits>
#include <vector>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Entity.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Tile.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Object3D.h"

namespace tq {

namespace {

// Index 0 is the renderer that MakeEntityObject or MakeHighlightObject adds.
orv::sptr<orv::Renderer3D*> FirstRenderer(const orv::sptr<orv::Object3D*>& object) {
    return object->GetComponent<orv::Renderer3D>(0);
}

void MakeEntityObject(RenderableEntity& entity) {
    // The sprite material and entity mesh are defaults: MakeFloorLook and MakePlayer set their own
    // material and mesh on this same renderer.
    entity.object = orv::Object3D::Create("unnamed object");
    auto renderer = entity.object->AddComponent<orv::Renderer3D>();
    renderer->SetMaterial(orv::sptr<orv::Material*>(new orv::Material(Graphics::GetPipeline("sprite3d"))));
    renderer->SetMesh(orv::sptr<orv::Mesh*>(new orv::Mesh(*Chunk::entityMesh, true)));
}

// Puts the four face regions on a copy of the block mesh (top, south, west, east; four
// vertices each, in the order the block mesh was built).
void MakeFloorLook(FallingFloor& floor, uint16_t tileId) {
    // The material is also kept on the floor, so the light and localPos calls can reach it later.
    floor.material = orv::sptr<orv::Material*>(new orv::Material(Graphics::GetPipeline("tileEntity")));
    auto renderer = FirstRenderer(floor.object);
    renderer->SetMaterial(floor.material);
    orv::sptr<orv::Mesh*> mesh(new orv::Mesh(*Chunk::blockMesh, true));
    floor.material->SetTexture("mainTex", Chunk::atlasTexture, true);
    // The faces take the regions of tile tileId in the shared atlas set just above.
    const Tile::texture& tex = *Tile::Get(tileId)->tex;
    Tile::MakePreviewMesh(mesh, *tex.GetTop(nullptr, 0), *tex.GetSouth(nullptr), *tex.GetWest(nullptr),
                          *tex.GetEast(nullptr));
    renderer->SetMesh(mesh);
}

void BindFloorLight(FallingFloor& floor, Chunk* chunk) {
    // Without a material nothing is bound.
    if (!floor.material) return;
    // This is the chunk's own light buffer, or the shared light block for a tile on no chunk.
    floor.material->SetBuffer("LightData", chunk ? &chunk->lightBuffer : Chunk::lightUniform.GetBuffer());
}

void SetFloorLocalPos(FallingFloor& floor, orv::Vector2 local) {
    // localPos is the tile inside its chunk, 0 to 63 on each axis.
    if (floor.material) floor.material->SetPushConstantVector2("localPos", local);
}

// Sprites pass true and write depth; highlights pass false and blend without writing depth.
orv::PipelineSettings BlendedSettings(bool depthWrite) {
    orv::PipelineSettings settings;
    settings.alphaBlend = 1;
    settings.depthWrite = depthWrite ? 1 : 0;
    return settings;
}

orv::sptr<orv::Object3D*> MakeHighlightObject() {
    // The object starts with no material or mesh: MakePlayer sets the material, and ShowHighlights
    // sets the mesh on each call.
    auto object = orv::Object3D::Create("unnamed object");
    object->AddComponent<orv::Renderer3D>();
    return object;
}

// A highlight material: tint, strip texture (nearest filter) and its frame layout.
orv::sptr<orv::Material*> MakeHighlightMaterial(const char* pipeline, const char* texture, const orv::Color& color,
                                                 bool frames) {
    orv::sptr<orv::Material*> material(new orv::Material(Graphics::GetPipeline(pipeline)));
    material->SetPushConstantColor("color", color);
    orv::sptr<orv::Texture*> picture = orv::Resources::LoadTexture(texture, 0, nullptr);
    // A missing picture is logged and the material is returned with its colour only, so every
    // caller gets a material.
    if (!picture) {
        LogError(std::string("The tile highlight picture '") + texture + "' could not be loaded.");
        return material;
    }
    material->SetTexture("mainTex", picture, true);
    // Highlight strips are cut into 16 x 16 frames, and ShowHighlights picks one through frameX.
    // The fade material has no frame layout.
    if (frames) {
        material->SetPushConstantFloat("texResX", float(picture->width));
        material->SetPushConstantFloat("texResY", float(picture->height));
        material->SetPushConstantFloat("frameWidth", 16.0f);
        material->SetPushConstantFloat("frameHeight", 16.0f);
    }
    return material;
}

void MakePlayer(Player& player) {
    // The light starts disabled at the player's tile; PlaceLight later moves it beside the camera.
    player.light = orv::Light::Create(1, 5.0f, 1.0f);
    player.light->SetEnabled(0);
    player.light->SetPosition({float(player.tilePos.x), 0.0f, float(player.tilePos.y)});
    player.light->SetRange(30.0f);

    const orv::PipelineSettings sprite = BlendedSettings(true);
    // Both sprite pipelines blend and write depth.
    Graphics::AddPipeline(".engine/sprite", "entity", &sprite);
    Graphics::AddPipeline("player", "player", &sprite);
    orv::sptr<orv::Material*> material(new orv::Material(Graphics::GetPipeline("player")));
    orv::TextureSettings clamp;
    clamp.addressModeU = clamp.addressModeV = 2;  // VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE
    // Without plr.png the material stays untextured and the error is logged.
    if (auto picture = orv::Resources::LoadTexture("plr.png", 0, &clamp))
        material->SetTexture("mainTex", picture, true);
    else
        LogError("The player picture 'plr.png' could not be loaded.");
    auto renderer = FirstRenderer(player.object);
    renderer->SetMesh(orv::Mesh::CreateQuad(true));
    renderer->SetMaterial(material);

    // Meshes are taken by index: 0 is the fade, 1 the floor mark and 2 the wall mark. With fewer
    // than three, all three stay empty and ShowHighlights sets empty meshes.
    const std::vector<orv::sptr<orv::Mesh*>> marks = orv::Resources::LoadModel("tileHighlight.fbx");
    if (marks.size() >= 3) {
        player.fadeMesh = marks[0];
        player.floorMarkMesh = marks[1];
        player.wallMarkMesh = marks[2];
    } else {
        LogError("tileHighlight.fbx has " + std::to_string(marks.size()) +
                 " meshes, 3 expected: the tile highlights stay hidden.");
    }

    const orv::PipelineSettings highlight = BlendedSettings(false);
    Graphics::AddPipeline("tileHighlight", "tileHighlight", &highlight);
    orv::PipelineSettings fade = highlight;
    // The fade pipeline copies the highlight settings and changes only culling.
    fade.cullMode = 0;
    Graphics::AddPipeline("tileHighlight_fade", "tileHighlightFade", &fade);
    // Each highlight has its own material, so hover and target can show different frames.
    player.targetHighlight = MakeHighlightObject();
    player.targetMaterial = MakeHighlightMaterial("tileHighlight", "tile_select.png", player.highlightColor, true);
    FirstRenderer(player.targetHighlight)->SetMaterial(player.targetMaterial);
    player.hoverHighlight = MakeHighlightObject();
    player.hoverMaterial = MakeHighlightMaterial("tileHighlight", "tile_highlight.png", player.highlightColor, true);
    FirstRenderer(player.hoverHighlight)->SetMaterial(player.hoverMaterial);
    player.targetFade = MakeHighlightObject();
    player.fadeMaterial = MakeHighlightMaterial("tileHighlightFade", "tile_select_fade.png", player.highlightColor, false);
    FirstRenderer(player.targetFade)->SetMaterial(player.fadeMaterial);
}

void Show(const orv::sptr<orv::Object3D*>& object, const orv::Vector3& position, const orv::sptr<orv::Mesh*>& mesh) {
    object->GetTransform3D().SetPosition(position);
    FirstRenderer(object)->SetMesh(mesh);
}

void ShowHighlights(Player& player, bool hoverValid, bool hoverWalkable) {
    const orv::Vector2Int hover = player.hoverTile;
    // Hover is hidden when invalid or when it lies on the current target, where the target
    // highlight shows instead. It is moved to the lowest float and loses its mesh.
    if (!hoverValid || (player.hasTarget && hover == player.targetTile)) {
        constexpr float kLowest = std::numeric_limits<float>::lowest();
        Show(player.hoverHighlight, {kLowest, kLowest, kLowest}, {});
    } else if (hoverWalkable) {
        // Floor marks lie at -0.5 and wall marks at 0.5 in world height.
        Show(player.hoverHighlight, {float(hover.x), -0.5f, float(hover.y)}, player.floorMarkMesh);
    } else {
        Show(player.hoverHighlight, {float(hover.x), 0.5f, float(hover.y)}, player.wallMarkMesh);
    }
    if (!player.hasTarget) {
        FirstRenderer(player.targetHighlight)->SetMesh({});
        FirstRenderer(player.targetFade)->SetMesh({});
    } else {
        const orv::Vector2Int t = player.targetTile;
        // Target walkability is read from the tile here, while hover walkability comes from the
        // caller.
        const bool walkable = player.dimension->GetTile(t.x, t.y)->solid == 0;
        if (walkable) {
            Show(player.targetHighlight, {float(t.x), -0.5f, float(t.y)}, player.floorMarkMesh);
            // Only a walkable target gets the fade, at height 0.5.
            Show(player.targetFade, {float(t.x), 0.5f, float(t.y)}, player.fadeMesh);
        } else {
            Show(player.targetHighlight, {float(t.x), 0.5f, float(t.y)}, player.wallMarkMesh);
            FirstRenderer(player.targetFade)->SetMesh({});
        }
    }
    // The clocks are truncated to frame numbers: 2.7 shows frame 2.
    player.hoverMaterial->SetPushConstantFloat("frameX", float(int(player.hoverClock)));
    player.targetMaterial->SetPushConstantFloat("frameX", float(int(player.targetClock)));
    // The fade's camera angle is fixed at 0.5.
    player.fadeMaterial->SetPushConstantFloat("cameraAngle", 0.5f);
}

void PlaceLight(Player& player) {
    // Both the light and the camera are needed; otherwise the light stays where it was.
    if (!player.light || !player.camera) return;
    const auto& transform = player.camera->GetTransform();
    // The light sits at the camera position plus the camera's right and up vectors.
    player.light->SetPosition(player.camera->GetPosition() + transform.GetRight() + transform.GetUp());
}

}  // namespace

// Each pointer fills the Calls field in the same position, so the order here must follow the field
// order.
RenderableEntity::Calls RenderableEntity::calls{&MakeEntityObject, &MakeFloorLook, &BindFloorLight, &SetFloorLocalPos};
Player::Calls Player::calls{&MakePlayer, &ShowHighlights, &PlaceLight};

}  // namespace tq
