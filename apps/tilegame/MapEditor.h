#pragma once
// The map editor: paints tile definitions into the current dimension with the mouse. The left
// button places the primary tile, the right button the secondary one (both picked in the tile
// menu); the middle button pans the camera. A highlight marks the hovered tile and a grid of
// cells lies around it. In rectangle mode a drag outlines a rectangle of tiles that is filled on
// release; in paint mode every held frame sets the hovered tile.
//
//     // after the player, cameras and dimension exist:
//     tq::mapEditor = orv::sptr<tq::MapEditor*>(new tq::MapEditor());
//     tq::mapEditor->SetEnabled(true);  // built disabled
//     tq::mapEditor->Update();          // every frame, after the player and entities
//     tq::mapEditor.Destroy();          // the game's clean-up
//
// World tiles: tile (x, y) is centred on (x, 0, y). The no-tile value is kNoTile.
// Threads: main thread only.
#include <cstdint>
#include <vector>

#include "apps/tilegame/PauseMenu.h"
#include "core/Color.h"
#include "core/Sptr.h"
#include "core/Vector2.h"

namespace orv {
class Canvas;
class Mesh;
class Object2D;
class Object3D;
class Texture;
}  // namespace orv

namespace tq {

class Player;

class MapEditor {
public:
    enum BrushMode : uint8_t { Paint = 0, Rectangle = 1 };

    /// The editor's screen: the editor canvas built from "ui/editor/ui.txt" and, below it, the
    /// tile menu, one framed icon with a small preview per tile definition. A left click on an
    /// icon makes its tile the primary, a right click the secondary; the frame colours show the
    /// selection. The menu wraps at its canvas's width and neither scrolls nor pages.
    class UI : public ui::UserInterface {
    public:
        struct MenuIcon {
            uint16_t tile = 0;                    ///< the definition's id (its place in the list)
            orv::sptr<orv::Object2D*> frame;      ///< the frame sprite; the preview is its child
        };

        /// Frame colours: selected as primary and secondary, primary only, secondary only, neither.
        static constexpr orv::Color kBothColor{1.0f, 1.0f, 0.6f, 1.0f};
        static constexpr orv::Color kPrimaryColor{0.6f, 0.6f, 1.0f, 1.0f};
        static constexpr orv::Color kSecondaryColor{1.0f, 0.6f, 0.6f, 1.0f};
        static constexpr orv::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

        UI() = default;
        /// Destroys the menu's objects and the preview meshes at once, then releases the rest.
        ~UI();

        /// Both canvases under the UI camera's, the markup, the "button_tile" button (it logs
        /// "skibidi"), the preview meshes and the menu. `editor` must be set first. A missing
        /// "button_tile" is logged; the editor and its menu work without it.
        void Load() override;
        /// Lays the menu out again (and clears the editor's pointerOverMenu) when the tile
        /// menu camera's pixel size changed. Nothing before Load.
        void Update() override;
        /// Fills the wall preview (top, +y, -x, +x faces: 16 vertices) and the floor preview.
        void BuildPreviewMeshes();
        /// Destroys the menu's objects and builds one icon per tile definition.
        void PopulateTileMenu();
        /// Left click on icon `index`: its tile becomes the editor's primary tile.
        void SelectPrimary(int32_t index);
        /// Right click on icon `index`: its tile becomes the editor's secondary tile.
        void SelectSecondary(int32_t index);

        /// The frame colour of icon `index` for the current selection.
        orv::Color FrameColor(int32_t index) const;
        /// The centre (UI units from the canvas's top-left corner) of the icon at `index` when
        /// icons wrap at `canvasWidth` units.
        static orv::Vector2 IconPosition(int32_t index, float canvasWidth);

        MapEditor* editor = nullptr;         ///< set by the editor before Load
        orv::sptr<orv::Texture*> iconFrame;  ///< "ui/editor/iconframe_empty.png"
        orv::sptr<orv::Canvas*> tilesCanvas;  ///< "tq editor canvas [ tiles ]", child of `canvas`
        orv::Vector2Int lastPixelSize{0, 0};  ///< tile-menu camera pixels at the last layout
        int32_t primaryIndex = -1;           ///< icon of the primary tile, -1 none clicked yet
        int32_t secondaryIndex = -1;         ///< icon of the secondary tile, -1 none clicked yet
        std::vector<MenuIcon> icons;         ///< one per tile definition, in list order
        orv::sptr<orv::Mesh*> wallPreview;   ///< 16 vertices
        orv::sptr<orv::Mesh*> floorPreview;  ///< 4 vertices

