// The golf game's physics: contacts against the room's tiles, the ball's sub-steps, rest and
// respawn, screen following and the shortcut pairs. No objects, materials or engine input here:
// everything runs on a viewer holding an in-memory room.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "apps/roomviewer/Golf.h"
#include "apps/roomviewer/IconPlan.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/ViewMath.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "apps/roomviewer/rwdata/TileFlags.h"

namespace rain {

namespace {

namespace TF = vrn::TileFlags;

constexpr int kMaxContacts = 5;
// A ball slower than this (tiles per update) counts towards rest.
constexpr float kRestSpeed = 0.01f;
constexpr int kRestUpdates = 20;
// Seconds of fixed steps between two of the game's own screen switches.
constexpr float kScreenCooldown = 0.25f;
// A ball this far below the room's last row (tiles) goes back to its resting place.
constexpr float kRespawnDepth = 10.0f;
// The push back towards the room: speed change per update and the speed it stops at.
constexpr float kPushBack = 0.05f;
constexpr float kPushBackLimit = 0.5f;
// The longest shot, tiles per update, and the pointer distance per unit of shot.
constexpr float kMaxShot = 1.5f;
constexpr float kAimDistance = 5.0f;
// A floor carries a ball above it that falls slower than this, tiles per update.
constexpr float kFloorCarrySpeed = 0.6f;
// Degrees per radian, as the turn table was made with.
constexpr float kDegrees = 57.295776f;
// Pixels per tile of the room's camera numbers.
constexpr float kCameraPixelsPerTile = 20.0f;

orv::Vector2 ClosestPointOfTile(orv::Vector2 p, float fx, float fy) {
    return {std::clamp(p.x, fx - 0.5f, fx + 0.5f), std::clamp(p.y, fy - 0.5f, fy + 0.5f)};
}

// The vector of an exit-direction code: 1 up, 2 down, 3 right, 4 left, anything else zero.
orv::Vector2 ExitVector(uint8_t code) {
    switch (code) {
        case 1: return {0.0f, -1.0f};
        case 2: return {0.0f, 1.0f};
        case 3: return {-1.0f, 0.0f};
        case 4: return {1.0f, 0.0f};
        default: return {0.0f, 0.0f};
    }
}

// Which way a slope of each orientation faces, indexed by orientation (0: solid left and
// below; 1: left and above; 2: right and above; 3: right and below).
struct SlopeShape {
    orv::Vector2 normal;
    orv::Vector2 groundNormal;
};

constexpr std::array<SlopeShape, 4> kSlopeShapes{{
    {{1.0f, -1.0f}, {0.0f, -1.0f}},
    {{1.0f, 1.0f}, {0.0f, 1.0f}},
    {{-1.0f, 1.0f}, {0.0f, 1.0f}},
    {{-1.0f, -1.0f}, {0.0f, -1.0f}},
}};

std::optional<int> SlopeOrientation(bool left, bool right, bool above, bool below) {
    if (left && below) return 0;
    if (left && above) return 1;
    if (right && below) return 3;
    if (right && above) return 2;
    return std::nullopt;  // no solid corner to lean on: the tile gives no contact
}

// The contact height on a slope of `orientation` for the closest tile point q, u = x - fx + 0.5.
// The surface lies 0.15 tiles outside the tile's diagonal; the ball stays on the open side of
// it. Beyond the tile's sides the surface line would leave the tile's rows: it is held at the
// tile's top or bottom edge there, so the contact stays on the tile.
float SlopeSurfaceY(int orientation, float qy, float fy, float u) {
    const float top = fy - 0.5f, bottom = fy + 0.5f;
    const auto surface = [&](float y) { return std::clamp(y, top, bottom); };
    switch (orientation) {
        case 0: return std::clamp(qy, surface(fy - 0.65f + u), bottom);
        case 3: return std::clamp(qy, surface(fy + 0.35f - u), bottom);
        case 1: return std::clamp(qy, top, surface(fy + 0.35f - u));
        default: return std::clamp(qy, top, surface(fy - 0.65f + u));
    }
}

// The contacts `Move` gathers, at most kMaxContacts.
struct ContactSet {
    std::array<orv::Vector2, kMaxContacts> points{};
    std::array<orv::Vector2, kMaxContacts> normals{};
    int count = 0;

