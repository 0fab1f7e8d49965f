#pragma once
// The golf toy played on the loaded room's tiles: a ball that rolls and bounces on solid tiles,
// floors and slopes, is dropped with the right mouse button and shot by pulling back with the
// left, passes through shortcuts and takes the view from screen to screen. The viewer makes one
// per room load, and only while `Rain::golfEnabled` is set; main thread only.
//
// Two halves. The physics (GolfPhysics.cpp, with the constructor and destructor) reads the
// room through `viewer` (room geometry, cameras, `cameraHome`, `screenIndex`, `fixedStep`, the
// shortcut nodes) and the input it is handed in a `GolfInput`; it never touches objects,
// materials or the engine's input, so it runs on a `rain::Rain` holding an in-memory
// `vrn::Room`, without a device. The show (Golf.cpp:
// `Init`, `Update`, `Ghost::Fade/Place`, `ShortcutPair::DrawDebug`) owns the objects and
// materials, reads the engine's input, drives the water and fills in the hooks.
//
// One fixed step, as `Update` runs it:
//
//     ... room texture to the ball materials, debug drawing cleared
//     if (!golf.HasRoom()) return;
//     golf.StepBall(input);        // fixed-step length, hold, aim and shot, 20 sub-steps
//     ... the aim line while input.left && ball.atRest (from position to position + 5 Aim)
//     ... water test and splash (sets ball.inWater), ball object placement
//     golf.SettleBall();           // rest, screen following, respawn, push back into the room
//     ... edge marker
//     for (ShortcutPair& p : golf.pairs) { p.DrawDebug(); p.Update(golf); }
//     ... shader values
//
// Coordinates: room tiles, x right, y down (as `Rain::pointerTile`); tile (x, y) covers
// x +- 0.5, y +- 0.5; objects stand in the world at (x, -y). Velocities are tiles per update;
// an update moves the ball in 20 sub-steps of 0.05 of its velocity.
#include <cstdint>
#include <functional>
#include <vector>

#include "apps/roomviewer/ViewMath.h"
#include "core/Color.h"
#include "core/Sptr.h"
#include "core/Vector2.h"

namespace orv {
class Object3D;
class Texture;
}  // namespace orv

namespace rain {

class Rain;
struct ShortcutNode;

/// The viewer state one golf update reads, taken from the engine by `Golf::Update` (window 0)
/// or scripted by tests.
struct GolfInput {
    orv::Vector2 pointer{0, 0};  ///< the pointer in room tiles (`Rain::pointerTile`)
    bool left = false;           ///< left mouse button down
    bool right = false;          ///< right mouse button down
    bool shift = false;          ///< left shift down (engine key index 26)
};

/// The golf game. Not copyable: the shortcut pairs point at each other inside `pairs`.
class Golf {
public:
    /// Ball radius, tiles.
    static constexpr float kBallRadius = 0.25f;
    /// Sub-steps per update; each moves the ball by kSubStepShare of its velocity.
    static constexpr int kSubSteps = 20;
    static constexpr float kSubStepShare = 0.05f;
    /// Trail images.
    static constexpr int kGhostCount = 20;
    /// Half the room view around `Rain::cameraHome`, tiles (34.15 x 19.2).
    static constexpr float kHalfViewX = kRoomViewWidth / 2.0f;
    static constexpr float kHalfViewY = kRoomViewHeight / 2.0f;
    /// Fixed-step lengths, seconds: normal, and slowed tenfold while shift is held.
    static constexpr float kFixedStep = 0.016666668f;
    static constexpr float kSlowFixedStep = 0.0016666668f;

    /// The ball state.
    struct Ball {
        bool atRest = false;                ///< resting: may be shot; the physics is paused
        orv::Vector2 position{0, 0};        ///< centre, tiles
        orv::Vector2 velocity{0, 0};        ///< tiles per update
        bool inWater = false;               ///< under the water surface (set by the water step)
        orv::Color color{0.2f, 0.2f, 1.0f, 1.0f};  ///< tint of the ball, ghosts and marker
        int32_t restSteps = 0;              ///< slow updates counted towards rest, 0..19
        orv::Vector2 restPosition{0, 0};    ///< where the ball reappears after falling out

