// Tile icons and the shortcut network as sprites: the plan of IconPlan.h made into marker
// objects, the pulse along a hovered shortcut, and the viewer's fixed step (pointer against
// the water).
#include <cassert>
#include <cmath>
#include <string>

#include "apps/roomviewer/Golf.h"
#include "apps/roomviewer/IconPlan.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/RoomMaterial.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/TexAtlas.h"
#include "apps/roomviewer/ViewMath.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/Water.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "apps/roomviewer/rwdata/TileFlags.h"
#include "core/FrameClock.h"
#include "devtools/Watch.h"
#include "render/Material.h"
#include "runtime/FramePacing.h"
#include "scene/Object3D.h"

namespace rain {

namespace {

const char* const kLayerColors[4] = {"color", "color1", "color2", "color3"};
const char* const kLayerOffsets[4] = {"offset0", "offset1", "offset2", "offset3"};

// The splash and wake the pointer makes, as strengths of the impulses beside and at its point.
constexpr float kSplashLimit = 5.5f;
constexpr float kWakeLimit = 0.2f, kWakeShare = 0.7f, kWakeSign = 0.8f;
constexpr float kWakeBand = 0.06f;  // screen v under the surface the wake reaches

// A material of its own on the icon pipeline, showing the atlas, with the planned layers.
orv::sptr<orv::Material*> LayeredMaterial(Rain& v, const PlannedIcon& icon) {
    orv::sptr<orv::Material*> material(new orv::Material(v.iconMaterial->pipeline));
    material->SetTexture("mainTex", v.iconAtlas->texture, true);
    const float cellU = float(v.iconAtlas->cellWidth) / float(v.iconAtlas->textureWidth);
    for (size_t i = 0; i < icon.layers.size(); ++i) {
        const IconLayer& layer = icon.layers[i];
        if (!layer.set) continue;
        material->SetPushConstantColor(kLayerColors[i], layer.color);
        material->SetPushConstantVector2(kLayerOffsets[i], {layer.offset.x * cellU, layer.offset.y * cellU});
    }
    return material;
}

// The sprite of one planned icon, registered with the viewer.
Sprite* MakeIcon(Rain& v, const PlannedIcon& icon) {
    const orv::sptr<orv::Material*> material = icon.ownMaterial ? LayeredMaterial(v, icon) : v.iconMaterial;
    Sprite* sprite = new Sprite(0, 0, material, v.iconAtlas->GetCellUVs(icon.cell), icon.ownLayer);
    v.RegisterIcon(sprite);
    sprite->object->SetScale(1.0f, 1.0f);
    sprite->object->SetPosition(icon.position);
    if (icon.rotationZ) sprite->object->SetRotation(0.0f, 0.0f, *icon.rotationZ);
    sprite->pulses = icon.pulses;
    sprite->isPath = icon.isPath;
    sprite->isTileIcon = icon.isTileIcon;
    sprite->nodeIndex = icon.nodeIndex;
    return sprite;
}

// Makes the plan's icons that the viewer has no sprite for yet (plan index i is sprite i of
// `iconSprites`), joins partners, turns the sprites the plan turns, and takes the plan's nodes
// (their sprites found by plan index) and entrances.
void ApplyPlan(Rain& v, IconPlan& plan) {
    const size_t made = v.iconSprites.size();
    for (size_t i = made; i < plan.icons.size(); ++i) MakeIcon(v, plan.icons[i]);
    for (size_t i = 0; i < plan.icons.size(); ++i) {
        const PlannedIcon& icon = plan.icons[i];
        Sprite& sprite = *v.iconSprites[i];
        if (icon.partner != -1) sprite.partner = v.iconSprites[size_t(icon.partner)].Get();
        if (i < made && icon.rotationZ) sprite.object->SetRotation(0.0f, 0.0f, *icon.rotationZ);
    }
    v.shortcutNodes = std::move(plan.nodes);
    for (size_t i = 0; i < v.shortcutNodes.size(); ++i) {
        const int32_t icon = plan.nodeIcons[i];
        v.shortcutNodes[i].sprite = icon == -1 ? nullptr : v.iconSprites[size_t(icon)].Get();
    }
    v.shortcutEntrances.clear();
    for (const int32_t n : plan.entrances) v.shortcutEntrances.push_back(&v.shortcutNodes[size_t(n)]);
}

// The viewer's network as a plan for the link pass: one icon per registered sprite (its plan
// index is its `listIndex`) carrying only its partner, so what the pass adds or turns stands
// out; the nodes move into the plan with their sprites as plan indexes.
IconPlan NetworkPlan(Rain& v) {
    IconPlan plan;
    plan.icons.resize(v.iconSprites.size());
    for (size_t i = 0; i < v.iconSprites.size(); ++i)
        if (const Sprite* partner = v.iconSprites[i]->partner) plan.icons[i].partner = partner->listIndex;
    plan.nodes = std::move(v.shortcutNodes);
    v.shortcutNodes.clear();
    v.shortcutEntrances.clear();
    for (const ShortcutNode& node : plan.nodes) plan.nodeIcons.push_back(node.sprite ? node.sprite->listIndex : -1);
    return plan;
}

// The material colour every pulsing sprite shares this frame.
orv::Color PulseColor() {
    const double t = Orv::GetApplicationTime();
    return {1.0f, 1.0f, 1.0f, float((1.0 + std::sin(2.0 * t)) * 0.5 * 0.6 + 0.2)};
}

// Splash when the pointer crosses the surface, wake while it moves just under it; both at the
// pointer's point of the row (camera 0's screen u, two points a tile).
void DisturbWater(Water& water, orv::Vector2 p, orv::Vector2 velocity, bool inWater, bool wasInWater) {
    const int i = TruncatedIndex(140.0 * double(p.x));
    if (inWater != wasInWater) {
        water.Splash(i, std::clamp(0.5f * velocity.y, -kSplashLimit, kSplashLimit));
    }
    if (water.IsNearSurface(p, kWakeBand, 0.0f)) {
        const float w = std::clamp(0.5f * velocity.x, -kWakeLimit, kWakeLimit);
        water.AddImpulse(i - 1, kWakeShare * std::abs(w) * (w > 0.0f ? kWakeSign : -kWakeSign));
        water.AddImpulse(i + 1, kWakeShare * std::abs(w) * (w < 0.0f ? kWakeSign : -kWakeSign));
    }
}

void FixedStep(Rain& v) {
    v.pointerVelocity = v.previousPointerTile - v.pointerTile;
    v.previousPointerTile = v.pointerTile;
    if (golf) golf->Update();
    const orv::Vector2 p{v.TileToScreenUV(v.pointerTile.x, v.pointerTile.y, true).x,
                         v.TileToScreenUV(v.pointerTile.x, v.pointerTile.y, false).y};
    const bool inWater = v.water && v.water->IsUnderSurface(p, true);
    const bool solid = (v.hoveredTileFlags & vrn::TileFlags::Solid) != 0;
    if (v.showStats) orv::Debug::Watch(v.hoveredTileFlags, "tile flags");
    if (v.water && !solid && !v.pointerWasOnSolid) DisturbWater(*v.water, p, v.pointerVelocity, inWater, v.pointerWasInWater);
    v.pointerWasInWater = inWater;
    v.pointerWasOnSolid = solid;
    if (v.water) v.water->Update();
}

}  // namespace

void Rain::BuildIcons() {
    if (!room || !room->geometry.loaded || !iconAtlas || !iconMaterial) return;
    // Plan index i becomes sprite i of the icon list: the room's icons start an empty list.
    assert(iconSprites.empty() && shortcutNodes.empty());
    const TileFlagsAt flagsAt = [this](int x, int y) { return GetTileFlags(x, y); };
    IconPlan plan = PlanIcons(room->geometry.width, room->geometry.height, flagsAt, nodeTree);
    ApplyPlan(*this, plan);
    LinkShortcutNodes();
    RefreshIconVisibility();
}

void Rain::LinkShortcutNodes() {
    if (!iconAtlas || !iconMaterial) return;
    IconPlan plan = NetworkPlan(*this);
    rain::LinkShortcutNodes(plan, nodeTree);
    ApplyPlan(*this, plan);
}

void Rain::AddTileIcon(int x, int y, int kind) {
    if (!room || !iconAtlas || !iconMaterial) return;
    const TileFlagsAt flagsAt = [this](int tx, int ty) { return GetTileFlags(tx, ty); };
    if (const std::optional<PlannedIcon> icon = PlanTileIcon(flagsAt, x, y, kind)) MakeIcon(*this, *icon);
}

void Rain::RegisterIcon(Sprite* sprite) {
    sprite->listIndex = int32_t(iconSprites.size());
    iconSprites.emplace_back(sprite);
}

std::vector<int> Rain::WalkShortcut(int node) { return rain::WalkShortcut(shortcutNodes, node); }

void Rain::PulseShortcut(int node, float, float step) { rain::PulseShortcut(shortcutNodes, node, step); }

void Rain::PulseIcons() {
    const orv::Color color = PulseColor();
    orv::Material* last = nullptr;  // most share the icon material: set it once
    for (const orv::sptr<Sprite*>& sprite : iconSprites) {
        if (!sprite->pulses) continue;
        const orv::sptr<orv::Material*> material = ObjectMaterial(sprite->object);
        if (!material || material.Get() == last) continue;
        material->SetPushConstantColor("color", color);
        last = material.Get();
    }
}

void Rain::FixedUpdate() {
    const int steps = TakeFixedSteps(fixedAccumulator, fixedStep, float(Orv::GetDeltaTime()));
    for (int i = 0; i < steps; ++i) FixedStep(*this);
}

}  // namespace rain
