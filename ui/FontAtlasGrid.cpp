/*
 * Lays out and trims the per-code pixel rectangles of a grid font atlas. SetCharacter places one
 * cell by column and row, and the Fill helpers place consecutive characters left to right,
 * wrapping at AtlasTexture's width, so the texture should be set first.
 * AutoDetectRealCharacterDimensions then narrows each placed cell to its inked columns by reading
 * alpha from the texture's CPU copy. It must therefore run after the cells are placed and before
 * that copy is dropped.
 */
#include "ui/FontAtlasGrid.h"

#include "core/ErrorPopup.h"

namespace orv {

void FontAtlasGrid::SetCharacter(uint8_t code, int32_t cellWidth, int32_t cellHeight, int32_t column, int32_t row) {
    Cell& cell = cells[code];
    cell.x = cellWidth * column;
    cell.y = cellHeight * row;
    cell.width = cellWidth;
    cell.height = cellHeight;
}

void FontAtlasGrid::FillRange(char first, char last, int32_t cellWidth, int32_t cellHeight, int32_t startColumn,
                              int32_t startRow) {
    const int32_t textureWidth = AtlasTexture ? AtlasTexture->width : 0;
    int32_t x = startColumn * cellWidth;
    int32_t y = startRow * cellHeight;
    for (char c = first; c <= last; ++c) {
        Cell& cell = cells[uint8_t(c)];
        cell.x = x;
        cell.y = y;
        cell.width = cellWidth;
        cell.height = cellHeight;
        // The row advances when this cell reaches or passes the right edge. With a texture 64
        // wide, 16-pixel cells and start column 2, cells land at x 32 and 48, and the third wraps
        // to x 0 one row down. Without a texture the width is 0, so every character starts a new
        // row at x 0.
        if (x + cellWidth >= textureWidth) y += cellHeight;
        x = x + cellWidth < textureWidth ? x + cellWidth : 0;
    }
}

void FontAtlasGrid::FillLowercase(int32_t cellWidth, int32_t cellHeight, int32_t startColumn, int32_t startRow) {
    FillRange('a', 'z', cellWidth, cellHeight, startColumn, startRow);
}

void FontAtlasGrid::FillUppercase(int32_t cellWidth, int32_t cellHeight, int32_t startColumn, int32_t startRow) {
    FillRange('A', 'Z', cellWidth, cellHeight, startColumn, startRow);
}

void FontAtlasGrid::FillDigits(int32_t cellWidth, int32_t cellHeight, int32_t startColumn, int32_t startRow) {
    FillRange('0', '9', cellWidth, cellHeight, startColumn, startRow);
}

bool FontAtlasGrid::ColumnIsEmpty(const Cell& cell, int32_t x) {
    // One pixel with nonzero alpha anywhere in the cell's height marks the column as inked.
    for (int32_t y = cell.y; y < cell.y + cell.height; ++y)
        if (AtlasTexture->GetPixel(x, y).a != 0.0f) return false;
    return true;
}

void FontAtlasGrid::AutoDetectRealCharacterDimensions(bool keepReadable) {
    if (!AtlasTexture || !AtlasTexture->IsReadWrite()) {
        Debug::ErrorPopup(
            "Could not AutoDetectRealCharacterDimensions().  The AtlasTexture must be read/write enabled.",
            "OrvEngine");
        return;
    }
    const int32_t textureWidth = AtlasTexture->width, textureHeight = AtlasTexture->height;
    for (Cell& cell : cells) {
        // A cell without area has no columns to trim; a negative width would put its last
        // column left of its first.
        if (cell.width <= 0 || cell.height <= 0 || cell.width > textureWidth || cell.height > textureHeight)
            continue;
        int32_t leading = 0;
        while (leading < cell.width && ColumnIsEmpty(cell, cell.x + leading)) ++leading;
        if (leading == cell.width) continue;  // no ink: the cell stays as it is
        // Column `leading` has ink, so the walk from the right stops before it.
        int32_t trailing = 0;
        while (trailing < cell.width - leading && ColumnIsEmpty(cell, cell.x + cell.width - 1 - trailing)) ++trailing;
        // Both trims shrink the width, but only the left one moves the origin. For example, x 10,
        // width 16, 3 leading and 2 trailing empty columns give x 13, width 11.
        cell.width -= leading + trailing;
        cell.x += leading;
    }
    if (!keepReadable) AtlasTexture->DisableReadWrite();
}

}  // namespace orv
