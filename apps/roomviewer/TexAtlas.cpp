#include "apps/roomviewer/TexAtlas.h"

#include "render/Texture.h"

namespace rain {

TexAtlas::TexAtlas(orv::sptr<orv::Texture*> source, int cellWidthPixels, int cellHeightPixels) {
    textureWidth = source->width;  // an empty handle is fatal here, before anything is shared
    textureHeight = source->height;
    cellWidth = cellWidthPixels;
    cellHeight = cellHeightPixels;
    texture = source;
}

TexAtlas::~TexAtlas() { texture = nullptr; }

orv::UVQuad TexAtlas::GetCellUVs(int x, int y) const {
    // All in single precision, integer factors converted first, so the corners match the
    // icon layout byte for byte wherever they are computed.
    constexpr float kInset = 0.001f;
    const int rows = textureHeight / cellHeight;
    const int r = rows - y - 1;
    const float uStep = float(cellWidth) / float(textureWidth);
    const float vStep = float(cellHeight) / float(textureHeight);
    const float u0 = float(x) * uStep + kInset;
    const float u1 = float(x + 1) * uStep - kInset;
    const float vHigh = float(r + 1) * vStep - kInset;
    const float vLow = float(r) * vStep + kInset;
    orv::UVQuad quad;
    quad[0] = {u0, vHigh};
    quad[1] = {u1, vHigh};
    quad[2] = {u1, vLow};
    quad[3] = {u0, vLow};
    return quad;
}

orv::UVQuad TexAtlas::GetCellUVs(orv::Vector2Int cell) const { return GetCellUVs(cell.x, cell.y); }

}  // namespace rain
