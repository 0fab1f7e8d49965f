#include "apps/roomviewer/IconPlan.h"

#include "apps/roomviewer/rwdata/TileFlags.h"

namespace rain {

namespace {

namespace TF = vrn::TileFlags;

constexpr int kOutside = 0xFFFF;

// A step of a shortcut walk, between neighbouring tiles (y grows downwards).
enum class Step : uint8_t { None, Down, Up, Left, Right };

struct StepInfo {
    int dx, dy;
    int32_t ShortcutNode::*link;     // the link field of the node stepped from
    int32_t ShortcutNode::*reverse;  // the link field of the node stepped to
};

StepInfo Info(Step step) {
    switch (step) {
        case Step::Down: return {0, 1, &ShortcutNode::down, &ShortcutNode::up};
        case Step::Up: return {0, -1, &ShortcutNode::up, &ShortcutNode::down};
        case Step::Left: return {-1, 0, &ShortcutNode::left, &ShortcutNode::right};
        case Step::Right: return {1, 0, &ShortcutNode::right, &ShortcutNode::left};
        case Step::None: break;
    }
    return {0, 0, nullptr, nullptr};
}

// The steps a walk tries after `last`, in order: straight on first, then the turns; never back.
struct SearchOrder {
    Step steps[4];
    int count;
};

SearchOrder SearchAfter(Step last) {
    switch (last) {
        case Step::None: return {{Step::Down, Step::Up, Step::Left, Step::Right}, 4};
        case Step::Down: return {{Step::Down, Step::Left, Step::Right}, 3};
        case Step::Up: return {{Step::Up, Step::Left, Step::Right}, 3};
        case Step::Left: return {{Step::Left, Step::Down, Step::Up}, 3};
        case Step::Right: return {{Step::Right, Step::Down, Step::Up}, 3};
    }
    return {{}, 0};
}

// A neighbour is open for a kind when it lies inside the room and has none of its blocking bits.
bool Open(const TileFlagsAt& flagsAt, int x, int y, int blocking) {
    const int flags = flagsAt(x, y);
    return flags != kOutside && (flags & blocking) == 0;
}

bool SolidAt(const TileFlagsAt& flagsAt, int x, int y) {
    const int flags = flagsAt(x, y);
    return flags != kOutside && (flags & TF::Solid) != 0;
}

void SetLayer(PlannedIcon& icon, int layer, float offsetCells) {
    icon.layers[size_t(layer)] = IconLayer{true, kTileIconColor, {offsetCells, 0.0f}};
}

PlannedIcon TileIconBase(int x, int y, orv::Vector2Int cell) {
    PlannedIcon icon;
    icon.role = IconRole::TileIcon;
    icon.cell = cell;
    icon.position = {float(x), float(-y), 1.0f};
    icon.ownMaterial = true;
    icon.isTileIcon = true;
    return icon;
}

// Solid ground: one outline cell of row 1 per open side, from the base cell (0, 1) moved by
// the side's offset; nothing at all when every side is closed.
std::optional<PlannedIcon> PlanSolid(const TileFlagsAt& flagsAt, int x, int y) {
    const int blocking = TF::Solid | TF::Slope;
    PlannedIcon icon = TileIconBase(x, y, {0, 1});
    bool any = false;
    const auto side = [&](int nx, int ny, int layer, float offset) {
        if (!Open(flagsAt, nx, ny, blocking)) return;
        SetLayer(icon, layer, offset);
        any = true;
    };
    side(x - 1, y, 0, 3.0f);
    side(x + 1, y, 1, 1.0f);
    side(x, y - 1, 2, 0.0f);
    side(x, y + 1, 3, 2.0f);
    if (!any) return std::nullopt;
    return icon;
}

PlannedIcon PlanFloor(const TileFlagsAt& flagsAt, int x, int y) {
    const int blocking = TF::Solid | TF::Floor;
    PlannedIcon icon = TileIconBase(x, y, {0, 2});
    SetLayer(icon, 0, 0.0f);
    if (Open(flagsAt, x - 1, y, blocking)) SetLayer(icon, 1, 1.0f);
    if (Open(flagsAt, x + 1, y, blocking)) SetLayer(icon, 2, 2.0f);
    return icon;
}

PlannedIcon PlanSlope(const TileFlagsAt& flagsAt, int x, int y) {
    PlannedIcon icon = TileIconBase(x, y, {4, 1});
    const bool up = SolidAt(flagsAt, x, y - 1), down = SolidAt(flagsAt, x, y + 1);
    const bool left = SolidAt(flagsAt, x - 1, y), right = SolidAt(flagsAt, x + 1, y);
    if ((up && left) || (down && right))
        SetLayer(icon, 0, 0.0f);
    else
        SetLayer(icon, 1, 1.0f);
    return icon;
}

PlannedIcon PlanPoles(const TileFlagsAt& flagsAt, int x, int y) {
    PlannedIcon icon = TileIconBase(x, y, {6, 1});
    const int flags = flagsAt(x, y);
    if (flags & TF::HorizontalPole) SetLayer(icon, 0, 1.0f);
    if (flags & TF::VerticalPole) SetLayer(icon, 1, 0.0f);
    return icon;
}

int32_t AddIcon(IconPlan& plan, const PlannedIcon& icon) {
    plan.icons.push_back(icon);
    return int32_t(plan.icons.size() - 1);
}

void AddNode(IconPlan& plan, orv::octree<int, 8>& nodeTree, int32_t icon, uint8_t kind, int x, int y) {
    const int index = int(plan.nodes.size());
    plan.nodes.emplace_back(nullptr, kind, x, y);
    plan.nodes.back().index = index;
    plan.nodeIcons.push_back(icon);
    nodeTree.Insert(index, orv::Vector3(float(x), float(y), 0.0f));
}

// A node marker on the shared material: cell (0, 0) for a room exit, (1, 0) an entrance, (2, 0)
// a den, (4, 0) turned a quarter the ninth feature. A room exit's node keeps no sprite, so the
// link pass neither joins nor turns its marker.
void AddNodeMarker(IconPlan& plan, orv::octree<int, 8>& nodeTree, int x, int y, uint8_t kind) {
    PlannedIcon marker;
    marker.role = IconRole::NodeMarker;
    marker.position = {float(x), float(-y), 1.0f};
    marker.pulses = true;
    switch (kind) {
        case 1: marker.cell = {0, 0}; break;
        case 3: marker.cell = {1, 0}; break;
        case 2: marker.cell = {2, 0}; break;
        default: marker.cell = {4, 0}, marker.rotationZ = 90.0f; break;
    }
    const int32_t icon = AddIcon(plan, marker);
    AddNode(plan, nodeTree, kind == 1 ? -1 : icon, kind, x, y);
}

// A passage: a pulsing marker in front and, behind the room plane, the sprite that flashes
// when a pulse passes; the node is the second one.
void AddPassage(IconPlan& plan, orv::octree<int, 8>& nodeTree, int x, int y) {
    PlannedIcon marker;
    marker.role = IconRole::PassageMarker;
    marker.cell = {3, 0};
    marker.position = {float(x), float(-y), 7.0f};
    marker.pulses = true;
    const int32_t markerIndex = AddIcon(plan, marker);

    PlannedIcon path;
    path.role = IconRole::PassagePath;
    path.cell = {0, 3};
    path.position = {float(x), float(-y), -11.0f};
    path.ownLayer = false;
    path.ownMaterial = true;
    path.layers[0] = IconLayer{true, {0, 0, 0, 1}, {0, 0}};
    path.layers[1] = IconLayer{true, {0, 0, 0, 1}, {0, 0}};
    path.nodeIndex = int32_t(plan.nodes.size());
    path.partner = markerIndex;
    AddNode(plan, nodeTree, AddIcon(plan, path), 0, x, y);
}

// The marker half a tile beyond a shortcut's end, away from the path.
int32_t AddEndMarker(IconPlan& plan, const ShortcutNode& node, orv::Vector2Int cell, orv::Vector2 away) {
    PlannedIcon marker;
    marker.role = IconRole::EndMarker;
    marker.cell = cell;
    marker.position = {float(node.x) + away.x, float(-node.y) + away.y, 0.0f};
    marker.ownMaterial = true;
    marker.layers[0] = IconLayer{true, {1, 1, 1, 1}, {0, 0}};
    marker.isPath = true;
    return AddIcon(plan, marker);
}

// Joins `marker` with node `n`'s sprite (each the other's partner), or makes it the sprite.
void JoinMarker(IconPlan& plan, int n, int32_t marker) {
    int32_t& sprite = plan.nodeIcons[size_t(n)];
    if (sprite == -1) {
        sprite = marker;
        return;
    }
    plan.icons[size_t(sprite)].partner = marker;
    plan.icons[size_t(marker)].partner = sprite;
}

void Turn(IconPlan& plan, int n, std::optional<float> degrees) {
    const int32_t sprite = plan.nodeIcons[size_t(n)];
    if (!degrees || sprite == -1) return;
    plan.icons[size_t(sprite)].rotationZ = degrees;
    const int32_t partner = plan.icons[size_t(sprite)].partner;
    if (partner != -1) plan.icons[size_t(partner)].rotationZ = degrees;
}

// Offsets from a shortcut's start by its first step and from its end by its last step.
orv::Vector2 AwayFromStart(Step first) {
    switch (first) {
        case Step::Down: return {0.0f, 0.5f};
        case Step::Up: return {0.0f, -0.5f};
        case Step::Left: return {0.5f, 0.0f};
        case Step::Right: return {-0.5f, 0.0f};
        case Step::None: break;
    }
    return {0, 0};
}

orv::Vector2 AwayFromEnd(Step last) { return AwayFromStart(last) * -1.0f; }

std::optional<float> StartTurn(Step first) {
    switch (first) {
        case Step::Down: return 180.0f;
        case Step::Left: return 90.0f;
        case Step::Right: return -90.0f;
        default: return std::nullopt;
    }
}

std::optional<float> EndTurn(Step last) {
    switch (last) {
        case Step::Up: return 180.0f;
        case Step::Right: return 90.0f;
        case Step::Left: return -90.0f;
        default: return std::nullopt;
    }
}

// The node a step from `from` reaches: the first index the tree holds at that tile; -1 none.
int NodeAt(const orv::octree<int, 8>& nodeTree, const ShortcutNode& from, Step step, std::vector<int>& found) {
    const StepInfo info = Info(step);
    found.clear();
    nodeTree.FindInRadius(orv::Vector3(float(from.x + info.dx), float(from.y + info.dy), 0.0f), 0.5f, found);
    return found.empty() ? -1 : found.front();
}

struct WalkEnds {
    int end;
    Step first = Step::None;
    Step last = Step::None;
};

// One link walk from entrance `s`. `passed` holds, per node, the id of the walk that last passed
// it, so a ring of passages ends instead of circling.
WalkEnds LinkWalk(IconPlan& plan, const orv::octree<int, 8>& nodeTree, int s, int walkId, std::vector<int>& passed) {
    std::vector<ShortcutNode>& nodes = plan.nodes;
    std::vector<int> found;
    WalkEnds walk{s};
    int cur = s;
    for (;;) {
        nodes[size_t(cur)].visited = true;
        passed[size_t(cur)] = walkId;
        int next = -1;
        Step taken = Step::None;
        const SearchOrder order = SearchAfter(walk.last);
        for (int i = 0; i < order.count && next == -1; ++i) {
            next = NodeAt(nodeTree, nodes[size_t(cur)], order.steps[i], found);
            taken = order.steps[i];
        }
        if (next < 0 || size_t(next) >= nodes.size() || passed[size_t(next)] == walkId) break;
        const StepInfo info = Info(taken);
        nodes[size_t(cur)].*info.link = nodes[size_t(next)].index;
        nodes[size_t(next)].*info.reverse = nodes[size_t(cur)].index;
        if (walk.first == Step::None) walk.first = taken;
        walk.last = taken;
        cur = next;
    }
    walk.end = cur;
    return walk;
}

}  // namespace

std::optional<PlannedIcon> PlanTileIcon(const TileFlagsAt& flagsAt, int x, int y, int kind) {
    switch (kind) {
        case 0: return PlanSolid(flagsAt, x, y);
        case 1: return PlanFloor(flagsAt, x, y);
        case 2: return PlanSlope(flagsAt, x, y);
        case 3: return PlanPoles(flagsAt, x, y);
        default: return std::nullopt;
    }
}

IconPlan PlanIcons(int width, int height, const TileFlagsAt& flagsAt, orv::octree<int, 8>& nodeTree) {
    IconPlan plan;
    const auto tileIcon = [&](int x, int y, int kind) {
        if (std::optional<PlannedIcon> icon = PlanTileIcon(flagsAt, x, y, kind)) AddIcon(plan, *icon);
    };
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const int flags = flagsAt(x, y);
            if (flags == kOutside) continue;
            if (flags & TF::Solid) tileIcon(x, y, 0);
            if (flags & TF::Floor) tileIcon(x, y, 1);
            if (flags & TF::Slope) tileIcon(x, y, 2);
            if (flags & (TF::VerticalPole | TF::HorizontalPole)) tileIcon(x, y, 3);
            if (flags & TF::RoomExit) AddNodeMarker(plan, nodeTree, x, y, 1);
            if (flags & TF::ShortcutEntrance) AddNodeMarker(plan, nodeTree, x, y, 3);
            if (flags & TF::Den) AddNodeMarker(plan, nodeTree, x, y, 2);
            if (flags & TF::Feature9) AddNodeMarker(plan, nodeTree, x, y, 4);
            if (flags & TF::Shortcut) AddPassage(plan, nodeTree, x, y);
        }
    }
    return plan;
}

