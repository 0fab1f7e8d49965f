// The golf game's show: its objects and materials (the ball, its 20 ghosts and the edge
// marker), the engine input it reads, the water it splashes, the screens it takes the view to
// and the values it hands the shaders. The physics it drives lives in GolfPhysics.cpp.
#include <algorithm>
#include <cmath>
#include <string>

#include "apps/roomviewer/Golf.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/RoomMaterial.h"
#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/TexAtlas.h"
#include "apps/roomviewer/Water.h"
#include "apps/roomviewer/WaterSim.h"
#include "devtools/DebugDraw.h"
#include "devtools/Watch.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "runtime/Input.h"
#include "scene/Object3D.h"

namespace rain {

namespace {

// World depths: the ghosts just behind the ball, the marker in front of it.
constexpr float kGhostZ = 1.9f, kBallZ = 2.0f, kMarkerZ = 2.1f;
// Where the ghosts wait before the trail first reaches them.
constexpr float kGhostParkX = -9999999.0f;
// The marker: its size in tiles, its atlas cell (an arrow pointing up) and its distance from
// the view's edge beyond its own half size, tiles.
constexpr float kMarkerScale = 2.0f;
constexpr int kMarkerCellX = 0, kMarkerCellY = 4;
constexpr float kMarkerInset = 1.0f;
constexpr float kDegrees = 57.295776f;
// The ghosts are placed on 18 of every 20 sub-steps: not on the first of each half.
constexpr int kGhostGap = 10;
// A splash's strength per unit of the ball's vertical speed (tiles per update), and the water
// row's points across one screen (two a tile).
constexpr float kSplashPerSpeed = 3.0f;
constexpr float kWaterPointsPerScreen = 140.0f;

const orv::Color kAimColor{1, 0, 0, 1};
const orv::Color kPairColor{0, 1, 1, 1};
const orv::Color kDisabledPairColor{1, 0, 0, 1};

/// "pearl.png", sampled nearest, repeating, without mipmaps.
orv::sptr<orv::Texture*> LoadPearl() {
    const uint8_t nearest = 0;
    orv::TextureSettings settings;
    settings.addressModeU = 0;
    settings.addressModeV = 0;
    settings.mipmaps = 0;
    return orv::Resources::LoadTexture("pearl.png", nearest, &settings);
}

/// A material on "pearl", tinted `color`, on its own load of the pearl image.
orv::sptr<orv::Material*> PearlMaterial(orv::Pipeline* pipeline, const orv::Color& color) {
    orv::sptr<orv::Material*> material(new orv::Material(pipeline));
    material->SetPushConstantColor("color", color);
    material->SetTexture("mainTex", LoadPearl());
    return material;
}

/// An object named `name` drawing the shared built-in quad with `material`.
orv::sptr<orv::Object3D*> QuadObject(const std::string& name, const orv::sptr<orv::Material*>& material) {
    orv::sptr<orv::Object3D*> object = orv::Object3D::Create(name);
    orv::sptr<orv::Renderer3D*> renderer = object->AddComponent<orv::Renderer3D>();
    renderer->SetMesh(orv::Mesh::GetQuad());
    renderer->SetMaterial(material);
    return object;
}

/// Shows or hides `object`'s renderer.
void ShowObject(const orv::sptr<orv::Object3D*>& object, bool shown) {
    if (!object) return;
    if (const orv::sptr<orv::Renderer3D*> renderer = object->GetComponent<orv::Renderer3D>()) renderer->SetEnabled(shown);
}

/// The edge arrow: the icon atlas's arrow cell on its own quad, tinted like the ball.
orv::sptr<orv::Object3D*> MakeMarker(const Rain& viewer, const orv::Color& color) {
    orv::sptr<orv::Material*> material(new orv::Material(Graphics::colorSpritePipeline));
    material->SetPushConstantColor("color", color);
    // Without the icon image the arrow shows as a plain square (the loader logged why).
    orv::UVQuad uvs;
    if (viewer.iconAtlas) {
        uvs = viewer.iconAtlas->GetCellUVs(kMarkerCellX, kMarkerCellY);
        material->SetTexture("mainTex", viewer.iconAtlas->texture);
    }
    orv::sptr<orv::Object3D*> marker = CreateCellQuad(0.0f, 0.0f, material, uvs);
    marker->SetScale(kMarkerScale, kMarkerScale);
    return marker;
}

/// The left and right mouse buttons and left shift of window 0, and the pointer tile.
GolfInput ReadInput(const Rain& viewer) {
    GolfInput input;
    input.pointer = viewer.pointerTile;
    input.left = Input::GetMouseButton(0, 0);
    input.right = Input::GetMouseButton(1, 0);
    input.shift = Input::GetKey(Input::LeftShift, 0);
    return input;
}

/// The overlay's "dot": how the surface met at the last sub-step faces the pointer.
void WatchDot(const Golf& game, const Golf::Contact& c) {
    const orv::Vector2 towardsPointer = (game.viewer->pointerTile - game.ball.position).Normalized();
    orv::Debug::Watch(towardsPointer.Dot(c.normal), "dot");
}

/// Every ghost fades one step and the oldest takes the ball's place.
void LayTrail(Golf& game) {
    for (Golf::Ghost& ghost : game.ghosts) ghost.Fade(game);
    if (game.ghosts.empty()) return;
    game.ghosts[size_t(game.ghostCursor)].Place(game.ball.position.x, -game.ball.position.y);
    game.ghostCursor = (game.ghostCursor + 1) % Golf::kGhostCount;
}

/// The ball and its ghosts show the screen texture the viewer shows now.
void FollowScreenTexture(Golf& game) {
    if (game.roomTexture.Get() == game.viewer->screenTexture.Get()) return;
    game.roomTexture = game.viewer->screenTexture;
    // The screen's bytes as stored, as the room material reads them.
    if (const orv::sptr<orv::Material*> material = ObjectMaterial(game.ballObject))
        material->SetTexture("roomTex", game.roomTexture, false);
    for (const Golf::Ghost& ghost : game.ghosts)
        if (const orv::sptr<orv::Material*> material = ObjectMaterial(ghost.object))
            material->SetTexture("roomTex", game.roomTexture, false);
}

/// The red line from a resting ball to where a release would send it (5 times the aim away).
void DrawAim(const Golf& game, orv::Vector2 aim) {
    const orv::Vector2 p = game.ball.position;
    orv::Debug::SetColor(kAimColor);
    orv::Debug::DrawLine(orv::Vector3(p.x, -p.y, 0.0f), orv::Vector3(p.x + 5.0f * aim.x, -(p.y + 5.0f * aim.y), 0.0f));
}

/// The ball crossing the water surface, either way, splashes it by its vertical speed.
void SplashWater(Golf& game) {
    Rain& viewer = *game.viewer;
    if (!viewer.water || !viewer.water->hasPoints) return;
    const orv::Vector2 p = game.ball.position;
    // Across: the row runs from camera 0's left edge; up: the shown screen's level.
    const orv::Vector2 uv{viewer.TileToScreenUV(p.x, p.y, true).x, viewer.TileToScreenUV(p.x, p.y, false).y};
    const bool was = game.ball.inWater;
    game.ball.inWater = viewer.water->IsUnderSurface(uv, true);
    if (game.ball.inWater == was) return;
    const int k = TruncatedIndex(double(uv.x) * kWaterPointsPerScreen - 1.0);
    viewer.water->Splash(k, -game.ball.velocity.y * kSplashPerSpeed);
}

/// The arrow at the view's edge on the line towards an off-screen ball; hidden while the ball
/// is inside the view.
void PlaceMarker(Golf& game) {
    const orv::Vector3 b = game.ballObject->GetPosition();
    const orv::Vector3 home = game.viewer->cameraHome;
    const orv::Vector3 scale = game.marker->GetScale();
    const float hx = (Golf::kHalfViewX - scale.x / 2.0f) - kMarkerInset;
    const float hy = (Golf::kHalfViewY - scale.y / 2.0f) - kMarkerInset;
    const orv::Vector3 p{std::clamp(b.x, home.x - hx, home.x + hx), std::clamp(b.y, home.y - hy, home.y + hy), kMarkerZ};
    game.marker->SetPosition(p);
    const orv::Vector2 d = orv::Vector2(p.x - b.x, b.y - p.y).Normalized();
    const bool offScreen = !(d == orv::Vector2(0.0f, 0.0f));
    ShowObject(game.marker, offScreen);
    if (offScreen) game.marker->SetRotation(0.0f, 0.0f, kDegrees * std::atan2(d.x, d.y));
}

/// Size and place of the ball and each ghost in the shown screen, for their shader, and the
/// ball's place and colour for the room shader.
void SetShaderValues(Golf& game) {
    Rain& viewer = *game.viewer;
    const orv::Vector3 b = game.ballObject->GetPosition();
    const orv::Vector3 s = game.ballObject->GetScale();
    const orv::Vector2 scale{s.x, s.y};
    const orv::Vector2 q = viewer.TileToScreenUV(b.x - 0.5f, -b.y - 0.5f, false);
    if (const orv::sptr<orv::Material*> material = ObjectMaterial(game.ballObject)) {
        material->SetPushConstantVector2("scale", scale);
        material->SetPushConstantVector2("planePos", q);
    }
    if (const orv::sptr<orv::Material*> room = RoomMaterial(viewer)) {
        room->SetPushConstantVector2("golf_ballQuadPos", {q.x, 1.0f - q.y});
        room->SetPushConstantColor("golf_ballColor", game.ball.color);
    }
    for (const Golf::Ghost& ghost : game.ghosts) {
        const orv::sptr<orv::Material*> material = ObjectMaterial(ghost.object);
        if (!material) continue;
        const orv::Vector3 g = ghost.object->GetPosition();
        material->SetPushConstantVector2("scale", scale);
        material->SetPushConstantVector2("planePos", viewer.TileToScreenUV(g.x - 0.5f, -g.y - 0.5f, false));
    }
}

}  // namespace

// --- construction -------------------------------------------------------------------------------

Golf::Golf() = default;

Golf::~Golf() {
    ClearPairs();
    // The scene holds every object too: releasing the ghosts' handles alone would leave their
    // images in the scene after the game ends, so they are destroyed like the ball and marker.
    for (Ghost& ghost : ghosts)
        if (ghost.object) ghost.object.Destroy();
    ghosts.clear();
    if (ballObject) ballObject.Destroy();
    if (marker) marker.Destroy();
    roomTexture = nullptr;
}

void Golf::Init(Rain* owner) {
    orv::PipelineSettings blended;
    blended.alphaBlend = 1;
    blended.depthWrite = 0;
    orv::Pipeline* pearl = Graphics::AddPipelineOnce("pearl", "pearl", &blended);
    viewer = owner;

    marker = MakeMarker(*viewer, ball.color);
    ballObject = QuadObject("unnamed object", PearlMaterial(pearl, ball.color));
    ghosts.reserve(kGhostCount);
    for (int i = 0; i < kGhostCount; ++i) {
        Ghost ghost{i, viewer, QuadObject("ball_ghost_" + std::to_string(i), PearlMaterial(pearl, ball.color))};
        ghost.object->SetPosition(kGhostParkX, 0.0f, 0.0f);
        ghosts.push_back(std::move(ghost));
    }
    BuildShortcutPairs();

    showScreen = [this](int screen) { viewer->SetScreen(screen); };
    onSubStep = [this](int subStep, const Contact& c) {
        if (!ball.atRest && subStep == kSubSteps - 1) WatchDot(*this, c);  // the last one is what shows
        if (subStep % kGhostGap != 0) LayTrail(*this);
    };
}

// --- one fixed step -----------------------------------------------------------------------------

void Golf::Update() {
    if (viewer == nullptr) return;
    FollowScreenTexture(*this);
    orv::Debug::ClearDraw();
    if (!HasRoom()) return;

    const GolfInput input = ReadInput(*viewer);
    StepBall(input);
    // A shot happens on release, so a ball still resting with the button down is being aimed.
    if (input.left && ball.atRest) DrawAim(*this, Aim(input.pointer));
    SplashWater(*this);
    ballObject->SetPosition(ball.position.x, -ball.position.y, kBallZ);
    SettleBall();
    PlaceMarker(*this);
    for (ShortcutPair& pair : pairs) {
        pair.DrawDebug();
        pair.Update(*this);
    }
    SetShaderValues(*this);
}

// --- trail and debug shapes ---------------------------------------------------------------------

void Golf::Ghost::Fade(const Golf& game) {
    const orv::sptr<orv::Material*> material = ObjectMaterial(object);
    if (!material) return;
    // The ghost placed last is the most opaque; the next to be reused is invisible.
    const float age = float((index - game.ghostCursor + kGhostCount) % kGhostCount) / float(kGhostCount);
    const float speed = float(game.ball.velocity.Length());
    // The tint is the ball's, as given at Init: taken from there rather than read back, so the
    // sRGB round trip of the stored colour cannot drift over thousands of fades.
    orv::Color color = game.ball.color;
    color.a = age * std::clamp(speed * speed * 0.25f, 0.0f, 1.0f);
    material->SetPushConstantColor("color", color);
}

void Golf::Ghost::Place(float x, float y) {
    if (!object) return;
    object->SetPosition(x, y, kGhostZ);
    ShowObject(object, true);
}

void Golf::ShortcutPair::DrawDebug() {
    if (disabled == 0) orv::Debug::SetColor(kPairColor);
    else if (disabled == 1) orv::Debug::SetColor(kDisabledPairColor);
    orv::Debug::DrawMesh(orv::Mesh::GetQuad(), orv::Vector3(position.x, -position.y, 6.0f), orv::Vector3(size.x, size.y, 0.0f),
                         orv::Vector3(0.0f, 0.0f, 0.0f));
}

}  // namespace rain
