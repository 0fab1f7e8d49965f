// Paints the room viewer's built-in pictures into a resource folder:
//   icons.png        128 x 128, 16 x 16-pixel cells of white marks on transparent (tinted by
//                    the icon shader): shortcut markers, tile outlines, floors, poles, the
//                    shortcut path and the golf arrow
//   pan_camera.png   32 x 32, a camera with its viewfinder on top, shown while panning
//   pearl.png        16 x 16, the golf ball (the middle 8 x 8), lit from the top left
//   placeholder.png  1400 x 800, a screen in the game's encoding (Placeholder.h)
//
// Pictures shown on the engine's quad (the first three) are stored upside down: the quad shows
// v near 1 at its top, and the engine samples v = 0 at a file's first row, so a file's last row
// is what appears at the top. The image record's y counts from the file's last row, so "y from
// the top as shown" is simply the record's y. The placeholder is a screen image, which the room
// shader reads rows from the file's top, so it is stored upright.
//
// Usage: rainassets <output folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "tools/rainassets/Placeholder.h"

namespace {

using Pixel = orv::RawImage::Pixel;

constexpr int kCell = 16;
const Pixel kClear{0, 0, 0, 0};
const Pixel kWhite{255, 255, 255, 255};

/// A picture cleared to transparent.
void Clear(orv::RawImage& image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.SetPixel(x, y, kClear);
}

/// Cell (column, row) of the icon atlas; `Set` takes pixel coordinates inside the cell, y from
/// the top as the cell is shown. Atlas row r is the r-th band from the file's bottom.
struct Cell {
    orv::RawImage& image;
    int column, row;

    void Set(int x, int y, Pixel p = kWhite) const {
        if (x < 0 || y < 0 || x >= kCell || y >= kCell) return;
        image.SetPixel(column * kCell + x, row * kCell + y, p);
    }
    void Rect(int x0, int y0, int x1, int y1) const {  // inclusive corners
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y);
    }
    /// Every pixel whose centre passes `inside` (coordinates of the centre, cell units).
    void Fill(const std::function<bool(float, float)>& inside) const {
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                if (inside(float(x) + 0.5f, float(y) + 0.5f)) Set(x, y);
    }
};

/// An arrow pointing up, from the cell's bottom to its top.
bool UpArrow(float x, float y) {
    const float dx = std::abs(x - 8.0f);
    if (y >= 2.0f && y < 8.0f) return dx <= (y - 2.0f) * 0.9f;  // head
    return y >= 8.0f && y < 14.0f && dx <= 2.0f;                // shaft
}

void PaintIcons(orv::RawImage& image) {
    Clear(image);
    // Row 0: shortcut markers.
    const Cell roomExit{image, 0, 0}, entrance{image, 1, 0}, den{image, 2, 0}, passage{image, 3, 0},
        feature{image, 4, 0};
    roomExit.Rect(2, 1, 13, 2);   // a door frame open at the bottom
    roomExit.Rect(2, 1, 3, 14);
    roomExit.Rect(12, 1, 13, 14);
    entrance.Fill(UpArrow);       // points along the path's first step
    den.Fill([](float x, float y) {
        const float d = std::hypot(x - 8.0f, y - 9.0f);
        return d <= 6.0f && (d >= 4.0f || y > 9.0f);  // a ring with a filled floor
    });
    passage.Rect(6, 6, 9, 9);
    feature.Fill([](float x, float y) {
        const float d = std::abs(x - 8.0f) + std::abs(y - 8.0f);
        return d <= 6.5f && d >= 4.0f;
    });
    // Row 1: solid outlines (top, right, bottom, left), slopes, poles.
    Cell{image, 0, 1}.Rect(0, 0, 15, 1);
    Cell{image, 1, 1}.Rect(14, 0, 15, 15);
    Cell{image, 2, 1}.Rect(0, 14, 15, 15);
    Cell{image, 3, 1}.Rect(0, 0, 1, 15);
    // Solid above and left: the surface runs from the bottom left to the top right.
    Cell{image, 4, 1}.Fill([](float x, float y) { return std::abs(x + y - 16.0f) <= 1.2f; });
    Cell{image, 5, 1}.Fill([](float x, float y) { return std::abs(x - y) <= 1.2f; });
    Cell{image, 6, 1}.Rect(7, 0, 8, 15);
    Cell{image, 7, 1}.Rect(0, 7, 15, 8);
    // Row 2: a floor's top line and its end caps (left, right).
    Cell{image, 0, 2}.Rect(0, 0, 15, 1);
    Cell{image, 1, 2}.Rect(0, 0, 1, 5);
    Cell{image, 2, 2}.Rect(14, 0, 15, 5);
    // Row 3: the resting shortcut path, a full cell the material tints.
    Cell{image, 0, 3}.Rect(4, 4, 11, 11);
    // Row 4: the golf game's edge arrow.
    Cell{image, 0, 4}.Fill(UpArrow);
}

