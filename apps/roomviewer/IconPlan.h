#pragma once
// What the icon markers of a room are, before any sprite exists: which atlas cell each shows,
// where it stands, how it is turned, which colour/offset layers its material gets, and the
// shortcut network's nodes with their links. The viewer turns a plan into sprites
// (RainIcons.cpp); tests and tools read plans without a GPU.
//
//     orv::octree<int, 8> tree({-100, -100, -100}, {100, 100, 100}, 10);
//     rain::IconPlan plan = rain::PlanIcons(width, height, flagsAt, tree);
//     rain::LinkShortcutNodes(plan, tree);                    // what Rain::LinkShortcutNodes runs
//     for (const rain::PlannedIcon& icon : plan.icons) ...   // creation order
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "apps/roomviewer/ShortcutNode.h"
#include "core/Color.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "scene/Octree.h"

namespace rain {

/// The flag word of tile (x, y), or 0xFFFF outside the room (`Rain::GetTileFlags`).
using TileFlagsAt = std::function<int(int x, int y)>;

/// The colour of every tile-icon layer.
inline constexpr orv::Color kTileIconColor{0.2f, 0.8f, 0.2f, 1.0f};

/// One colour/offset pair of an icon material: layer 0 is "color"/"offset0", layer n
/// "color<n>"/"offset<n>". The offset is in atlas cells (x across); the viewer scales it to UV.
struct IconLayer {
    bool set = false;  ///< an unset layer draws nothing
    orv::Color color{0, 0, 0, 0};
    orv::Vector2 offset{0, 0};
};

/// What an icon stands for.
enum class IconRole : uint8_t {
    TileIcon,       ///< outline, floor, slope or pole of one tile
    NodeMarker,     ///< a room exit, entrance, den or ninth-feature marker
    PassageMarker,  ///< the pulsing marker of a passage tile
    PassagePath,    ///< the flashing passage sprite behind the room plane
    EndMarker,      ///< a shortcut end marker made by the link pass
};

/// One marker sprite to make.
struct PlannedIcon {
    IconRole role = IconRole::TileIcon;
    orv::Vector2Int cell{0, 0};         ///< atlas cell (column, row), row 0 at the image's top
    orv::Vector3 position{0, 0, 1};     ///< world position: (tile x, -tile y, z)
    std::optional<float> rotationZ;     ///< degrees about z; none: left unturned
    bool ownLayer = true;               ///< drawn only by the UI camera
    bool ownMaterial = false;           ///< false: the viewer's shared icon material
    std::array<IconLayer, 4> layers{};  ///< the own material's layers
    bool pulses = false;
    bool isPath = false;
    bool isTileIcon = false;
    int32_t nodeIndex = -1;  ///< node the sprite stands for; -1 none
    int32_t partner = -1;    ///< plan index of the sprite turned with this one; -1 none
};

/// Every icon and node of a room, in creation order.
struct IconPlan {
    std::vector<PlannedIcon> icons;
    std::vector<ShortcutNode> nodes;  ///< `sprite` is null here; see nodeIcons
    std::vector<int32_t> nodeIcons;   ///< plan index of node i's sprite; -1 none (room exits)
    std::vector<int32_t> entrances;   ///< node indexes of kind 3, in node order
};

/// The tile icon of `kind` (0 solid, 1 floor, 2 slope, 3 poles) at (x, y); none for a solid
/// tile closed on all four sides. Neighbours outside the room count as closed.
std::optional<PlannedIcon> PlanTileIcon(const TileFlagsAt& flagsAt, int x, int y, int kind);

/// Every icon and node of a `width` x `height` room, tiles column by column; the network is not
/// linked yet (LinkShortcutNodes). Node indexes go into `nodeTree` at (x, y, 0); the caller
/// clears it before.
IconPlan PlanIcons(int width, int height, const TileFlagsAt& flagsAt, orv::octree<int, 8>& nodeTree);

/// The link pass over `plan.nodes`: lists the entrances, walks every shortcut from them, links
/// nodes both ways, adds end markers and turns the end sprites. A walk ends at a node it already
/// passed. Runs once on a plan; the viewer runs it through `Rain::LinkShortcutNodes`.
void LinkShortcutNodes(IconPlan& plan, const orv::octree<int, 8>& nodeTree);

/// Node indexes along the links from `node`, itself first: straight on first, never back, and
/// ending at a node already passed (linked rings end). Empty for an index outside `nodes`.
std::vector<int> WalkShortcut(const std::vector<ShortcutNode>& nodes, int node);

/// Arms pulses along the walk from `node`: the n-th node (from 0) `n * step` seconds ahead, so
/// the first node does not flash.
void PulseShortcut(std::vector<ShortcutNode>& nodes, int node, float step);

}  // namespace rain