    // Records one; true when the set is now full.
    bool Add(orv::Vector2 point, orv::Vector2 normal) {
        points[size_t(count)] = point;
        normals[size_t(count)] = normal.Normalized();
        return ++count == kMaxContacts;
    }
};

}  // namespace

// --- the ball ----------------------------------------------------------------------------------

void Golf::Ball::SetRestPosition(orv::Vector2 p) { restPosition = p; }

void Golf::Ball::Respawn(Golf& game, orv::Vector2 p) {
    position = p;
    velocity = {0.0f, 0.0f};
    restSteps = 0;
    atRest = true;
    const int screen = game.FindScreenAt(p);
    if (screen != -1 && game.showScreen) game.showScreen(screen);
}

// --- tiles -------------------------------------------------------------------------------------

bool Golf::HasRoom() const {
    if (viewer == nullptr || !viewer->room) return false;
    const vrn::RoomGeometry& g = viewer->room->geometry;
    return g.loaded && g.tiles && g.width > 0 && g.height > 0 && g.tileCount >= g.width * g.height;
}

uint16_t Golf::TileFlagsAt(int x, int y) const {
    if (!HasRoom()) return 0;
    const vrn::Room& room = *viewer->room;
    const int cx = std::clamp(x, 0, room.geometry.width - 1);
    const int cy = std::clamp(y, 0, room.geometry.height - 1);
    const uint16_t f = room.geometry.tiles[size_t(room.TileIndex(cx, cy))];
    const uint16_t wall = uint16_t((f & ~TF::Slope) | TF::Solid);
    if (x != cx) return wall;
    if (y != cy && (f & TF::Slope) != 0) return wall;
    return f;
}

bool Golf::IsSolid(uint16_t flags) { return (flags & TF::Solid) != 0; }

bool Golf::IsFloor(uint16_t flags) { return (flags & TF::Floor) != 0; }

bool Golf::OverlapsTile(orv::Vector2 p, float fx, float fy) {
    return p.x - kBallRadius < fx + 0.5f && p.x + kBallRadius > fx - 0.5f && p.y - kBallRadius < fy + 0.5f &&
           p.y + kBallRadius > fy - 0.5f;
}

// --- contacts ----------------------------------------------------------------------------------

Golf::Contact Golf::Move(int rx, int ry, float x, float y) const {
    Contact c;
    ContactSet set;
    const orv::Vector2 p{x, y};
    const float vy = ball.velocity.y;
    // A floor tile in row fy carries the ball when it is above the floor and falls slowly; the
    // block test also wants it falling at all, the side tests do not.
    const auto carries = [&](uint16_t flags, float fy) {
        return IsFloor(flags) && vy < kFloorCarrySpeed && p.y <= fy - 0.5f;
    };

    bool full = false;  // the fifth contact ends the search at once
    for (int i = -(rx + 1); i <= rx + 1 && !full; ++i) {
        for (int j = -(ry + 1); j <= ry + 1 && !full; ++j) {
            const int tx = int(x + 0.5f + float(i));
            const int ty = int(y + 0.5f + float(j));
            const float fx = float(tx), fy = float(ty);
            const uint16_t f = TileFlagsAt(tx, ty);
            bool touched = false;

            if (IsSolid(f) || (carries(f, fy) && vy > 0.0f)) {
                const orv::Vector2 q = ClosestPointOfTile(p, fx, fy);
                const float distance = p.Distance(q);
                if (distance >= kBallRadius) continue;
                c.depth = std::max(c.depth, kBallRadius - distance);
                orv::Vector2 m{0.0f, 0.0f};
                if (!IsSolid(TileFlagsAt(tx, ty - 1)) && q.y < fy - 0.4f) {
                    m.y = -1.0f;
                    touched = true;
                } else if (!IsSolid(TileFlagsAt(tx, ty + 1)) && q.y > fy + 0.4f) {
                    m.y = 1.0f;
                    touched = true;
                }
                const uint16_t left = TileFlagsAt(tx - 1, ty);
                const uint16_t right = TileFlagsAt(tx + 1, ty);
                if (!IsSolid(left) && !carries(left, fy) && q.x < fx - 0.4f) {
                    m.x = -1.0f;
                    touched = true;
                } else if (!IsSolid(right) && !carries(right, fy) && q.x > fx + 0.4f) {
                    m.x = 1.0f;
                    touched = true;
                }
                full = set.Add(q, m);
            } else if ((f & TF::Slope) != 0 && OverlapsTile(p, fx, fy)) {
                const std::optional<int> orientation =
                    SlopeOrientation(IsSolid(TileFlagsAt(tx - 1, ty)), IsSolid(TileFlagsAt(tx + 1, ty)),
                                     IsSolid(TileFlagsAt(tx, ty - 1)), IsSolid(TileFlagsAt(tx, ty + 1)));
                if (!orientation) continue;
                const orv::Vector2 q = ClosestPointOfTile(p, fx, fy);
                const orv::Vector2 point{q.x, SlopeSurfaceY(*orientation, q.y, fy, x - fx + 0.5f)};
                const float distance = p.Distance(point);
                if (distance < kBallRadius) {
                    const SlopeShape& shape = kSlopeShapes[size_t(*orientation)];
                    c.depth = std::max(c.depth, kBallRadius - distance);
                    c.groundNormal = shape.groundNormal;
                    touched = true;
                    full = set.Add(point, shape.normal);
                }
            }
            // The tile that brings the fifth contact does not mark a hit.
            if (touched && !full) c.hit = true;
        }
    }
    if (set.count > 0) {
        for (int k = 0; k < set.count; ++k) {
            c.point += set.points[size_t(k)];
            c.normal += set.normals[size_t(k)];
        }
        if (!(c.point == orv::Vector2{})) c.point /= float(set.count);
        if (!(c.normal == orv::Vector2{})) c.normal = (c.normal / float(set.count)).Normalized();
    }
    if (c.groundNormal == orv::Vector2{}) c.groundNormal = c.normal;
    return c;
}

// --- one update --------------------------------------------------------------------------------

orv::Vector2 Golf::Aim(orv::Vector2 pointer) const {
    const orv::Vector2 aim = (pointer - ball.position) / kAimDistance;
    return aim.Length() > kMaxShot ? aim.Normalized() * kMaxShot : aim;
}

void Golf::StepBall(const GolfInput& input) {
    viewer->fixedStep = input.shift ? kSlowFixedStep : kFixedStep;
    if (input.right) {
        ball.atRest = false;
        ball.velocity = {0.0f, 0.0f};
        ball.position = input.pointer;
    }
    if (ball.atRest && !input.left && leftWasDown) {
        ball.atRest = false;
        ball.velocity -= Aim(input.pointer);
    }
    leftWasDown = input.left;
    rightWasDown = input.right;

    for (int i = 0; i < kSubSteps; ++i) {
        const Contact c = Move(1, 1, ball.position.x, ball.position.y);
        if (!ball.atRest) SubStep(c);
        if (onSubStep) onSubStep(i, c);
    }
}

void Golf::SubStep(const Contact& c) {
    orv::Vector2& v = ball.velocity;
    const orv::Vector2 n = c.normal;
    if (!(n == orv::Vector2{})) {
        const float d = n.Dot(v.Normalized());
        const float ad = std::abs(d);
        if (ad <= 0.4f && n.y < 0.4f && n.y > -1.0f) {
            v.x += n.x * 0.04f * kSubStepShare;  // a slope pushes the ball along
        } else if (ad < 0.4f && n.y == -1.0f) {
            v.x *= 0.999f * 0.999f * 0.999f;  // rolling on flat ground
            if (v.y > 0.0f) v.y = 0.0f;
        } else if (d < 0.4f && c.depth >= 0.01f) {
            const float k = std::clamp(float(v.Length()) * 4.0f, 0.1f, 1.0f);
            const float factor = ball.inWater ? 0.195f : 0.65f * k;
            v = (v - n * (2.0f * v.Dot(n))) * factor;
        }
    }

    const float water = ball.inWater ? 0.3f : 1.0f;
    const float g = gravity * water, limit = maxFallSpeed * water;
    if (n.y > -0.8f || !c.hit) {
        if (v.y < limit) v.y = std::min(v.y + g / 60.0f * kSubStepShare, limit);
    } else if (v.y > 0.0f && v.y < 0.001f) {
        v.y = 0.0f;  // resting on ground
    }

    if (c.hit && c.depth >= 0.01f) ball.position += c.groundNormal * c.depth + orv::Vector2{0.00005f, 0.00005f};
    ball.position += v * kSubStepShare;
}

bool Golf::OutsideView(orv::Vector2 p) const {
    const orv::Vector3& home = viewer->cameraHome;
    return p.x < home.x - kHalfViewX || p.x > home.x + kHalfViewX || -p.y < home.y - kHalfViewY ||
           -p.y > home.y + kHalfViewY;
}

void Golf::SettleBall() {
    if (!ball.atRest && ball.velocity.Length() <= kRestSpeed && ++ball.restSteps == kRestUpdates) {
        ball.restSteps = 0;
        ball.atRest = true;
        ball.SetRestPosition(ball.position);
    }

    const bool outside = OutsideView(ball.position);
    if (screenCooldown > 0.0f) screenCooldown = std::max(screenCooldown - viewer->fixedStep, 0.0f);
    if (!ball.atRest && screenCooldown == 0.0f && outside) {
        const int screen = FindScreenAt(ball.position);
        if (screen != -1 && screen != viewer->screenIndex) {
            SwitchScreen(screen);
            screenCooldown = kScreenCooldown;
        }
    }

    const vrn::RoomGeometry& g = viewer->room->geometry;
    if (ball.position.y > float(g.height) + kRespawnDepth) ball.Respawn(*this, ball.restPosition);

    const float homeX = viewer->cameraHome.x;
    float& vx = ball.velocity.x;
    if (ball.position.x > float(g.width) && ball.position.x > homeX + kHalfViewX) {
        vx = std::clamp(vx - kPushBack, -kPushBackLimit, kPushBackLimit);
    } else if (ball.position.x < 0.0f && ball.position.x < homeX - kHalfViewX) {
        vx = std::clamp(vx + kPushBack, -kPushBackLimit, kPushBackLimit);
    }
}

// --- screens -----------------------------------------------------------------------------------

int Golf::FindScreenAt(orv::Vector2 p) const {
    if (viewer == nullptr || !viewer->room) return -1;
    int result = -1;
    bool preferredFound = false;
    for (const vrn::RoomCamera& camera : viewer->room->geometry.cameras) {
        const float x0 = float(camera.x) / kCameraPixelsPerTile, y0 = float(camera.y) / kCameraPixelsPerTile;
        const bool holds = p.x >= x0 && p.x <= x0 + kRoomViewWidth && p.y >= y0 && p.y <= y0 + kRoomViewHeight;
        if (!holds || (preferredFound && camera.index != preferredScreen)) continue;
        result = camera.index;
        if (camera.index == preferredScreen) preferredFound = true;
    }
    return result;
}

void Golf::NoteScreen(int screen) {
    if (!switchingScreen) preferredScreen = screen;
}

void Golf::SwitchScreen(int screen) {
    switchingScreen = true;
    if (showScreen) showScreen(screen);
    switchingScreen = false;
}

// --- shortcuts ---------------------------------------------------------------------------------

void Golf::BuildShortcutPairs() {
    pairs.clear();
    if (viewer == nullptr) return;
    const std::vector<ShortcutNode>& nodes = viewer->shortcutNodes;
    for (const ShortcutNode* entrance : viewer->shortcutEntrances) {
        if (entrance == nullptr || entrance->kind != 3) continue;
        const std::vector<int> walk = WalkShortcut(nodes, entrance->index);
        if (walk.empty()) continue;
        const ShortcutNode& end = nodes[size_t(walk.back())];
        if (end.kind != 3) continue;
        ShortcutPair pair;
        pair.position = {float(entrance->x), float(entrance->y)};
        pair.startNode = entrance->index;
        pair.endNode = end.index;
        pairs.push_back(pair);
    }
    // Partners point into `pairs`, so they are linked only once the list is complete.
    for (ShortcutPair& a : pairs) {
        if (a.disabled != 0 || a.partner != nullptr) continue;
        for (ShortcutPair& b : pairs) {
            if (b.startNode != a.endNode) continue;
            a.partner = &b;
            b.partner = &a;
        }
    }
}

void Golf::ClearPairs() { pairs.clear(); }

void Golf::ShortcutPair::Update(Golf& game) {
    if (disabled != 0) return;
    Ball& b = game.ball;
    if (b.position.Distance(position) > 1.5f * std::max(size.x, size.y)) {
        inside = false;
        return;
    }
    const orv::Vector2 half = size / 2.0f;
    const orv::Vector2 q{std::clamp(b.position.x, position.x - half.x, position.x + half.x),
                         std::clamp(b.position.y, position.y - half.y, position.y + half.y)};
    if (q.Distance(b.position) > kBallRadius) {
        inside = false;
        return;
    }
    if (inside) return;
    inside = true;
    // A shortcut whose far end has no pair leads nowhere: the ball rolls over the entrance.
    const bool known = game.viewer != nullptr && size_t(startNode) < game.viewer->shortcutNodes.size() &&
                       size_t(endNode) < game.viewer->shortcutNodes.size();
    if (!justArrived && partner != nullptr && known) {
        const std::vector<ShortcutNode>& nodes = game.viewer->shortcutNodes;
        partner->justArrived = true;
        b.position = partner->position;
        b.velocity = TurnThroughShortcut(b.velocity, ExitDirection(nodes[size_t(startNode)]),
                                         ExitDirection(nodes[size_t(endNode)]));
    }
    justArrived = false;
}

orv::Vector2 Golf::TurnThroughShortcut(orv::Vector2 v, uint8_t in, uint8_t out) {
    const orv::Vector2 a = ExitVector(in), b = ExitVector(out);
    float angle = (std::atan2(b.y, b.x) - std::atan2(a.y, a.x)) * kDegrees + 180.0f;
    if (angle < 360.0f) {
        for (; angle > 0.0f; angle -= 90.0f) v = Rotate90(v);
    }
    return v;
}

uint8_t Golf::ExitDirection(const ShortcutNode& node) {
    const int links = (node.up != -1) + (node.down != -1) + (node.right != -1) + (node.left != -1);
    if (links != 1) return 0;
    if (node.up != -1) return 1;
    if (node.down != -1) return 2;
    if (node.right != -1) return 3;
    return 4;
}

orv::Vector2 Golf::Rotate90(orv::Vector2 v) { return {v.y, -v.x}; }

}  // namespace rain