        /// `restPosition` = p.
        void SetRestPosition(orv::Vector2 p);
        /// Puts the ball to rest at `p` (velocity zero, `restSteps` 0) and shows the screen
        /// holding `p` through `game`'s `showScreen` hook (nothing when no camera holds it).
        /// This switch is not the game's own: `NoteScreen` records it as preferred.
        void Respawn(Golf& game, orv::Vector2 p);
    };

    /// One trail image. Defined with the objects (Golf.cpp).
    struct Ghost {
        int32_t index = 0;                    ///< slot, 0..19
        Rain* viewer = nullptr;               ///< not owned
        orv::sptr<orv::Object3D*> object;     ///< the image's object; owned by this record

        /// Alpha of the ghost material's "color": ((index - ghostCursor + 20) mod 20) / 20 x
        /// clamp(|velocity|^2 * 0.25, 0, 1), from `game`'s cursor and ball.
        void Fade(const Golf& game);
        /// The object moves to world (x, y, 1.9) and its renderer is enabled.
        void Place(float x, float y);
    };

    /// A shortcut entrance of the course and the entrance its shortcut leads to.
    struct ShortcutPair {
        uint8_t disabled = 0;            ///< any value but 0 makes the pair inert
        orv::Vector2 position{0, 0};     ///< the entrance tile
        orv::Vector2 size{1, 1};         ///< box around `position`, tiles
        bool justArrived = false;        ///< the ball was just sent here: do not send it back
        bool inside = false;             ///< the ball touched the box at the last update
        int32_t startNode = 0;           ///< `Rain::shortcutNodes` index of this entrance
        int32_t endNode = 0;             ///< node index where the shortcut's walk ends
        ShortcutPair* partner = nullptr;  ///< the pair at the other end, in the same list; may
                                          ///< stay null: entering such a pair does nothing

        /// Once per update: when the ball first touches the box (within the radius), it is
        /// placed on the partner's entrance with its velocity turned by the two ends' exit
        /// directions; the partner is marked `justArrived`. Null partner: only `inside` is set.
        void Update(Golf& game);
        /// Debug wireframe quad over the box: cyan when enabled, red when `disabled` is 1.
        /// Defined with the objects (Golf.cpp).
        void DrawDebug();
    };

    /// The result of `Move`; all zero when nothing is touched.
    struct Contact {
        bool hit = false;               ///< a surface was touched (contacts with a side)
        orv::Vector2 point{0, 0};       ///< mean contact point
        orv::Vector2 normal{0, 0};      ///< mean surface normal, unit length or zero
        orv::Vector2 groundNormal{0, 0};  ///< ground direction of a slope contact, else `normal`
        float depth = 0.0f;             ///< deepest penetration, tiles
    };

    Golf();
    /// Empties the pairs and ghosts, destroys `ballObject` and `marker` at once (even while
    /// the scene holds them), empties `roomTexture`.
    ~Golf();
    Golf(const Golf&) = delete;
    Golf& operator=(const Golf&) = delete;

    // --- fields in their documented order ----------------------------------------------------
    Rain* viewer = nullptr;               ///< the viewer whose room is played; not owned
    orv::sptr<orv::Object3D*> ballObject;  ///< draws the ball
    orv::sptr<orv::Object3D*> marker;      ///< edge arrow pointing at an off-screen ball
    orv::sptr<orv::Texture*> roomTexture;  ///< screen texture last given to the ball materials
    int32_t ghostCursor = 0;               ///< ghost slot placed next, 0..19
    std::vector<Ghost> ghosts;             ///< the 20 trail images
    float gravity = 2.0f;                  ///< speed gained per 60 updates, tiles per update
    float maxFallSpeed = 1.2f;             ///< highest downward speed gravity gives, tiles/update
    bool leftWasDown = false;              ///< left button at the previous update
    bool rightWasDown = false;             ///< right button at the previous update
    Ball ball;                             ///< the ball
    bool switchingScreen = false;          ///< set while the game itself switches screens
    int32_t preferredScreen = 0;           ///< the screen last chosen through the viewer
    float screenCooldown = 0.0f;           ///< seconds before the game may switch again
    std::vector<ShortcutPair> pairs;       ///< shortcut entrances of the course

    // --- hooks: what the physics asks of the viewer ------------------------------------------
    /// Shows camera screen `screen` (`Rain::SetScreen` in the viewer, which then calls
    /// `NoteScreen`). Empty: no screen is shown (tests record through it).
    std::function<void(int screen)> showScreen;
    /// Called after sub-step `subStep` (0..19) of `StepBall` with its contact, also while the
    /// ball rests: ghosts and the "dot" watch. Empty: nothing.
    std::function<void(int subStep, const Contact& contact)> onSubStep;