void LinkShortcutNodes(IconPlan& plan, const orv::octree<int, 8>& nodeTree) {
    std::vector<ShortcutNode>& nodes = plan.nodes;
    plan.entrances.clear();
    for (const ShortcutNode& node : nodes)
        if (node.kind == 3) plan.entrances.push_back(node.index);

    std::vector<int> passed(nodes.size(), -1);
    for (const int s : plan.entrances) {
        if (nodes[size_t(s)].visited) continue;
        const WalkEnds walk = LinkWalk(plan, nodeTree, s, s, passed);
        const int e = walk.end;
        const ShortcutNode& start = nodes[size_t(s)];
        const ShortcutNode& end = nodes[size_t(e)];
        if (end.kind == 1) {
            JoinMarker(plan, s, AddEndMarker(plan, start, {0, 0}, AwayFromStart(walk.first)));
        } else if (e != s && start.kind == 3 && end.kind == 3) {
            JoinMarker(plan, s, AddEndMarker(plan, start, {1, 0}, AwayFromStart(walk.first)));
            JoinMarker(plan, e, AddEndMarker(plan, end, {1, 0}, AwayFromEnd(walk.last)));
        }
        Turn(plan, s, StartTurn(walk.first));
        Turn(plan, e, EndTurn(walk.last));
    }
}

std::vector<int> WalkShortcut(const std::vector<ShortcutNode>& nodes, int node) {
    std::vector<int> walk;
    if (node < 0 || size_t(node) >= nodes.size()) return walk;
    std::vector<bool> passed(nodes.size(), false);
    int cur = node;
    Step last = Step::None;
    for (;;) {
        walk.push_back(nodes[size_t(cur)].index);
        passed[size_t(cur)] = true;
        const SearchOrder order = SearchAfter(last);
        int next = -1;
        for (int i = 0; i < order.count && next == -1; ++i) {
            next = nodes[size_t(cur)].*Info(order.steps[i]).link;
            last = order.steps[i];
        }
        if (next < 0 || size_t(next) >= nodes.size() || passed[size_t(next)]) break;
        cur = next;
    }
    return walk;
}

void PulseShortcut(std::vector<ShortcutNode>& nodes, int node, float step) {
    float delay = 0.0f;
    for (const int i : WalkShortcut(nodes, node)) {
        nodes[size_t(i)].StartPulse(delay);
        delay += step;
    }
}

}  // namespace rain
