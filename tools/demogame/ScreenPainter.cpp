#include "tools/demogame/ScreenPainter.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/rainassets/RoomImage.h"

namespace demo {

namespace {

namespace ri = rain::roomimage;

constexpr int kTile = kTilePixels;
// Light falls one pixel right and two down per step and sinks half a depth step per step, so
// shadows reach at most 58 steps: a screen needs this much of the room above and to the left
// of it painted too.
constexpr int kMarginX = 64, kMarginY = 128;

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Mod(int a, int b) { return a - FloorDiv(a, b) * b; }

/// A well-mixed 32-bit hash of two integers.
uint32_t Hash(int x, int y) {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    return h;
}

/// Smooth value noise 0..255 over lattice cells of `cell` pixels (bilinear between corners).
int Noise(int X, int Y, int cell) {
    const int cx = FloorDiv(X, cell), cy = FloorDiv(Y, cell);
    const int fx = X - cx * cell, fy = Y - cy * cell;
    const int a = int(Hash(cx, cy) & 255), b = int(Hash(cx + 1, cy) & 255);
    const int c = int(Hash(cx, cy + 1) & 255), d = int(Hash(cx + 1, cy + 1) & 255);
    const int top = a * (cell - fx) + b * fx, bottom = c * (cell - fx) + d * fx;
    return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

/// Smooth noise 0..255 along one axis.
int Noise1(int X, int cell) {
    const int c = FloorDiv(X, cell), f = X - c * cell;
    return (int(Hash(c, 7) & 255) * (cell - f) + int(Hash(c + 1, 7) & 255) * f) / cell;
}

/// The cell text's terrain value and its feature values as bits.
void ReadCell(const std::string& text, int& terrain, uint32_t& features) {
    std::istringstream in(text);
    std::string value;
    terrain = -1;
    features = 0;
    while (std::getline(in, value, ',')) {
        const int v = value.empty() ? 0 : std::atoi(value.c_str());
        if (terrain < 0) terrain = v;
        else if (v >= 0 && v < 32) features |= 1u << v;
    }
}

}  // namespace

ScreenPainter::ScreenPainter(const Grid& grid) : width_(grid.width), height_(grid.height) {
    tiles_.resize(grid.cells.size());
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) {
            int terrain = 0;
            uint32_t features = 0;
            ReadCell(grid.At(x, y), terrain, features);
            Tile& t = tiles_[size_t(y) + size_t(x) * size_t(height_)];
            t.kind = terrain == 1 ? Kind::Rock : terrain == 2 ? Kind::Slope : terrain == 3 ? Kind::Floor
                   : terrain == 4 ? Kind::Entrance : Kind::Air;
            t.verticalPole = features & (1u << 1);
            t.horizontalPole = features & (1u << 2);
            t.wallBehind = features & (1u << cell::kWallBehindFeature);
        }
    // Neighbourhoods, with the room's edge tiles continuing beyond it.
    const auto rock = [&](int x, int y) {
        const Kind k = TileAt(x, y).kind;
        return k == Kind::Rock || k == Kind::Entrance;
    };
    const auto wall = [&](int x, int y) { return rock(x, y) || TileAt(x, y).wallBehind; };
    const int dx[4] = {0, 0, -1, 1}, dy[4] = {-1, 1, 0, 0};
    const uint8_t side[4] = {kUp, kDown, kLeft, kRight};
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) {
            Tile& t = tiles_[size_t(y) + size_t(x) * size_t(height_)];
            for (int i = 0; i < 4; ++i) {
                if (!rock(x + dx[i], y + dy[i])) t.rockOpen |= side[i];
                if (!wall(x + dx[i], y + dy[i])) t.behindOpen |= side[i];
            }
            if (t.kind == Kind::Slope) {
                // A slope rises towards the rock beside it; else to the right, unless its run of
                // slopes steps down that way.
                const auto slope = [&](int sx, int sy) { return TileAt(sx, sy).kind == Kind::Slope; };
                if (rock(x + 1, y) != rock(x - 1, y)) t.slopeRisesRight = rock(x + 1, y);
                else t.slopeRisesRight = !slope(x + 1, y + 1) && !slope(x - 1, y - 1);
            }
            t.grass = t.kind == Kind::Air && rock(x, y + 1);
            t.vines = t.kind == Kind::Air && rock(x, y - 1);
        }
}

const ScreenPainter::Tile& ScreenPainter::TileAt(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return tiles_[size_t(y) + size_t(x) * size_t(height_)];
}

// The three pixels along a tile's open sides (kUp, kDown, kLeft, kRight), set back from
// `base` towards the edge and facing that side. False inside the tile.
bool ScreenPainter::Bevel(uint8_t open, int base, int px, int py, Surface& out) {
    const int up = open & kUp ? py : 99, down = open & kDown ? kTile - 1 - py : 99;
    const int left = open & kLeft ? px : 99, right = open & kRight ? kTile - 1 - px : 99;
    const int edge = std::min({up, down, left, right});
    if (edge >= 3) return false;
    const uint8_t band = edge == up ? ri::kBandUp : edge == down ? ri::kBandDown : ri::kBandNeutral;
    out = {uint8_t(base + 3 - edge), band, 0, 0};
    return true;
}

