// The icon plan on small in-memory tile grids: which tile icons and layers each tile kind gets,
// and how the shortcut network is walked, linked, marked and turned.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "apps/roomviewer/IconPlan.h"
#include "apps/roomviewer/rwdata/TileFlags.h"

namespace {

namespace TF = vrn::TileFlags;
using rain::IconPlan;
using rain::IconRole;
using rain::PlannedIcon;

// A room's tile flags, air everywhere until set.
struct Grid {
    // Tiles are stored column by column at x * height + y. Set does no bounds check, so callers
    // keep x and y inside the grid.
    Grid(int width, int height) : width(width), height(height), tiles(size_t(width * height), 0) {}
    Grid& Set(int x, int y, uint16_t flags) {
        tiles[size_t(x * height + y)] = flags;
        return *this;
    }
    // Outside the grid every flag bit reads as set (0xFFFF), so the edges act as solid and close a
    // tile's outer sides. The lambda captures this grid, which must outlive every call.
    rain::TileFlagsAt FlagsAt() const {
        return [this](int x, int y) {
            if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFF;
            return int(tiles[size_t(x * height + y)]);
        };
    }
    /// The plan as the viewer makes it: icons and nodes, then the link pass.
    IconPlan Plan() {
        IconPlan plan = rain::PlanIcons(width, height, FlagsAt(), tree);
        rain::LinkShortcutNodes(plan, tree);
        return plan;
    }
    int width, height;
    std::vector<uint16_t> tiles;
    orv::octree<int, 8> tree{{-100, -100, -100}, {100, 100, 100}, 10};
};

// The layers a tile icon sets: (layer, offset in cells) pairs.
std::vector<std::pair<int, float>> LayersOf(const PlannedIcon& icon) {
    std::vector<std::pair<int, float>> set;
    for (int i = 0; i < 4; ++i) {
        const rain::IconLayer& layer = icon.layers[size_t(i)];
        if (!layer.set) continue;
        EXPECT_EQ(layer.color.g, rain::kTileIconColor.g);
        EXPECT_EQ(layer.offset.y, 0.0f);
        set.emplace_back(i, layer.offset.x);
    }
    return set;
}

// Linear search by tile position; returns -1 when no node sits there.
int NodeAt(const IconPlan& plan, int x, int y) {
    for (const rain::ShortcutNode& node : plan.nodes)
        if (node.x == x && node.y == y) return node.index;
    return -1;
}

std::vector<const PlannedIcon*> EndMarkers(const IconPlan& plan) {
    std::vector<const PlannedIcon*> markers;
    for (const PlannedIcon& icon : plan.icons)
        if (icon.role == IconRole::EndMarker) markers.push_back(&icon);
    return markers;
}

// nodeIcons maps a node index to its icon's index in plan.icons. Call this only for nodes that
// have an icon, since room exits map to -1.
const PlannedIcon& SpriteOf(const IconPlan& plan, int node) { return plan.icons[size_t(plan.nodeIcons[size_t(node)])]; }

TEST(TileIconPlan, TileKindsGetTheirLayers) {
    struct Case {
        const char* label;
        std::vector<std::pair<orv::Vector2Int, uint16_t>> tiles;  // on a 5 x 5 grid of air
        orv::Vector2Int at;
        int kind;
        std::optional<std::vector<std::pair<int, float>>> layers;  // none: no sprite
    };
    const uint16_t S = TF::Solid, L = TF::Slope, F = TF::Floor;
    // The solid cases fix the slots. With the outside closed only slot 0 goes, so it is the left
    // side; with left, top and bottom closed only slot 1 stays, so it is the right; slots 2 and 3
    // are top and bottom. A floor against a wall on its left loses slot 1, its left cap.
    const std::vector<Case> cases = {
        {"solid closed by solids and slopes", {{{2, 2}, S}, {{1, 2}, S}, {{3, 2}, L}, {{2, 1}, S}, {{2, 3}, S}}, {2, 2}, 0,
         std::nullopt},
        {"solid in open air: every side", {{{2, 2}, S}}, {2, 2}, 0,
         std::vector<std::pair<int, float>>{{0, 3.0f}, {1, 1.0f}, {2, 0.0f}, {3, 2.0f}}},
        {"solid at the left edge: outside is closed", {{{0, 2}, S}}, {0, 2}, 0,
         std::vector<std::pair<int, float>>{{1, 1.0f}, {2, 0.0f}, {3, 2.0f}}},
        {"solid in a corner with solid below", {{{0, 0}, S}, {{0, 1}, S}}, {0, 0}, 0,
         std::vector<std::pair<int, float>>{{1, 1.0f}}},
        {"floor between floors", {{{1, 2}, F}, {{2, 2}, F}, {{3, 2}, F}}, {2, 2}, 1,
         std::vector<std::pair<int, float>>{{0, 0.0f}}},
        {"floor in open air: both caps", {{{2, 2}, F}}, {2, 2}, 1,
         std::vector<std::pair<int, float>>{{0, 0.0f}, {1, 1.0f}, {2, 2.0f}}},
        {"floor against a wall on the left", {{{1, 2}, S}, {{2, 2}, F}}, {2, 2}, 1,
         std::vector<std::pair<int, float>>{{0, 0.0f}, {2, 2.0f}}},
        {"slope with solid above and left", {{{2, 2}, L}, {{2, 1}, S}, {{1, 2}, S}}, {2, 2}, 2,
         std::vector<std::pair<int, float>>{{0, 0.0f}}},
        {"slope with solid below and right", {{{2, 2}, L}, {{2, 3}, S}, {{3, 2}, S}}, {2, 2}, 2,
         std::vector<std::pair<int, float>>{{0, 0.0f}}},
        {"slope with solid above and right", {{{2, 2}, L}, {{2, 1}, S}, {{3, 2}, S}}, {2, 2}, 2,
         std::vector<std::pair<int, float>>{{1, 1.0f}}},
        {"both poles on one tile", {{{2, 2}, uint16_t(TF::VerticalPole | TF::HorizontalPole)}}, {2, 2}, 3,
         std::vector<std::pair<int, float>>{{0, 1.0f}, {1, 0.0f}}},
        {"vertical pole", {{{2, 2}, TF::VerticalPole}}, {2, 2}, 3, std::vector<std::pair<int, float>>{{1, 0.0f}}},
    };
    // The atlas cell each kind starts from, indexed by kind: 0 solid, 1 floor, 2 slope, 3 poles.
    const orv::Vector2Int baseCells[4] = {{0, 1}, {0, 2}, {4, 1}, {6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Grid grid(5, 5);
        for (const auto& [at, flags] : c.tiles) grid.Set(at.x, at.y, flags);
        const std::optional<PlannedIcon> icon = rain::PlanTileIcon(grid.FlagsAt(), c.at.x, c.at.y, c.kind);
        ASSERT_EQ(icon.has_value(), c.layers.has_value());
        if (!icon) continue;
        EXPECT_EQ(LayersOf(*icon), *c.layers);
        EXPECT_EQ(icon->cell.x, baseCells[c.kind].x);
        EXPECT_EQ(icon->cell.y, baseCells[c.kind].y);
        EXPECT_TRUE(icon->isTileIcon && icon->ownMaterial && icon->ownLayer);
        EXPECT_FALSE(icon->pulses || icon->isPath);
        // Tile rows grow downwards while world y grows upwards, so the icon sits at (x, -y).
        EXPECT_EQ(icon->position.x, float(c.at.x));
        EXPECT_EQ(icon->position.y, float(-c.at.y));
    }
}

TEST(TileIconPlan, EveryTileTestRunsOnItsOwn) {
    Grid grid(3, 3);
    // One tile carrying three kinds' flags gets three separate icons, in the order solid, floor,
    // poles, with no test blocking another. With no shortcut flags, no node is made.
    grid.Set(1, 1, uint16_t(TF::Solid | TF::Floor | TF::VerticalPole));
    const IconPlan plan = grid.Plan();
    ASSERT_EQ(plan.icons.size(), 3u);
    EXPECT_EQ(plan.icons[0].cell.y, 1);  // solid outline, then floor, then poles
    EXPECT_EQ(plan.icons[1].cell.y, 2);
    EXPECT_EQ(plan.icons[2].cell.x, 6);
    EXPECT_TRUE(plan.nodes.empty());
}

TEST(TileIconPlan, StraightShortcutLinksBothWaysAndMarksItsEnds) {
    Grid grid(20, 10);
    grid.Set(10, 5, TF::ShortcutEntrance).Set(15, 5, TF::ShortcutEntrance);
    for (int x = 11; x <= 14; ++x) grid.Set(x, 5, TF::Shortcut);
    const IconPlan plan = grid.Plan();
    // Six nodes: the two entrances and the four passages between them, with the left entrance
    // first in the entrance list.
    ASSERT_EQ(plan.nodes.size(), 6u);
    const int a = NodeAt(plan, 10, 5), b = NodeAt(plan, 15, 5);
    ASSERT_EQ(plan.entrances, (std::vector<int32_t>{a, b}));

    int cur = a;
    // Follows right links from A to B, checking that each has the matching left link back and that
    // no node along the row has a vertical link.
    for (int x = 11; x <= 15; ++x) {
        const int next = NodeAt(plan, x, 5);
        EXPECT_EQ(plan.nodes[size_t(cur)].right, next) << x;
        EXPECT_EQ(plan.nodes[size_t(next)].left, cur) << x;
        EXPECT_EQ(plan.nodes[size_t(cur)].up, -1);
        EXPECT_EQ(plan.nodes[size_t(cur)].down, -1);
        cur = next;
    }
    EXPECT_EQ(plan.nodes[size_t(b)].right, -1);
    for (const rain::ShortcutNode& node : plan.nodes) EXPECT_TRUE(node.visited);

    // Two markers only: B was visited by A's walk, so no walk started from B.
    const std::vector<const PlannedIcon*> markers = EndMarkers(plan);
    ASSERT_EQ(markers.size(), 2u);
    // Each marker sits half a tile beyond its entrance, away from the passage: 10 - 0.5 = 9.5 and
    // 15 + 0.5 = 15.5, with world y -5 for row 5.
    const orv::Vector3 expected[2] = {{9.5f, -5.0f, 0.0f}, {15.5f, -5.0f, 0.0f}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(markers[size_t(i)]->position.x, expected[i].x);
        EXPECT_EQ(markers[size_t(i)]->position.y, expected[i].y);
        EXPECT_EQ(markers[size_t(i)]->position.z, expected[i].z);
        EXPECT_EQ(markers[size_t(i)]->cell.x, 1);
        EXPECT_EQ(markers[size_t(i)]->cell.y, 0);
        EXPECT_TRUE(markers[size_t(i)]->isPath);
    }
    const PlannedIcon& spriteA = SpriteOf(plan, a);
    const PlannedIcon& spriteB = SpriteOf(plan, b);
    // The two ends turn opposite ways: -90 at the left end and 90 at the right. Each entrance
    // sprite's partner is its end marker, turned the same way and partnered back to the sprite.
    EXPECT_EQ(spriteA.rotationZ, std::optional<float>(-90.0f));
    EXPECT_EQ(spriteB.rotationZ, std::optional<float>(90.0f));
    ASSERT_NE(spriteA.partner, -1);
    ASSERT_NE(spriteB.partner, -1);
    EXPECT_EQ(plan.icons[size_t(spriteA.partner)].rotationZ, std::optional<float>(-90.0f));
    EXPECT_EQ(plan.icons[size_t(spriteB.partner)].rotationZ, std::optional<float>(90.0f));
    EXPECT_EQ(plan.icons[size_t(spriteA.partner)].position.x, 9.5f);
    EXPECT_EQ(plan.icons[size_t(spriteA.partner)].partner, plan.nodeIcons[size_t(a)]);

    // A passage: its pulsing marker in front, its flashing sprite (the node's) behind the room.
    const int passage = NodeAt(plan, 12, 5);
    const PlannedIcon& path = SpriteOf(plan, passage);
    // The passage's node sprite sits at z -11, with no pulsing and no layer of its own, and its
    // layer 1 has full alpha and no red. Its partner is the pulsing marker at z 7.
    EXPECT_EQ(path.role, IconRole::PassagePath);
    EXPECT_EQ(path.position.z, -11.0f);
    EXPECT_FALSE(path.pulses || path.ownLayer);
    EXPECT_EQ(path.nodeIndex, passage);
    EXPECT_EQ(path.layers[1].color.a, 1.0f);
    EXPECT_EQ(path.layers[1].color.r, 0.0f);
    const PlannedIcon& marker = plan.icons[size_t(path.partner)];
    EXPECT_EQ(marker.role, IconRole::PassageMarker);
    EXPECT_EQ(marker.position.z, 7.0f);
    EXPECT_TRUE(marker.pulses);
}

TEST(TileIconPlan, EntranceDownToARoomExitGetsOneMarkerAbove) {
    Grid grid(10, 10);
    grid.Set(5, 2, TF::ShortcutEntrance).Set(5, 3, TF::Shortcut).Set(5, 4, TF::Shortcut).Set(5, 5, TF::RoomExit);
    const IconPlan plan = grid.Plan();
    const int s = NodeAt(plan, 5, 2), exit = NodeAt(plan, 5, 5);
    ASSERT_NE(exit, -1);
    // The exit becomes a node of kind 1, linked below the last passage. It has no sprite, so only
    // the entrance end gets a marker.
    EXPECT_EQ(plan.nodes[size_t(exit)].kind, 1);
    EXPECT_EQ(plan.nodeIcons[size_t(exit)], -1);  // room exits have no sprite to turn
    EXPECT_EQ(plan.nodes[size_t(NodeAt(plan, 5, 4))].down, exit);

    const std::vector<const PlannedIcon*> markers = EndMarkers(plan);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->cell.x, 0);
    EXPECT_EQ(markers[0]->cell.y, 0);
    // The entrance at row 2 has world y -2, so half a tile above it is -1.5, on the same x.
    EXPECT_EQ(markers[0]->position.x, 5.0f);
    EXPECT_EQ(markers[0]->position.y, -1.5f);  // half a tile above the entrance
    // The walk leaves the entrance downwards here, and both the marker and the entrance's sprite
    // get 180 degrees.
    EXPECT_EQ(markers[0]->rotationZ, std::optional<float>(180.0f));
    EXPECT_EQ(SpriteOf(plan, s).rotationZ, std::optional<float>(180.0f));
}

TEST(TileIconPlan, NetworkTilesGetPulsingMarkersOnTheSharedMaterial) {
    struct Case {
        const char* label;
        std::vector<std::pair<orv::Vector2Int, uint16_t>> tiles;  // on a 10 x 10 grid of air
        orv::Vector2Int at;
        uint8_t kind;
        orv::Vector2Int cell;
        std::optional<float> rotation;
        bool nodeSprite;  // the marker is the node's sprite
    };
    // A room exit gets a marker whether or not a shortcut reaches it, but that marker is never the
    // node's sprite. For the other kinds the marker is the icon nodeIcons points to.
    const std::vector<Case> cases = {
        {"room exit at the end of an entrance's shortcut",
         {{{5, 2}, TF::ShortcutEntrance}, {{5, 3}, TF::Shortcut}, {{5, 4}, TF::RoomExit}}, {5, 4}, 1, {0, 0},
         std::nullopt, false},
        {"room exit alone", {{{3, 7}, TF::RoomExit}}, {3, 7}, 1, {0, 0}, std::nullopt, false},
        {"entrance", {{{4, 4}, TF::ShortcutEntrance}}, {4, 4}, 3, {1, 0}, std::nullopt, true},
        {"den", {{{6, 4}, TF::Den}}, {6, 4}, 2, {2, 0}, std::nullopt, true},
        {"ninth feature", {{{6, 4}, TF::Feature9}}, {6, 4}, 4, {4, 0}, 90.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Grid grid(10, 10);
        for (const auto& [at, flags] : c.tiles) grid.Set(at.x, at.y, flags);
        const IconPlan plan = grid.Plan();
        std::vector<int32_t> markers;  // plan indexes: the order the viewer registers them in
        // Exactly one node marker must sit on the tile, found by its world position (x, -y).
        for (size_t i = 0; i < plan.icons.size(); ++i) {
            const PlannedIcon& icon = plan.icons[i];
            if (icon.role == IconRole::NodeMarker && icon.position.x == float(c.at.x) && icon.position.y == float(-c.at.y))
                markers.push_back(int32_t(i));
        }
        ASSERT_EQ(markers.size(), 1u);
        const PlannedIcon& marker = plan.icons[size_t(markers[0])];
        EXPECT_EQ(marker.cell.x, c.cell.x);
        EXPECT_EQ(marker.cell.y, c.cell.y);
        EXPECT_EQ(marker.position.z, 1.0f);
        EXPECT_EQ(marker.rotationZ, c.rotation);
        EXPECT_TRUE(marker.pulses && marker.ownLayer);
        // Unlike tile icons, these markers own no material, and they are neither path nor tile
        // icons.
        EXPECT_FALSE(marker.ownMaterial || marker.isPath || marker.isTileIcon);
        const int node = NodeAt(plan, c.at.x, c.at.y);
        ASSERT_NE(node, -1);
        EXPECT_EQ(plan.nodes[size_t(node)].kind, c.kind);
        EXPECT_EQ(plan.nodeIcons[size_t(node)], c.nodeSprite ? markers[0] : -1);
    }
}

TEST(TileIconPlan, LoneEntranceIsNeitherMarkedNorTurned) {
    Grid grid(10, 10);
    grid.Set(4, 4, TF::ShortcutEntrance).Set(6, 4, TF::Den);
    const IconPlan plan = grid.Plan();
    // An entrance with no passage next to it still becomes a node, as does the den. With nothing
    // to walk, no marker, turn or partner is planned.
    ASSERT_EQ(plan.nodes.size(), 2u);
    EXPECT_TRUE(EndMarkers(plan).empty());
    const PlannedIcon& entrance = SpriteOf(plan, NodeAt(plan, 4, 4));
    EXPECT_FALSE(entrance.rotationZ.has_value());
    EXPECT_EQ(entrance.partner, -1);
    EXPECT_EQ(entrance.cell.x, 1);
    EXPECT_EQ(SpriteOf(plan, NodeAt(plan, 6, 4)).cell.x, 2);
}

TEST(TileIconPlan, RingsOfPassagesEnd) {
    // An entrance above a 2 x 2 block of passages: the walk goes down, across and up, then
    // meets the first passage again and ends there instead of circling.
    Grid grid(10, 10);
    grid.Set(4, 4, TF::ShortcutEntrance);
    for (const orv::Vector2Int at : {orv::Vector2Int{4, 5}, {5, 5}, {4, 6}, {5, 6}}) grid.Set(at.x, at.y, TF::Shortcut);
    IconPlan plan = grid.Plan();
    const int e = NodeAt(plan, 4, 4);
    const std::vector<int> walk = rain::WalkShortcut(plan.nodes, e);
    // The walk goes down to (4, 5), down again to (4, 6), across to (5, 6) and up to (5, 5). The
    // only other neighbour of (5, 5) is (4, 5), already passed, so the walk holds five nodes in
    // all.
    EXPECT_EQ(walk, (std::vector<int>{e, NodeAt(plan, 4, 5), NodeAt(plan, 4, 6), NodeAt(plan, 5, 6), NodeAt(plan, 5, 5)}));
    EXPECT_EQ(SpriteOf(plan, NodeAt(plan, 5, 5)).rotationZ, std::optional<float>(180.0f));  // the end, last step up

    // Links that close a ring (as several walks into one network can leave them): the walk
    // from any node ends once it meets a node it passed.
    std::vector<rain::ShortcutNode> ring;
    for (int i = 0; i < 4; ++i) {
        // Four bare nodes whose links are set by hand; index is filled in so each node's index
        // matches its slot in the vector.
        ring.emplace_back(nullptr, uint8_t(0), i == 1 || i == 2 ? 1 : 0, i >= 2 ? 1 : 0);
        ring.back().index = i;
    }
    // The links close a loop, 0 right to 1, 1 down to 2, 2 left to 3, 3 up to 0, each with its
    // reverse link.
    ring[0].right = 1, ring[1].left = 0;
    ring[1].down = 2, ring[2].up = 1;
    ring[2].left = 3, ring[3].right = 2;
    ring[3].up = 0, ring[0].down = 3;
    // From node 0 both the right and the down link lead to unvisited nodes, and the walk takes
    // down first. It then goes round through 2 and ends at 1, whose links all lead back to passed
    // nodes.
    EXPECT_EQ(rain::WalkShortcut(ring, 0), (std::vector<int>{0, 3, 2, 1}));
    rain::PulseShortcut(ring, 0, 0.02f);
    // Node 1 is fourth in the walk, three steps of 0.02 from the start: 0.06.
    EXPECT_FLOAT_EQ(ring[1].pulseTimers[0], 0.06f);
    // A start index beyond the node list yields an empty walk.
    EXPECT_TRUE(rain::WalkShortcut(ring, 7).empty());
}

}  // namespace
