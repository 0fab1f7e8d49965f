/*
 * Builds the tile definitions and the atlas regions their faces draw from. Cell precomputes every
 * cell's inset uv quad once. RegionPick hands out addresses into that table, either fixed or
 * random by entry, and the texture classes choose a region for each face. Init appends the five
 * definitions in id order into the reserved tileList, whose addresses must not move.
 * MakePreviewMesh writes four chosen regions onto a block mesh.
 */
#include "apps/tilegame/Tile.h"

#include <array>

#include "core/Fatal.h"
#include "render/Mesh.h"

namespace tq {

std::vector<Tile> Tile::tileList;

orv::UVQuad Tile::Atlas::GetCellUVs(int row, int column) const {
    // v counts from the image bottom, so row 0 becomes the 7th of 7 rows from below. Row 0, column
    // 2 gives u 0.2224..0.3331 and v 0.8573..0.9998.
    const int flipped = textureHeight / cellHeight - row - 1;
    const float du = float(cellWidth) / float(textureWidth);
    const float dv = float(cellHeight) / float(textureHeight);
    constexpr float inset = 0.0002f;
    const float left = float(column) * du + inset;
    const float right = float(column + 1) * du - inset;
    const float bottom = float(flipped) * dv + inset;
    const float top = float(flipped + 1) * dv - inset;
    return {{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
}

orv::Vector2 Tile::Atlas::GetCellSpan() const {
    return {float(cellWidth) / float(textureWidth) - 0.0002f, float(cellHeight) / float(textureHeight) - 0.0002f};
}

const orv::UVQuad* Tile::Cell(int row, int column) {
    // Built on first use (any thread may be first only after Init, which runs on the main
    // thread and touches it before any task exists).
    static const auto table = [] {
        std::array<orv::UVQuad, atlas.rows * atlas.columns> cells{};
        for (int r = 0; r < atlas.rows; ++r)
            for (int c = 0; c < atlas.columns; ++c) cells[size_t(r * atlas.columns + c)] = atlas.GetCellUVs(r, c);
        return cells;
    }();
    // There is no range check: row x 9 + column must lie in 0..62.
    return &table[size_t(row * atlas.columns + column)];
}

Tile::RegionPick::RegionPick(const orv::UVQuad* region) : regions{region}, pick(&PickSingle) {}

Tile::RegionPick::RegionPick(std::vector<const orv::UVQuad*> list)
    : regions(std::move(list)), count(uint32_t(regions.size())), pick(&PickRandom) {}

const orv::UVQuad* Tile::RegionPick::PickSingle(const RegionPick& pick, orv::Random*) { return pick.regions[0]; }

const orv::UVQuad* Tile::RegionPick::PickRandom(const RegionPick& pick, orv::Random* random) {
    if (!random) return pick.regions[0];
    // Repeated entries weight the draw: the floor lists (0, 2) three times in nine, so that cell
    // comes up a third of the time.
    random->SetRange(0, int(pick.count));
    return pick.regions[size_t(random->NextInt())];
}

Tile::texture_bordered::texture_bordered(CellBlock block, RegionPick south, RegionPick west, RegionPick east)
    : texture_multi(RegionPick(), std::move(south), std::move(west), std::move(east)) {
    // Walks the block left to right and wraps after width cells. The wall's {0, 5, 4, 4} fills
    // cells 0-3 from row 0, columns 5-8, then row 1, and so on.
    int r = block.row, c = block.column;
    for (orv::UVQuad& cell : cells) {
        cell = *Cell(r, c);
        if (++c == block.column + block.width) {
            c = block.column;
            ++r;
        }
    }
}

const orv::UVQuad* Tile::texture_bordered::GetTop(orv::Random*, uint32_t mask) const {
    // Mask 5 (west and east walls) maps to table entry 5, which is block cell 5: atlas row 1,
    // column 6 for the wall's block.
    return &cells[mask < 16 ? kMaskCells[mask] : 0];
}

namespace {

Tile::RegionPick Single(int row, int column) { return Tile::RegionPick(Tile::Cell(row, column)); }

Tile::RegionPick Random(std::initializer_list<std::pair<int, int>> cells) {
    std::vector<const orv::UVQuad*> regions;
    for (auto [row, column] : cells) regions.push_back(Tile::Cell(row, column));
    return Tile::RegionPick(std::move(regions));
}

Tile& Add(std::unique_ptr<Tile::texture> tex) {
    auto& list = Tile::tileList;
    // The id is the current size, so each definition's id equals its index; emplace_back returns
    // the new element.
    return list.emplace_back(uint16_t(list.size()), std::move(tex));
}

}  // namespace

void Tile::Init() {
    tileList.reserve(TILELISTSIZE);
    const size_t before = tileList.capacity();

    // Void and floor use the base texture, so every face shows the top pick.
    Tile& voidTile = Add(std::make_unique<texture>(Single(5, 6)));
    voidTile.kind = Void;
    voidTile.solid = 0;
    voidTile.transparency = 1.0f;

    Tile& floor = Add(std::make_unique<texture>(
        Random({{0, 2}, {0, 2}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 2}, {1, 3}, {1, 4}})));
    floor.kind = Floor;
    floor.solid = 0;
    floor.transparency = 1.0f;

    const auto side = [] { return Random({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {1, 0}}); };
    // Id 2 is the wall; it keeps the defaults: solid 1, kind Wall, transparency 0.
    Add(std::make_unique<texture_bordered>(texture_bordered::CellBlock{0, 5, 4, 4}, side(), side(), side()));

    Tile& sunkenA = Add(std::make_unique<texture_multi>(Single(4, 0), Single(5, 0), Single(5, 1), Single(5, 1)));
    sunkenA.solid = 0;
    sunkenA.transparency = 1.0f;
    sunkenA.kind = Sunken;

    // Mirrors sunkenA, with the south cell and the side cells swapped.
    Tile& sunkenB = Add(std::make_unique<texture_multi>(Single(4, 1), Single(5, 1), Single(5, 0), Single(5, 0)));
    sunkenB.solid = 0;
    sunkenB.transparency = 1.0f;
    sunkenB.kind = Sunken;

    // Definitions are handed out by address: the list must never have reallocated.
    if (tileList.size() > TILELISTSIZE || tileList.capacity() != before)
        FatalError("Please increase TILELISTSIZE in Tile::Init().  I don't feel like making a copy constructor");
}

void Tile::MakePreviewMesh(const orv::sptr<orv::Mesh*>& mesh, const orv::UVQuad& top, const orv::UVQuad& south,
                           const orv::UVQuad& west, const orv::UVQuad& east) {
    std::vector<orv::Vertex> vertices = mesh->GetVertices();
    const orv::UVQuad* faces[4] = {&top, &south, &west, &east};
    for (size_t q = 0; q < 4; ++q)
        for (size_t k = 0; k < 4 && 4 * q + k < vertices.size(); ++k) vertices[4 * q + k].uv = (*faces[q])[int(k)];
    mesh->CopyVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->Apply(true);
}

}  // namespace tq
