#pragma once
// A texture divided into a grid of equal cells, and the texture coordinates of one cell.
//
//     sptr<rain::TexAtlas*> atlas(new rain::TexAtlas(iconsTexture, 16, 16));
//     orv::UVQuad uvs = atlas->GetCellUVs(1, 0);  // column 1 of the top row, upright on a quad
//
// Rows count down from the top of the texture coordinates (v near 1): row 0 is the band a quad
// shows at its top. Since the engine samples v = 0 at an image file's first (top) row, row 0 of
// an atlas image is its bottom band, painted upside down (tools/rainassets authors ours so).
#include <cstdint>

#include "core/Sptr.h"
#include "core/Vector2.h"
#include "render/Vertex.h"

namespace orv {
class Texture;
}

namespace rain {

class TexAtlas {
public:
    /// Reads the texture's size through `texture` (an empty handle takes the handle's fatal
    /// path) and shares it. Cell sizes in pixels, above 0.
    TexAtlas(orv::sptr<orv::Texture*> texture, int cellWidth, int cellHeight);
    /// Releases the shared texture handle, nothing else.
    ~TexAtlas();

    /// The corners of cell column `x`, row `y` in the built-in quad's corner order (top left,
    /// top right, bottom right, bottom left), inset by 0.001 in UV units on every side so that
    /// sampling stays inside the cell. Cells outside the grid are not refused: they give UVs
    /// outside the grid's rectangle. Texture rows below a whole cell (the image height's
    /// remainder) lie at v above the grid and belong to no row.
    orv::UVQuad GetCellUVs(int x, int y) const;
    /// The same for cell (`cell.x`, `cell.y`).
    orv::UVQuad GetCellUVs(orv::Vector2Int cell) const;

    int32_t textureWidth = 0;   ///< pixels, copied from the texture at construction
    int32_t textureHeight = 0;  ///< pixels, copied likewise
    int32_t cellWidth = 0;      ///< pixels
    int32_t cellHeight = 0;     ///< pixels
    orv::sptr<orv::Texture*> texture;  ///< shared with whoever loaded it
};

}  // namespace rain
