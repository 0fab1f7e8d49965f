#pragma once
// The room viewer's one object: every piece of viewer state, the records it owns, and the
// operations the viewer's parts run on it. The object is made by the before-first-frame
// callback and kept in `rain::app` (Viewer.h); everything here runs on the main thread.
//
//     rain::app = new rain::Rain();   // what rain::BeforeFirstFrame does
//     rain::app->Start();             // cameras, UI, game folder, first room
//     rain::app->Update();            // once per frame
//     rain::app->Shutdown();          // then the handle is emptied
//
// Each concern keeps its definitions in its own file: start-up and shutdown in RainStart.cpp,
// the game folder in GameFolder.cpp, room choice in RoomChoice.cpp; room loading, palettes,
// the per-frame update, icons and water each in theirs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "scene/Octree.h"

namespace orv {
class Camera;
class Canvas;
class FontRenderer;
class Material;
class Object3D;
class Texture;
class UI;
}  // namespace orv

namespace vrn {
class Instance;
class Room;
}  // namespace vrn

namespace appui {
class TextInput;
}

namespace rain {

class Rain;
class Slider;
class Sprite;
class TexAtlas;
using TextInput = appui::TextInput;  // the applications' shared text box
class Water;
struct ShortcutNode;

/// One fade slider of a camera screen and the value it showed last.
struct SliderSlot {
    float value = 0.0f;        ///< the slider value last read, 0..1
    Slider* slider = nullptr;  ///< owned; made and destroyed with the room's sliders
};

/// The pause panel's palette controls: one fade slider per camera screen and four number boxes.
struct PaletteControls {
    /// `owner` is the viewer object that holds these controls.
    explicit PaletteControls(Rain* owner) : owner(owner) {}
    PaletteControls(const PaletteControls&) = delete;
    PaletteControls& operator=(const PaletteControls&) = delete;

    Rain* owner;                        ///< the enclosing viewer object
    std::vector<SliderSlot> sliders;    ///< one per camera screen of the open room
    TextInput* paletteInput = nullptr;      ///< owned; made by Start, freed by DeleteInputs
    TextInput* fadePaletteInput = nullptr;  ///< owned; made by Start, freed by DeleteInputs
    TextInput* effectAInput = nullptr;      ///< owned; made by Start, freed by DeleteInputs
    TextInput* effectBInput = nullptr;      ///< owned; made by Start, freed by DeleteInputs

    /// Per frame: the sliders and the four number boxes.
    void Update();
    /// `value` of slider slot `i`; 0 when `i` is outside the list.
    float GetSliderValue(int i) const;
    /// One fade slider per camera screen of the open room.
    void BuildSliders();
    /// Destroys every fade slider and empties `sliders`.
    void DestroySliders();
    /// Destroys and frees the four number boxes; the pointers become null. Safe to call twice.
    void DeleteInputs();
};

/// A file the hot reload watches, with its last-write time when recorded.
struct WatchedFile {
    std::filesystem::path path;
    std::filesystem::file_time_type lastWrite{};
};

/// The files of the open room that the hot reload watches.
struct HotReloadWatch {
    std::vector<WatchedFile> screenImages;  ///< one per screen image, in screen order
    WatchedFile roomFile;                   ///< the room's geometry file
};

/// The arguments of the last room load; the hot reload repeats the load from them.
struct RoomRequest {
    std::string region;
    std::string room;
    int32_t screen = 0;
    std::filesystem::path folder;  ///< empty: the room's folder in the game's world tree
};

/// The neighbours of one camera screen: camera indexes, -1 where there is none.
struct CameraLinks {
    int32_t left = -1;
    int32_t right = -1;
    int32_t up = -1;
    int32_t down = -1;
};

/// The viewer object. No base class, no virtual operations; fields in their documented order.
class Rain {
public:
    /// Every field at its initial value (the controls know this object as their owner).
    Rain();
    /// Releases every handle, list and owned record (handles last declared first).
    ~Rain();
    Rain(const Rain&) = delete;
    Rain& operator=(const Rain&) = delete;

