#pragma once
// Things that stand on the tile grid besides the tiles: the entity base that registers in a
// dimension, the visible entity with its object, the walking creature (the player's base) and
// the falling floor, which trembles and then drops away after a number of player steps.
//
// Directions: an entity stands on world tile (x, y), centred on world (x, height, y); south is +y.
//
//     new tq::FallingFloor(1, 30, 30, 2);   // registers in tq::dimension; falls after two steps
//     tq::dimension->NotifyEntities();      // a player step
//
// Threads: main thread only. The GPU half (objects, materials, meshes) goes through
// `RenderableEntity::calls`, so tests install calls that make nothing and need no device.
#include <cstdint>
#include <vector>

#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace orv {
class Object3D;
class Material;
}  // namespace orv

namespace tq {

class Chunk;
class Dimension;
class FallingFloor;

class Entity {
public:
    /// Registers in tq::dimension (which must exist).
    Entity();
    /// Registers in `owner`.
    explicit Entity(Dimension* owner);
    /// Leaves Entity::globalList when listed there.
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    /// Every frame, with the entity's index in its dimension's list.
    virtual void Update(int index) {}
    /// Recomputes derived state; nothing calls it in the game.
    virtual void Refresh() {}
    /// After every completed player step, with the entity's index.
    virtual void OnPlayerStep(int index) {}

    /// Deletes every entity of globalList once and empties it.
    static void DeleteAll();
    /// Entities the clean-up deletes (see DeleteAll). Main thread.
    static std::vector<Entity*> globalList;

    bool dead = false;                ///< asks the dimension to delete the entity
    Dimension* dimension = nullptr;   ///< where it is registered
};

class RenderableEntity : public Entity {
public:
    /// The GPU half of entities. The defaults (EntityGpu.cpp) make the objects, materials and
    /// meshes; tests install calls that leave `object` empty.
    struct Calls {
        void (*makeObject)(RenderableEntity& entity);                ///< object, renderer, sprite material
        void (*makeFloorLook)(FallingFloor& floor, uint16_t tileId);  ///< material and block mesh
        /// Binds `chunk`'s light buffer (or the shared light block for null) as "LightData".
        void (*bindFloorLight)(FallingFloor& floor, Chunk* chunk);
        /// Sets "localPos" to the chunk-local tile.
        void (*setFloorLocalPos)(FallingFloor& floor, orv::Vector2 local);
    };
    static Calls calls;

    /// Entity plus its visible object (calls.makeObject).
    RenderableEntity();
    /// Destroys the object now.
    ~RenderableEntity() override;

    /// The tile the entity stands on.
    virtual void SetTilePosition(int x, int y) { tilePos = {x, y}; }
    /// Moves the object when there is one.
    void MoveObject(const orv::Vector3& position);

    orv::Vector2Int tilePos;                 ///< world tile
    orv::sptr<orv::Object3D*> object;        ///< visible object; empty without a device
};

/// Marks an entity whose standing offset a creature on its tile takes over.
class IAffectsStandingOffset {
public:
    orv::Vector3 standingOffset;  ///< world units
};

/// a x (1 - e) + b x e with e = (sin(t pi - pi/2) + 1) / 2; t clamped to [0, 1] when asked.
orv::Vector2 EaseLerp(orv::Vector2 a, orv::Vector2 b, float t, bool clampT);

class CreatureEntity : public RenderableEntity {
public:
    /// Step animation state.
    struct Motion {
        bool animate = true;          ///< idle squash on
        float idleTime = 0.0f;        ///< idle clock, seconds x 0.8, 0 to below 2
        float progress = 0.0f;        ///< step progress 0..1 (a step lasts 1/6 s)
        orv::Vector2 from;            ///< drawn tile position where the step started
        orv::Vector2 fromScale{1, 1}; ///< scale when the step started
        orv::Vector2 drawPos;         ///< drawn tile position this frame
        float height = 0.001f;        ///< sprite height above the floor
    };

    CreatureEntity() = default;

    /// Advances the step and idle animation and places the sprite.
    void Update(int index) override;
    /// Stands on the tile at once, without animation.
    void SetTilePosition(int x, int y) override;
    /// Whether the tile at (x, y) is not solid.
    virtual bool CanMoveTo(int x, int y);
    /// Starts an animated step to (x, y) and faces east or west by the move; nothing for the
    /// current tile.
    void MoveTo(int x, int y);

    orv::Vector2 scale{1, 1};  ///< x is +1 facing east, -1 facing west
    int visionRadius = 10;     ///< tiles
    Motion motion;
};

class FallingFloor : public RenderableEntity, public IAffectsStandingOffset {
public:
    /// A floor showing tile `tileId` at (x, y) that falls after `steps` player steps (never for
    /// 0 or fewer). Registers in tq::dimension.
    FallingFloor(uint16_t tileId, int x, int y, int steps = 2);

    /// Trembles, or drops 3.5 units per second until below -3 (then dead).
    void Update(int index) override;
    /// Counts a step; the last one starts the fall.
    void OnPlayerStep(int index) override;
    /// Moves the floor and binds the light of the chunk holding the tile.
    void SetTilePosition(int x, int y) override;

    orv::Vector3 position;             ///< base position (x, height, y)
    Chunk* lightChunk = nullptr;       ///< chunk whose light buffer is bound; null for none
    int stepsLeft = 2;                 ///< steps until the fall
    bool falling = false;
    bool lightBound = false;           ///< a light buffer has been bound at least once
    orv::sptr<orv::Material*> material;  ///< "tileEntity" material (empty without a device)
};

}  // namespace tq
