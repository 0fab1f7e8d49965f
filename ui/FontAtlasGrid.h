#pragma once
#include <cstdint>

#include "core/Sptr.h"
#include "core/Vector2.h"
#include "render/Texture.h"

namespace orv {

/// The older font source: a bitmap texture cut into one rectangle per character code, turned
/// into a font by Font(const FontAtlasGrid&). Main thread only (it reads the texture).
class FontAtlasGrid {
public:
    static constexpr int kCellCount = 256;
    /// The glyph channel of grid fonts: the shader samples the bitmap's own colour and alpha.
    static constexpr uint8_t kChannel = 5;

    /// One character's rectangle in texture pixels (rows counted from the top).
    struct Cell {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        Vector2 offset;  ///< y: fraction of the cell height the glyph is moved by
    };

    /// Cell `code` becomes (cellWidth × column, cellHeight × row, cellWidth, cellHeight).
    void SetCharacter(uint8_t code, int32_t cellWidth, int32_t cellHeight, int32_t column, int32_t row);
    /// Lay 'a'-'z', 'A'-'Z' or '0'-'9' out in cells of the given size from (startColumn,
    /// startRow), wrapping to the next row at the texture's right edge.
    void FillLowercase(int32_t cellWidth, int32_t cellHeight, int32_t startColumn, int32_t startRow);
    void FillUppercase(int32_t cellWidth, int32_t cellHeight, int32_t startColumn, int32_t startRow);
    void FillDigits(int32_t cellWidth, int32_t cellHeight, int32_t startColumn, int32_t startRow);
    /// Trims each cell's fully transparent columns at its left and right (a cell with no ink
    /// keeps its size, and so does one whose width or height is not positive or exceeds the
    /// texture's). Needs the texture's CPU copy (else an error popup and nothing changes),
    /// which is dropped afterwards unless `keepReadable`.
    void AutoDetectRealCharacterDimensions(bool keepReadable);

    int32_t spaceWidthPixels = 0;  ///< width of the space character
    Cell cells[kCellCount];
    sptr<Texture*> AtlasTexture;

private:
    void FillRange(char first, char last, int32_t cellWidth, int32_t cellHeight, int32_t startColumn,
                   int32_t startRow);
    /// Whether every pixel of column `x` of `cell` has alpha 0.
    bool ColumnIsEmpty(const Cell& cell, int32_t x);
};

}  // namespace orv