void PaintPanCamera(orv::RawImage& image) {
    Clear(image);
    auto set = [&](int x, int y, Pixel p) { image.SetPixel(x, y, p); };
    for (int y = 12; y < 28; ++y)  // body
        for (int x = 3; x < 29; ++x) set(x, y, kWhite);
    for (int y = 6; y < 12; ++y)  // viewfinder on top
        for (int x = 11; x < 21; ++x) set(x, y, kWhite);
    for (int y = 12; y < 28; ++y)  // lens
        for (int x = 3; x < 29; ++x)
            if (std::hypot(float(x) + 0.5f - 16.0f, float(y) + 0.5f - 20.0f) <= 5.0f) set(x, y, {40, 40, 40, 255});
}

// The golf ball is drawn on a one-tile quad and is half a tile across (radius 0.25 tiles): the
// pearl fills the middle half of its picture, the rest is clear.
void PaintPearl(orv::RawImage& image) {
    Clear(image);
    const float centre = float(image.width) / 2.0f, radius = float(image.width) / 4.0f;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float dx = float(x) + 0.5f - centre, dy = float(y) + 0.5f - centre;
            if (std::hypot(dx, dy) > radius) continue;
            // Brightest towards the top left, as if lit from there.
            const float light = std::max(0.0f, 1.0f - std::hypot(dx + radius * 0.4f, dy + radius * 0.4f) / (radius * 1.6f));
            const auto level = uint8_t(150.0f + 105.0f * light);
            image.SetPixel(x, y, {level, level, level, 255});
        }
}

/// The placeholder, rows in file order: the room shader reads screens from the file's top row.
void PaintPlaceholder(orv::RawImage& image) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const demo::Rgb c = rain::placeholder::Texel(x, y);
            // The record counts y from the file's last row.
            image.SetPixel(x, image.height - 1 - y, {c.r, c.g, c.b, 255});
        }
}

bool Write(const orv::RawImage& image, const std::filesystem::path& path, bool alpha) {
    if (orv::Png::WriteFile(image, path, alpha)) return true;
    std::fprintf(stderr, "rainassets: could not write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rainassets <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    orv::RawImage icons(8 * kCell, 8 * kCell, true);
    PaintIcons(icons);
    orv::RawImage pan(32, 32, true);
    PaintPanCamera(pan);
    orv::RawImage pearl(16, 16, true);
    PaintPearl(pearl);
    orv::RawImage placeholder(demo::kScreenWidth, demo::kScreenHeight, false);
    PaintPlaceholder(placeholder);

    const bool ok = Write(icons, folder / "icons.png", true) && Write(pan, folder / "pan_camera.png", true) &&
                    Write(pearl, folder / "pearl.png", true) && Write(placeholder, folder / "placeholder.png", false);
    return ok ? 0 : 1;
}