// Near rock: bevelled edges with moss (effect colour A) along the top, a rough face between
// them (depth 0..2, its facets turned up or down) with broken cracks three steps deep.
ScreenPainter::Surface ScreenPainter::Rock(uint8_t open, int X, int Y, int px, int py) {
    Surface s{};
    if (Bevel(open, 0, px, py, s)) {
        if (s.band == ri::kBandUp && Noise(X, 0, 6) > 90) s.effect = ri::kEffectA, s.strength = 150;
        return s;
    }
    const int rough = Noise(X, Y, 13) + Noise(X, Y, 5) / 2;  // 0..382, facets and grain
    // Cracks: lines along a wobbly grid, only where a coarse noise lets them through.
    const bool crack = Noise(X + 500, Y, 40) > 150 &&
                       (Mod(X + Noise(Y, X, 23) / 8, 37) == 0 || Mod(Y + Noise(X, Y, 31) / 10, 29) == 0);
    const uint8_t band = rough > 300 ? ri::kBandUp : rough < 80 ? ri::kBandDown : ri::kBandNeutral;
    return {uint8_t(rough / 128 + (crack ? 3 : 0)), band, 0, 0};
}

// A wall of the layer behind: courses of dressed blocks, their joints set back, lichen (effect
// colour B) in patches; bevelled where the wall ends.
ScreenPainter::Surface ScreenPainter::Masonry(uint8_t open, int X, int Y, int px, int py) {
    constexpr int kBase = 13;
    Surface s{};
    if (Bevel(open, kBase, px, py, s)) return s;
    const int course = FloorDiv(Y, 20), bx = X + Mod(course, 2) * 20;
    const int u = Mod(bx, 40), v = Mod(Y, 20);
    if (u < 2 || v == 19) return {uint8_t(kBase + 3), ri::kBandNeutral, 0, 0};
    s = {uint8_t(kBase + Hash(FloorDiv(bx, 40), course) % 2), v < 2 ? uint8_t(ri::kBandUp) : uint8_t(ri::kBandNeutral), 0, 0};
    const int lichen = Noise(X, Y, 25);
    if (lichen > 195) s.effect = ri::kEffectB, s.strength = uint8_t(std::min(90, (lichen - 195) * 3));
    return s;
}

// A shortcut entrance: a round dark hole with a raised rim in the rock.
ScreenPainter::Surface ScreenPainter::Entrance(uint8_t open, int X, int Y, int px, int py) {
    const int cx = 2 * px - (kTile - 1), cy = 2 * py - (kTile - 1);  // half pixels from the centre
    const int r2 = cx * cx + cy * cy;
    if (r2 < 12 * 12) return {9, ri::kBandNeutral, 0, 0};
    if (r2 < 17 * 17) return {1, uint8_t(cy < 0 ? ri::kBandDown : ri::kBandUp), 0, 0};
    return Rock(open, X, Y, px, py);
}

// The far wall: slabs and pillars below a ragged skyline, arched windows every 400 pixels.
ScreenPainter::Surface ScreenPainter::Far(int X, int Y) {
    const int skyline = 110 + Noise1(X, 160) / 3 + Noise1(X, 37) / 12;
    if (Y < skyline) return {kSkyDepth, 0, 0, 0};
    const int u = Mod(X, 400), window = X - u;
    const int sill = 110 + Noise1(window + 200, 160) / 3 + 120;  // the window's top, under the skyline
    const int wx = u - 200, wy = Y - sill;
    if (wx > -55 && wx < 55 && wy < 260 && (wy > 0 || wx * wx + wy * wy < 55 * 55)) return {kSkyDepth, 0, 0, 0};
    if (u < 44) {  // a pillar, rounded at its sides
        const int side = std::min(u, 43 - u);
        return {uint8_t(side < 4 ? 24 - side : 20 + Noise(X, Y, 7) / 128), ri::kBandNeutral, 0, 0};
    }
    if (Y - skyline < 4) return {uint8_t(22 + (Y - skyline)), ri::kBandUp, 0, 0};
    // Large slabs with thin joints, every other course shifted.
    const int course = FloorDiv(Y - skyline, 90), slabX = X + Mod(course, 2) * 60;
    if (Mod(Y - skyline, 90) < 2 || Mod(slabX, 120) < 2) return {27, ri::kBandNeutral, 0, 0};
    const int face = int(Hash(FloorDiv(slabX, 120), course) % 3);
    return {uint8_t(23 + face), Mod(Y - skyline, 90) < 5 ? uint8_t(ri::kBandUp) : uint8_t(ri::kBandNeutral), 0, 0};
}

