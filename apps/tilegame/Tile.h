#pragma once
// Tile definitions: what a 16-bit tile id stored in a chunk means (movement, geometry kind,
// sight) and which cells of the tile atlas texture its faces show.
//
//     tq::Tile::Init();                                  // once, main thread
//     const tq::Tile* wall = tq::Tile::Get(2);
//     const orv::UVQuad* top = wall->tex->GetTop(&random, mask);
//
// Threads: the list is filled on the main thread before any chunk exists and is read-only
// afterwards; mesh tasks read definitions and call the getters concurrently, each with its own
// random source (the getters change nothing but the caller's source).
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "render/Vertex.h"

namespace orv {
class Mesh;
}

namespace tq {

class Tile {
public:
    /// Geometry kinds (the values of `kind`).
    enum Kind : uint8_t { Floor = 0, Wall = 1, Sunken = 2, Deep = 3, Void = 4 };

    /// The tile atlas: a texture of equal cells, addressed (row, column) with row 0 the top row
    /// of the image and column 0 the left column.
    struct Atlas {
        int32_t textureWidth, textureHeight;  ///< pixels
        int32_t cellWidth, cellHeight;        ///< pixels
        int32_t columns, rows;                ///< cells

        /// The cell's texture coordinates, each edge moved 0.0002 inward. Corner order: 0 (left,
        /// top), 1 (right, top), 2 (left, bottom), 3 (right, bottom); v counts from the bottom
        /// of the image, so the top edge has the larger v.
        orv::UVQuad GetCellUVs(int row, int column) const;
        /// Size of one inset cell in uv units: (cell / texture) - 0.0002 on each axis.
        orv::Vector2 GetCellSpan() const;
    };
    /// 144 x 112 pixels of 16 x 16 cells: 9 columns, 7 rows.
    static constexpr Atlas atlas{144, 112, 16, 16, 9, 7};

    /// How a face chooses its atlas region: one region, or a random one of a list (repeated
    /// entries weight the choice). Regions live in the static cell table and are never owned.
    class RegionPick {
    public:
        using PickFunction = const orv::UVQuad* (*)(const RegionPick& pick, orv::Random* random);

        /// Empty: no region (Pick gives null).
        RegionPick() = default;
        /// Always `region`.
        explicit RegionPick(const orv::UVQuad* region);
        /// One of `regions`, uniformly by entry.
        explicit RegionPick(std::vector<const orv::UVQuad*> regions);

        /// The region for this face; a null source gives the first region.
        const orv::UVQuad* Pick(orv::Random* random) const { return pick ? pick(*this, random) : nullptr; }
        /// Whether the pick draws from its random source.
        bool IsRandom() const { return pick == &PickRandom; }

        static const orv::UVQuad* PickSingle(const RegionPick& pick, orv::Random* random);
        /// Sets the source's range to [0, count) and returns the region at the index it draws.
        static const orv::UVQuad* PickRandom(const RegionPick& pick, orv::Random* random);

        std::vector<const orv::UVQuad*> regions;  ///< one entry for a single pick
        uint32_t count = 1;                       ///< regions to draw from; 1 when empty or single
        PickFunction pick = nullptr;              ///< null for an empty pick
    };

    /// A texture whose faces all show the top pick.
    class texture {
    public:
        explicit texture(RegionPick top) : top(std::move(top)) {}
        virtual ~texture() = default;
        texture(const texture&) = delete;
        texture& operator=(const texture&) = delete;

        /// `mask`: bit 0 west, 1 south, 2 east, 3 north set when that neighbour is a Wall.
        virtual const orv::UVQuad* GetTop(orv::Random* random, uint32_t mask) const { return top.Pick(random); }
        virtual const orv::UVQuad* GetSouth(orv::Random* random) const { return top.Pick(random); }
        virtual const orv::UVQuad* GetNorth(orv::Random* random) const { return top.Pick(random); }
        virtual const orv::UVQuad* GetWest(orv::Random* random) const { return top.Pick(random); }
        virtual const orv::UVQuad* GetEast(orv::Random* random) const { return top.Pick(random); }

        RegionPick top;
    };

    /// Separate south, west and east picks; north shows the top pick.
    class texture_multi : public texture {
    public:
        texture_multi(RegionPick top, RegionPick south, RegionPick west, RegionPick east)
            : texture(std::move(top)), south(std::move(south)), west(std::move(west)), east(std::move(east)) {}
        const orv::UVQuad* GetSouth(orv::Random* random) const override { return south.Pick(random); }
        const orv::UVQuad* GetWest(orv::Random* random) const override { return west.Pick(random); }
        const orv::UVQuad* GetEast(orv::Random* random) const override { return east.Pick(random); }

        RegionPick south, west, east;
    };

    /// A wall texture whose top cell is chosen by the neighbour mask from a block of 16 cells.
    /// Its own top pick is empty: GetNorth gives null (nothing asks for it).
    class texture_bordered : public texture_multi {
    public:
        /// Cells of the block read row by row from (row, column), `width` per row; exactly 16
        /// cells are taken whatever `height` says.
        struct CellBlock {
            int row, column, height, width;
        };
        texture_bordered(CellBlock block, RegionPick south, RegionPick west, RegionPick east);
        /// The cell of the mask's table entry; masks above 15 give cell 0.
        const orv::UVQuad* GetTop(orv::Random* random, uint32_t mask) const override;

        /// Cell index of each mask 0-15.
        static constexpr uint8_t kMaskCells[16] = {7, 11, 9, 13, 10, 5, 14, 1, 8, 15, 4, 3, 12, 0, 2, 6};
        orv::UVQuad cells[16] = {};
    };

    /// Entries reserved in the list; definitions never move.
    static constexpr size_t TILELISTSIZE = 600;

    Tile(uint16_t id, std::unique_ptr<texture> tex) : id(id), tex(std::move(tex)) {}

    /// Adds the five definitions of the game (ids 0-4). Main thread, once, before any chunk.
    static void Init();
    /// The definition of `id`. An id past the list (tile files and the editor store ids
    /// unchecked) gives tile 0's definition. The chunk keeps the stored id, but TileFile::Write
    /// saves each cell's definition id, so such an id is written as 0. Requires Init.
    static const Tile* Get(uint16_t id) {
        return &tileList[id < tileList.size() ? id : 0];
    }
    /// Puts the four face regions onto a 16-vertex tile-block mesh (top, south, west, east; four
    /// vertices each, corners in region order) and applies it. Main thread.
    static void MakePreviewMesh(const orv::sptr<orv::Mesh*>& mesh, const orv::UVQuad& top, const orv::UVQuad& south,
                                const orv::UVQuad& west, const orv::UVQuad& east);
    /// The static region of atlas cell (row, column) (row 0..6, column 0..8): the precomputed
    /// GetCellUVs, whose address picks hand out.
    static const orv::UVQuad* Cell(int row, int column);

    uint16_t id = 0;           ///< index in tileList
    uint8_t solid = 1;         ///< blocks walking; gets a collision box
    uint8_t kind = Wall;       ///< Kind
    float transparency = 0.0f; ///< share of sight let through, 0..1
    std::unique_ptr<texture> tex;

    /// Every definition, indexed by id; capacity TILELISTSIZE.
    static std::vector<Tile> tileList;
};

}  // namespace tq
