// Writes the tile game's atlas "atlas_0.png": 144 x 112 pixels of 16 x 16 cells, 9 columns and
// 7 rows, each cell one flat colour chosen by what the tile list shows there, so a pixel probe
// tells the faces apart.
//
// Cells are addressed (row, column) with row 0 at the top of the texture coordinates (v near 1),
// while a loaded texture puts the file's top row at v = 0: cell row r is therefore the r-th band
// from the bottom of the file, where its coordinates land. RawImage's y counts from the bottom
// row, so band r starts at y = r * 16.
//
// Usage: tileatlas <output.png>
#include <cstdio>

#include "core/image/Png.h"
#include "core/image/RawImage.h"

namespace {

constexpr int kCell = 16, kColumns = 9, kRows = 7;

// Flat colour of cell (row, column): hue by what uses it, a step by position so every cell
// differs.
orv::RawImage::Pixel CellColour(int row, int column) {
    const auto step = uint8_t(8 * ((row * kColumns + column) % 8));
    if (column >= 5 && row <= 3) return {uint8_t(150 + step), uint8_t(150 + step), uint8_t(150 + step), 255};  // wall tops
    if ((row == 0 || row == 1) && column >= 1 && column <= 4 && !(row == 0 && column == 1))
        return {uint8_t(20 + step), uint8_t(180 + step / 2), uint8_t(40), 255};  // floor
    if (row <= 1 && column <= 1) return {uint8_t(140 + step), uint8_t(80), uint8_t(30), 255};  // wall sides
    if (row == 4 || row == 5) {
        if (column <= 1) return {uint8_t(30), uint8_t(60 + step), uint8_t(200), 255};  // sunken
        if (row == 5 && column == 6) return {20, 10, 30, 255};                           // void
    }
    return {uint8_t(200), uint8_t(40 + step), uint8_t(200), 255};  // unused: magenta
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tileatlas <output.png>\n");
        return 2;
    }
    orv::RawImage image(kColumns * kCell, kRows * kCell, true);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const orv::RawImage::Pixel colour = CellColour(row, column);
            const int bottom = row * kCell;
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x) image.SetPixel(column * kCell + x, bottom + y, colour);
        }
    return orv::Png::WriteFile(image, argv[1], true) ? 0 : 1;
}