    bool screenSwitchLatched = false;  ///< an edge switch happened; cleared back inside +-0.9
    bool showStats = false;            ///< F12: publish the debug watches
    bool showDebugLines = false;       ///< F3: camera frame and tile grid
    bool showShortcutNetwork = false;  ///< F1: shortcut icons shown
    bool showTileIcons = false;        ///< F2: tile icons shown
    bool panning = false;              ///< right or middle mouse button held
    orv::Vector2 pointerTile{0, 0};          ///< pointer in room tiles, x right, y down
    orv::Vector2 previousPointerTile{0, 0};  ///< pointerTile at the previous fixed step
    orv::Vector2 pointerVelocity{0, 0};      ///< previous minus current pointer tile
    int32_t hoveredTileFlags = 0;            ///< flags of the tile under the pointer, sign-extended
    bool pointerWasInWater = false;          ///< water test of the previous fixed step
    bool pointerWasOnSolid = false;          ///< Solid bit under the pointer at the previous fixed step
    bool filterEnabled = false;              ///< room drawn at 750 pixels height
    bool neuronEnabled = false;              ///< pointer position passed to the room shader
    float fixedAccumulator = 0.0f;           ///< seconds not yet consumed by fixed steps
    float fixedStep = 1.0f / 60.0f;          ///< fixed step length, seconds
    float uiScale = 1.0f;                    ///< UI scale, setting "rainViewerUiScale" (0.4..3)
    Slider* activeSlider = nullptr;          ///< the slider being dragged; at most one
    bool volatileMode = false;               ///< "-volatile": losing focus quits
    bool golfEnabled = false;                ///< make a golf game with each room; nothing sets it
    PaletteControls controls;                ///< fade sliders and the four number boxes
    HotReloadWatch hotReload;                ///< files watched for changes
    std::vector<CameraLinks> cameraLinks;    ///< one per camera of the room, index-aligned
    int32_t screenIndex = 0;                 ///< index of the camera screen shown
    std::filesystem::path roomBasePath;      ///< room folder + room name, no extension
    std::filesystem::path lastOpenedFolder;  ///< folder of the last room image opened
    std::filesystem::path gameFolder;        ///< the Rain World folder (holds the executable)
    orv::sptr<orv::Canvas*> uiCanvas;        ///< canvas of the viewer's UI (layer 4)
    orv::sptr<orv::Camera*> roomCamera;      ///< draws the room (layer 1)
    orv::sptr<orv::Camera*> uiCamera;        ///< draws layer 4: UI and pan icon
    orv::Vector3 cameraHome{0, 0, 0};        ///< room camera position of the current screen
    orv::sptr<orv::Object3D*> roomPlane;     ///< the quad showing the screen image
    orv::sptr<orv::Texture*> screenTexture;       ///< current screen image
    orv::sptr<orv::Texture*> paletteTexture;      ///< current palette
    orv::sptr<orv::Texture*> fadePaletteTexture;  ///< fade palette; empty when none
    orv::Color pathColor{0, 0, 0, 1};             ///< resting shortcut passages
    orv::sptr<TexAtlas*> iconAtlas;               ///< atlas on "icons.png"
    orv::sptr<orv::Material*> iconMaterial;       ///< material on pipeline "icon"
    std::vector<orv::sptr<Sprite*>> iconSprites;  ///< every icon sprite of the room; owns them
    orv::sptr<vrn::Room*> room;                   ///< the loaded room
    orv::sptr<vrn::Instance*> instance;           ///< reader context on the game's StreamingAssets
    orv::sptr<Water*> water;                      ///< water surface
    int32_t paletteIndex = 0;      ///< position of the palette in the registry's number list
    int32_t fadePaletteIndex = 0;  ///< position of the fade palette in the same list
    RoomRequest roomRequest;       ///< arguments of the last room load
    std::vector<ShortcutNode> shortcutNodes;     ///< shortcut nodes of the room
    std::vector<ShortcutNode*> shortcutEntrances;  ///< nodes tested for pointer hover
    orv::octree<int, 8> nodeTree;                ///< node indexes by tile position
    orv::sptr<orv::Object3D*> panIcon;           ///< "pan_camera.png" quad following the pointer
    orv::sptr<orv::UI*> ui;                      ///< elements built from "ui.txt"
    orv::sptr<orv::FontRenderer*> paletteLabel;      ///< text of "txt_palette"
    orv::sptr<orv::FontRenderer*> fadePaletteLabel;  ///< text of "txt_fadePalette"
    orv::sptr<orv::FontRenderer*> effectALabel;      ///< text of "txt_effectA"
    orv::sptr<orv::FontRenderer*> effectBLabel;      ///< text of "txt_effectB"

    // --- lifecycle (RainStart.cpp) -------------------------------------------------------
    /// The start-up sequence: cameras, materials, UI, command line, game folder, first room.
    /// Returns early (a quit already requested) when the folder dialog is cancelled.
    void Start();
    /// Releases the room, the labels and the number boxes; writes "rainViewerUiScale" when the
    /// scale changed. Safe on a partly started viewer.
    void Shutdown();

