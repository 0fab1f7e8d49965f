/*
 * Gives the entity types their behaviour: each entity registers in a dimension when built, the
 * visible object is made and destroyed through the installed calls, creatures animate their steps
 * with easing and an idle squash, and falling floors count player steps, tremble, then drop. A
 * creature's MoveTo only records where a step starts and resets its progress. Each Update then
 * advances that progress and places the sprite, so MoveTo alone moves nothing on screen. A falling
 * floor's OnPlayerStep turns the last counted step into a fall, and its Update ends the fall by
 * marking the entity dead.
 */
#include "apps/tilegame/Entity.h"

#include <algorithm>
#include <cmath>

#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Tile.h"
#include "core/FrameClock.h"
#include "runtime/FramePacing.h"
#include "scene/Object3D.h"

namespace tq {

std::vector<Entity*> Entity::globalList;

Entity::Entity() : Entity(tq::dimension) {}

// Nothing is added to globalList here, and the destructor removes the entity from globalList only,
// not from the dimension's list.
Entity::Entity(Dimension* owner) : dimension(owner) { owner->entities.push_back(this); }

Entity::~Entity() {
    const auto found = std::find(globalList.begin(), globalList.end(), this);
    if (found != globalList.end()) globalList.erase(found);
}

void Entity::DeleteAll() {
    // Each destructor erases its own entry: always take the current front.
    while (!globalList.empty()) delete globalList.front();
}

// This runs before any derived constructor body, so a falling floor's look later replaces the
// material and mesh set on this renderer.
RenderableEntity::RenderableEntity() { calls.makeObject(*this); }

RenderableEntity::~RenderableEntity() {
    if (object) object.Destroy();
    object = nullptr;
}

void RenderableEntity::MoveObject(const orv::Vector3& position) {
    if (object) object->GetTransform3D().SetPosition(position);
}

// Cosine ease: t 0 gives sin(-pi/2) and e 0, t 0.5 gives sin(0) and e 0.5, and t 1 gives e 1.
// Without clamping, t 1.5 swings back to e 0.5.
orv::Vector2 EaseLerp(orv::Vector2 a, orv::Vector2 b, float t, bool clampT) {
    constexpr float kPi = 3.14159265f;
    if (clampT) t = std::clamp(t, 0.0f, 1.0f);
    const float e = (std::sin(t * kPi - kPi / 2.0f) + 1.0f) * 0.5f;
    return a * (1.0f - e) + b * e;
}

void CreatureEntity::Update(int) {
    const double delta = Orv::GetDeltaTime();
    // Progress grows six per second: at 60 frames a second it gains 0.1 a frame, so a step takes
    // ten frames.
    motion.progress = std::clamp(float(motion.progress + 6.0 * delta), 0.0f, 1.0f);
    const orv::Vector2 target{float(tilePos.x), float(tilePos.y)};
    motion.drawPos = EaseLerp(motion.from, target, motion.progress, true);
    orv::Vector2 frameScale = EaseLerp(motion.fromScale, scale, motion.progress, true);
    if (motion.animate) {
        motion.idleTime = float(motion.idleTime + delta * double(0.8f));
        // The idle clock stays at zero during a step and wraps at 2, which is every 2.5 s of rest.
        // While it runs from 1 to 2 (1.25 s) the sprite is squashed.
        if (motion.progress != 0.0f && motion.progress != 1.0f) motion.idleTime = 0.0f;
        motion.idleTime = std::clamp(motion.idleTime, 0.0f, 2.0f);
        if (motion.idleTime == 2.0f) motion.idleTime = 0.0f;
        // The second half of the idle cycle squashes the sprite a sixteenth.
        if (int(motion.idleTime) % 2 == 1) frameScale.y *= 0.9375f;
    }
    if (!object) return;
    auto& transform = object->GetTransform3D();
    // The sprite sits a quarter tile south of the tile centre.
    transform.SetPosition(orv::Vector3{motion.drawPos.x, motion.height, motion.drawPos.y} + orv::Vector3{0, 0, 0.25f});
    // The squash dips to 0.9 at mid-step and is 1 at rest.
    const float squash = 1.0f - 0.1f * std::sin(3.14159265f * motion.progress);
    transform.SetScale(frameScale.x, frameScale.y * squash, 1.0f);
}

void CreatureEntity::SetTilePosition(int x, int y) {
    tilePos = {x, y};
    // Progress is left as it is, and since from and target are now equal, the sprite shows on the
    // tile at once.
    motion.drawPos = motion.from = {float(x), float(y)};
}

bool CreatureEntity::CanMoveTo(int x, int y) { return dimension->GetTile(x, y)->solid == 0; }

void CreatureEntity::MoveTo(int x, int y) {
    if (x != tilePos.x || y != tilePos.y) {
        // At rest, or after another MoveTo with no Update in between, the step starts from the
        // previously stored tile.
        if (motion.progress == 0.0f || motion.progress == 1.0f) {
            motion.from = {float(tilePos.x), float(tilePos.y)};
            // fromScale is taken before the flip below, so the facing eases from the old x scale
            // through 0 to the new one.
            motion.fromScale = scale;
        } else {
            // A step under way: the new one starts where the sprite is drawn now.
            motion.from = motion.drawPos;
        }
        motion.progress = 0.0f;
    }
    if (x > tilePos.x) scale.x = 1.0f;
    if (x < tilePos.x) scale.x = -1.0f;
    tilePos = {x, y};
}

FallingFloor::FallingFloor(uint16_t tileId, int x, int y, int steps) : stepsLeft(steps) {
    // makeFloorLook comes before SetTilePosition, because the default light and localPos calls do
    // nothing until the material exists.
    calls.makeFloorLook(*this, tileId);
    SetTilePosition(x, y);
}

void FallingFloor::SetTilePosition(int x, int y) {
    tilePos = {x, y};
    position.x = float(x);
    position.z = float(y);
    MoveObject(position);
    Chunk* chunk = dimension->ChunkAtTile(x, y);
    // A tile on no chunk binds the shared light block once, so the material never reads an
    // unbound buffer.
    if (chunk != lightChunk || !lightBound) {
        // Moves within one chunk skip the rebind.
        calls.bindFloorLight(*this, chunk);
        lightChunk = chunk;
        lightBound = true;
    }
    calls.setFloorLocalPos(*this, {float(x & 63), float(y & 63)});
}

void FallingFloor::OnPlayerStep(int) {
    // With steps 2, the first step leaves 1 and the second leaves 0 and starts the fall; later
    // steps change nothing.
    if (stepsLeft <= 0) return;
    if (--stepsLeft == 0) falling = true;
}

void FallingFloor::Update(int) {
    if (!falling) {
        const double t = Orv::GetApplicationTime();
        const double a = std::sin((t + tilePos.x + 2.0 * tilePos.y) * 20.0);
        const double b = std::sin((t + tilePos.y + tilePos.x) * 42.0);
        // The height offset stays within plus or minus 0.03. It is kept in standingOffset for a
        // creature on the tile and is not written into position.
        standingOffset = {0.0f, float((2.0 * b + a) * 0.01), 0.0f};
        MoveObject(position + standingOffset);
        return;
    }
    // The floor drops 3.5 units a second; from height 0 it passes -3 after about 0.86 s and is
    // marked dead for the dimension to delete.
    position.y = float(position.y - 3.5 * Orv::GetDeltaTime());
    if (position.y < -3.0f) dead = true;
    MoveObject(position);
}

}  // namespace tq