    // --- the show (Golf.cpp) ------------------------------------------------------------------
    /// Registers "pearl" once, sets `viewer`, makes the marker, ball and ghosts, builds the
    /// shortcut pairs and fills in the hooks.
    void Init(Rain* viewer);
    /// One fixed step: reads the input, runs the physics and places and tints the objects.
    void Update();

    // --- the physics (GolfPhysics.cpp) --------------------------------------------------------
    /// Whether there is a room to play: `viewer`, its room and loaded geometry with tiles.
    bool HasRoom() const;
    /// The start of an update: the fixed-step length (1/600 s with shift, else 1/60 s), the
    /// right button placing the ball at the pointer (moving, velocity zero), the shot when the
    /// left button is released over a resting ball (`velocity` -= Aim), the buttons remembered,
    /// then the 20 sub-steps (`Move` and, while moving, `SubStep`; `onSubStep` after each).
    /// Needs `HasRoom`.
    void StepBall(const GolfInput& input);
    /// The end of an update's physics: rest after 20 slow updates (|velocity| <= 0.01),
    /// following the ball from screen to screen (at most every 0.25 s of fixed steps),
    /// respawn more than 10 tiles below the room, and a push back towards the room for a ball
    /// beyond its left or right side and off the view. Needs `HasRoom`.
    void SettleBall();
    /// The shot a release would give now, negated: (pointer - position) / 5, cut to length 1.5.
    orv::Vector2 Aim(orv::Vector2 pointer) const;
    /// One sub-step of a moving ball touching `c`: slope push, rolling or bounce, gravity
    /// (0.3 of it, and of `maxFallSpeed`, in water), pushing out of the surface, moving.
    void SubStep(const Contact& c);
    /// Whether the ball centre `p` lies outside the view around `Rain::cameraHome`. Tile y is
    /// downward and home's y is world y (upward), so the ball's y is negated to compare.
    bool OutsideView(orv::Vector2 p) const;

    /// The contact query for a ball centred at tile position (x, y) moving at `ball.velocity`,
    /// over the tiles within rx + 1, ry + 1 of it (the game passes 1, 1). At most 5 contacts
    /// count; a slope tile whose solid neighbours fit no orientation gives none.
    Contact Move(int rx, int ry, float x, float y) const;
    /// Tile (x, y)'s flag word, read from the nearest tile in the room. Left and right of the
    /// room are walls (Solid, no Slope); above and below, only a Slope edge tile becomes a
    /// wall, so open air stays open. 0 without a room.
    uint16_t TileFlagsAt(int x, int y) const;
    static bool IsSolid(uint16_t flags);
    static bool IsFloor(uint16_t flags);
    /// Whether a ball at `p` overlaps tile (fx, fy): |p.x - fx| < 0.75 and |p.y - fy| < 0.75.
    static bool OverlapsTile(orv::Vector2 p, float fx, float fy);

    /// The camera screen holding tile position `p` (its 68.3 x 38.4-tile rectangle from the
    /// camera's pixel position / 20, bounds included): `preferredScreen` when it holds p, else
    /// the last camera holding it; -1 for none.
    int FindScreenAt(orv::Vector2 p) const;
    /// The viewer showed `screen`: remembered as preferred unless the game itself switched.
    void NoteScreen(int screen);
    /// Shows `screen` as the game's own switch (`switchingScreen` set around `showScreen`).
    void SwitchScreen(int screen);

    /// A pair for each entrance of `Rain::shortcutEntrances` whose shortcut ends at another
    /// entrance, then the partners: a pair's partner starts where its walk ends.
    void BuildShortcutPairs();
    /// Empties `pairs`.
    void ClearPairs();

    /// `v` turned by the quarter turns that lead from exit direction `in` to `out` (codes of
    /// `ExitDirection`; 0 for none).
    static orv::Vector2 TurnThroughShortcut(orv::Vector2 v, uint8_t in, uint8_t out);
    /// The node's one link: 1 up, 2 down, 3 right, 4 left; 0 unless exactly one link is set.
    static uint8_t ExitDirection(const ShortcutNode& node);
    /// (v.y, -v.x).
    static orv::Vector2 Rotate90(orv::Vector2 v);
};

}  // namespace rain
