#pragma once
// A grid of tile cells (8, 16 or 32 bits each) on a 3D object, shown through an orv::Renderer3D
// it adds to its owner: a quad with a "sprite" material whose "mainTex" is the tile set's
// texture. The component keeps the cells for its owner; what a cell value means and how cells
// are drawn belongs to the user of the grid. Main thread only.
//
//     auto tiles = object3D->AddComponent<TileRenderer>();
//     tiles->SetGrid(64, 32, &tileSet, TileRenderer::kCells16, 0);
#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/ComponentRegistry.h"
#include "core/Sptr.h"
#include "core/Vector2.h"

namespace orv {
class Renderer3D;
class Texture;
}  // namespace orv

/// What a tile renderer shows: the texture of a tile set. Not owned by the renderer.
struct TileSet {
    orv::sptr<orv::Texture*> texture;
};

class TileRenderer : public orv::Component {
public:
    /// Cell width codes: bytes per cell 1, 2 or 4.
    static constexpr int8_t kCells8 = 0, kCells16 = 1, kCells32 = 2;

    /// The enabled tile renderers, in the order they were enabled.
    static inline constinit orv::ComponentRegistry<TileRenderer> instances{};

    ~TileRenderer() override;

    /// Adds the Renderer3D (a quad with a "sprite" material) to the owner; an owner that is not
    /// a 3D object takes the fatal path.
    void OnAttach() override;
    /// Removes the Renderer3D from the owner.
    void OnDetach() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Replaces the grid with width x height cells of `cellWidth` (kCells*), each the low bits
    /// of `fill`; any other code leaves no cells. The renderer shows `tiles`'s texture. Call
    /// after the component is attached.
    void SetGrid(int32_t width, int32_t height, TileSet* tiles, int8_t cellWidth, int32_t fill);

    /// Cell `index` (row layout is the user's), widened to 32 bits; 0 past the grid.
    uint32_t GetCell(size_t index) const;
    /// Bytes per cell, 0 without cells.
    size_t CellBytes() const;
    size_t CellCount() const { return CellBytes() != 0 ? cells.size() / CellBytes() : 0; }
    orv::Vector2Int GetSize() const { return size; }
    int8_t GetCellWidth() const { return cellWidth; }
    orv::sptr<orv::Renderer3D*> GetRenderer() const { return renderer; }
    TileSet* GetTileSet() const { return tileSet; }

private:
    orv::Vector2Int size{0, 0};
    int8_t cellWidth = kCells8;
    std::vector<uint8_t> cells;  ///< width x height cells of CellBytes() each
    orv::sptr<orv::Renderer3D*> renderer;
    TileSet* tileSet = nullptr;
};