    private:
        /// Icon `index` becomes the `selected` one and its tile goes to `tile`; both frames recoloured.
        void Select(int32_t index, int32_t& selected, uint16_t& tile);
        /// Destroys every object of the tile-menu canvas (frames, previews, their listeners).
        void DestroyMenuObjects();
        /// The frame of icon `index` gets `color`; nothing for -1 or a missing frame.
        void Recolor(int32_t index, const orv::Color& color);
    };

    /// The GPU half: the highlight and grid objects with their materials, the grid's size on
    /// its mesh and material, and the screen. Defaults in MapEditorGpu.cpp; tests install calls
    /// that make nothing.
    struct Calls {
        void (*make)(MapEditor& editor);
        /// Grid scale (size, size, 1), mesh uvs multiplied by size, "dim" = size.
        void (*applyGridSize)(MapEditor& editor, int32_t size);
    };
    static Calls calls;

    /// Fields at their first values, the highlight, the grid (11 cells), the screen; disabled.
    /// Needs tq::player (may be null in tests) and, for the screen, tq::uiCamera.
    MapEditor();
    /// Destroys the grid and the highlight objects, then the screen.
    ~MapEditor();
    MapEditor(const MapEditor&) = delete;
    MapEditor& operator=(const MapEditor&) = delete;

    /// An odd number of cells per side: an even `size` grows by one. The uvs multiply again on
    /// each call (the editor calls it once).
    void ResizeGrid(int32_t size);
    /// Shows or hides the highlight, grid and screen. On: `focus` = the player's tile. Off: the
    /// drag, the stroke kind and `focus` reset, the player's seeAll cleared, its vision redone.
    void SetEnabled(bool on);
    /// One frame: screen, panning, pivot, hover, see-all, placing. Nothing while disabled.
    void Update();
    /// The tile under the pointer or kNoTile over no chunk; places or hides the highlight.
    orv::Vector2Int GetHoveredTile();

    Player* player = nullptr;            ///< tq::player at construction
    bool wasHeld = false;                ///< a placing button counted as held last frame
    bool primaryActive = true;           ///< the stroke places primaryTile (else secondaryTile)
    int32_t pointerOverMenu = 0;         ///< menu icons under the pointer (set by the menu)
    uint16_t primaryTile = 0;            ///< left button; tile definition 2 at first
    uint16_t secondaryTile = 0;          ///< right button; tile definition 1 at first
    orv::Vector2Int rectStart{0, 0};     ///< where the rectangle drag began
    orv::Vector2Int rectEnd{0, 0};       ///< where it is now
    orv::Vector2 focus{0, 0};            ///< world (x, z) under the camera pivot
    orv::Color primaryColor = orv::Color::FromBytes(20, 123, 173, 255);    ///< brush and grid
    orv::Color secondaryColor = orv::Color::FromBytes(173, 20, 20, 255);
    orv::Color brushColor = primaryColor;  ///< the active brush (rectangle preview)
    orv::sptr<orv::Object3D*> highlight;   ///< over the hovered tile
    orv::sptr<orv::Object3D*> grid;        ///< flat grid around the hovered tile
    UI ui;
    bool enabled = false;
    uint8_t brushMode = Rectangle;        ///< BrushMode
    int32_t gridSize = 0;                 ///< cells per side (odd) after ResizeGrid

private:
    /// Clears or keeps the player's seeAll by the focus's distance from it; vision redone on change.
    void UpdateSeeAll();
    /// The player's vision around its own tile again.
    void RecomputeVision();
    /// Steps 8-9 of a frame: which tile a held button places, and whether one is held.
    bool ReadButtons(uint16_t& tile);
    /// Rectangle mode over `hovered`: drag, preview, fill on release. Returns whether it filled.
    bool RectangleStroke(orv::Vector2Int hovered, bool held, uint16_t tile);
};

/// The editor of the running game; empty without one.
extern orv::sptr<MapEditor*> mapEditor;

}  // namespace tq