// Poles: four pixels thick through the tile's middle, a little behind the rock.
bool ScreenPainter::Pole(const Tile& tile, int px, int py, Surface& out) {
    if (tile.horizontalPole && py >= 8 && py < 12) {
        out = {4, uint8_t(py == 8 ? ri::kBandUp : py == 11 ? ri::kBandDown : ri::kBandNeutral), 0, 0};
        return true;
    }
    if (tile.verticalPole && px >= 8 && px < 12) {
        out = {uint8_t(px == 8 || px == 11 ? 5 : 4), ri::kBandNeutral, 0, 0};
        return true;
    }
    return false;
}

// Grass blades (effect colour A) rising from the rock below, vines (effect colour B) hanging
// from the rock above.
bool ScreenPainter::Plant(const Tile& tile, int X, int px, int py, Surface& out) {
    if (tile.grass && Hash(X, 1) % 4 != 0) {
        const int height = 3 + int(Hash(X, 2) % 12), above = kTile - 1 - py;
        if (above < height) {
            out = {uint8_t(2 + Hash(X, 3) % 3), uint8_t(above > height - 3 ? ri::kBandUp : ri::kBandNeutral),
                   ri::kEffectA, uint8_t(255 - above * 6)};
            return true;
        }
    }
    if (tile.vines && Hash(FloorDiv(X, 3), 4) % 5 == 0 && Mod(X, 3) != 2) {
        const int length = 4 + int(Hash(FloorDiv(X, 3), 5) % 16);
        if (py < length) {
            out = {3, ri::kBandNeutral, ri::kEffectB, uint8_t(200 + Hash(FloorDiv(X, 3), 6) % 56)};
            return true;
        }
    }
    return false;
}

ScreenPainter::Surface ScreenPainter::At(int X, int Y) const {
    const int tx = FloorDiv(X, kTile), ty = FloorDiv(Y, kTile);
    const int px = X - tx * kTile, py = Y - ty * kTile;
    const Tile& t = TileAt(tx, ty);
    switch (t.kind) {
        case Kind::Rock: return Rock(t.rockOpen, X, Y, px, py);
        case Kind::Entrance: return Entrance(t.rockOpen, X, Y, px, py);
        case Kind::Slope: {
            // Filled below the diagonal; its surface faces up, moss-grown.
            const int below = t.slopeRisesRight ? px + py - (kTile - 1) : py - px;
            if (below >= 3) return Rock(kDown, X, Y, px, py);
            if (below >= 0) return {uint8_t(3 - below), ri::kBandUp, ri::kEffectA, uint8_t(110 + below * 30)};
            break;
        }
        case Kind::Floor:
            if (py < 5) {
                const uint8_t band = py == 0 ? ri::kBandUp : py == 4 ? ri::kBandDown : ri::kBandNeutral;
                return {uint8_t(px == 0 ? 4 : 2), band, 0, 0};
            }
            break;
        case Kind::Air: break;
    }
    Surface out{};
    if (Pole(t, px, py, out) || Plant(t, X, px, py, out)) return out;
    if (t.wallBehind) return Masonry(t.behindOpen, X, Y, px, py);
    return Far(X, Y);
}

std::vector<Rgb> ScreenPainter::Paint(int left, int top) const {
    // Surfaces over the screen and the margin that can shade it.
    const int w = kScreenWidth + kMarginX, h = kScreenHeight + kMarginY;
    std::vector<Surface> surface(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) surface[size_t(y) * size_t(w) + size_t(x)] = At(left - kMarginX + x, top - kMarginY + y);

    // A pixel is shaded when something on its way from the light lies nearer than the ray
    // there. In half depth steps, `reach` holds per pixel the largest (nearness - steps) of
    // everything up the ray.
    constexpr int kFar = -1000;
    const auto nearness = [](const Surface& s) { return s.depth == kSkyDepth ? kFar : 2 * (29 - int(s.depth)); };
    std::vector<int16_t> reach(size_t(w) * size_t(h), int16_t(kFar));
    std::vector<Rgb> pixels(size_t(kScreenWidth) * size_t(kScreenHeight));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            const Surface& s = surface[at];
            int blocked = kFar;
            if (x >= 1 && y >= 2) {
                const size_t from = at - 2 * size_t(w) - 1;
                blocked = std::max(int(reach[from]), nearness(surface[from])) - 1;
            }
            reach[at] = int16_t(std::max(blocked, kFar));
            if (x < kMarginX || y < kMarginY) continue;
            Rgb& out = pixels[size_t(y - kMarginY) * size_t(kScreenWidth) + size_t(x - kMarginX)];
            if (s.depth == kSkyDepth) {
                out = kSky;
                continue;
            }
            // A step of less than two depths (a rough face) casts no shadow.
            const bool lit = blocked <= nearness(s) + 4;
            out = ScreenPixel(lit, s.band, s.depth, s.effect, s.strength);
        }
    return pixels;
}

}  // namespace demo