    // --- game folder and room choice (GameFolder.cpp, RoomChoice.cpp) ---------------------
    /// The Rain World folder from "rainworldPath" or the folder dialog; creates `instance` and
    /// reads "lastOpenedFolder". False when the dialog was cancelled (quit requested).
    bool FindGameFolder();
    /// The "Open Room" dialog, then the chosen room's load. Cancel does nothing.
    void OpenRoomDialog();

    // --- per-frame update --------------------------------------------------------------------
    /// The frame update.
    void Update();
    /// Sizes the room camera.
    void UpdateRenderTarget();
    /// Panning, camera nudge, edge screen switch, pointer tile, hovered tile.
    void UpdateNavigation();
    /// The pointer in room tile units.
    orv::Vector2 GetPointerTile();
    /// Shows or hides icon sprites by the F1 and F2 flags.
    void RefreshIconVisibility();
    /// Reloads the room or a screen image whose file changed.
    void CheckHotReload();
    /// Records the last-write times of the room's geometry file and screen images.
    void RecordFileTimes();
    /// Whether screen image `screen` changed since it was recorded.
    bool ScreenImageChanged(int screen);

    // --- room loading and display --------------------------------------------------------
    /// Opens room `room` of `region` (from `folder` when not empty) and shows screen `screen`.
    /// Without a folder the room lies in the game's "world/<region>-rooms/", or in
    /// "world/gates/" for region "gate" (any case).
    void LoadRoom(const std::string& region, const std::string& room, int screen,
                  const std::filesystem::path& folder);
    /// Closes the open room; `failed` also shows the failure state (placeholder image).
    void UnloadRoom(bool failed);
    /// Reads the room's settings again and applies palettes, fade and effect colours.
    void ReloadSettings();
    /// Shows camera screen `screen` of the open room.
    void SetScreen(int screen);
    /// The file path of screen `screen`'s image (index clamped to the room's screens).
    std::filesystem::path ScreenImagePath(int screen);
    /// Rebuilds `cameraLinks`.
    void LinkCameras();
    /// (u, v) of a tile position within the shown (or, with `firstCamera`, the first) screen.
    orv::Vector2 TileToScreenUV(float x, float y, bool firstCamera);
    /// The tile's flag word, or 0xFFFF outside the room.
    int GetTileFlags(int x, int y);

    // --- tile icons and the shortcut network (RainIcons.cpp; the plan in IconPlan.h) ---------
    /// Every marker sprite and shortcut node of the open room, then LinkShortcutNodes, then
    /// visibility by F1 and F2. Nothing without loaded geometry or without the icon atlas. Runs
    /// on a viewer without icons or nodes (LoadRoom unloads first).
    void BuildIcons();
    /// The link pass over `shortcutNodes`: rebuilds `shortcutEntrances`, walks every shortcut
    /// from its entrances, links the nodes both ways, adds the end markers and turns the end
    /// sprites with their partners. BuildIcons runs it once per room.
    void LinkShortcutNodes();
    /// One tile icon of `kind` (0 solid, 1 floor, 2 slope, 3 poles) at tile (x, y).
    void AddTileIcon(int x, int y, int kind);
    /// Takes ownership of `sprite`: its `listIndex` becomes its position in `iconSprites`.
    void RegisterIcon(Sprite* sprite);
    /// Node indexes along the links from node `node`, itself first (golf walks these).
    std::vector<int> WalkShortcut(int node);
    /// Pulses along the walk from `node`, `step` seconds apart; the second argument is unused.
    void PulseShortcut(int node, float ignored, float step);
    /// Alpha of every pulsing sprite's material: 0.2..0.8 over pi seconds of application time.
    void PulseIcons();
    /// The fixed steps this frame's delta time owes: pointer velocity, golf, water splashes
    /// and wakes, the "tile flags" watch, one water step each.
    void FixedUpdate();

    // --- palettes and effect colours -----------------------------------------------------
    /// Applies palette, fade palette, fade amount and effect colours A and B.
    void SetPalette(int palette, int fadePalette, float fadeFactor, int effectA, int effectB);
    /// Applies a fade amount (0..1) to the room material, background and passages.
    void SetFadeFactor(float f);
    /// Palette pixel (x, y) faded towards the fade palette by `f`.
    orv::Color BlendPalettePixel(int x, int y, float f);
};

}  // namespace rain
