#pragma once
// Paints a demo room's screen images from its tile grid, in the game's room-image encoding
// (tools/rainassets/RoomImage.h), so the viewer shows the room itself:
//   - layer 1 (depth 0..9): rock with bevelled edges facing up, down or sideways, slopes cut
//     along their diagonal, floor planks, poles, shortcut entrances as holes in the rock,
//     grass (effect colour A) on top of the rock and vines (effect colour B) under it;
//   - layer 2 (depth 10..19): the walls that cells with a wall-behind feature carry;
//   - layer 3 (depth 20..29): a far wall of bricks and pillars under a ragged skyline, with
//     arched windows; the sky above it and through the windows.
// Light comes from the upper left: a surface is shaded where something nearer lies between it
// and the light, so the near layers cast their shadows on the far ones.
//
//     const ScreenPainter painter(grid);
//     std::vector<Rgb> screen = painter.Paint(camera.x, camera.y);
//
// Pure integer arithmetic: the same pixels on every machine and build.
#include <cstdint>
#include <vector>

#include "tools/demogame/DemoGame.h"
#include "tools/demogame/Grid.h"

namespace demo {

/// Paints the screens of one room. Immutable once built; Paint may run on several threads.
class ScreenPainter {
public:
    /// Reads the cells of `grid` once; the grid is not kept.
    explicit ScreenPainter(const Grid& grid);

    /// The screen whose top-left corner lies at room pixel (left, top) (a camera's position):
    /// kScreenWidth x kScreenHeight encoded pixels, row by row from the top. Tile (x, y) covers
    /// pixels [20 x - left, 20 x - left + 20) x [20 y - top, 20 y - top + 20).
    std::vector<Rgb> Paint(int left, int top) const;

private:
    enum class Kind : uint8_t { Air, Rock, Entrance, Slope, Floor };
    /// What the painter needs of one tile, worked out from its cell and its neighbours.
    struct Tile {
        Kind kind = Kind::Air;
        bool verticalPole = false, horizontalPole = false;
        bool wallBehind = false;
        uint8_t rockOpen = 0;    ///< sides (kUp, kDown, kLeft, kRight) where rock meets no rock
        uint8_t behindOpen = 0;  ///< sides where the wall behind ends
        bool slopeRisesRight = false;
        bool grass = false;  ///< air on top of rock: grass grows into it
        bool vines = false;  ///< air under rock: vines hang into it
    };
    /// One painted pixel before lighting: depth 0 (nearest) .. 29, or kSkyDepth.
    struct Surface {
        uint8_t depth, band, effect, strength;
    };
    static constexpr uint8_t kSkyDepth = 255;
    static constexpr uint8_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

    const Tile& TileAt(int x, int y) const;
    Surface At(int X, int Y) const;
    static bool Bevel(uint8_t open, int base, int px, int py, Surface& out);
    static Surface Rock(uint8_t open, int X, int Y, int px, int py);
    static Surface Masonry(uint8_t open, int X, int Y, int px, int py);
    static Surface Entrance(uint8_t open, int X, int Y, int px, int py);
    static Surface Far(int X, int Y);
    static bool Pole(const Tile& tile, int px, int py, Surface& out);
    static bool Plant(const Tile& tile, int X, int px, int py, Surface& out);

    int width_, height_;
    std::vector<Tile> tiles_;  ///< column by column, as the grid
};

}  // namespace demo
