// Tile definitions: atlas cells as sampled, the wall-top mask table, and region picks.
#include <map>

#include "tests/tilegame/TileTestSupport.h"

namespace tq::test {
namespace {

class TileDefinitionTest : public TileTest {};

TEST_F(TileDefinitionTest, CellUvsCountRowsFromTheImageTop) {
    // The first two corners have the larger v: rows are counted from the top of the image.
    const orv::UVQuad q = Tile::atlas.GetCellUVs(5, 6);
    const float expected[4][2] = {{0.666867f, 0.285514f}, {0.777578f, 0.285514f}, {0.666867f, 0.143057f},
                                  {0.777578f, 0.143057f}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(q[k].x, expected[k][0], 5e-7);
        EXPECT_NEAR(q[k].y, expected[k][1], 5e-7);
    }
    const orv::Vector2 span = Tile::atlas.GetCellSpan();
    EXPECT_NEAR(span.x, 0.110911, 1e-6);
    EXPECT_NEAR(span.y, 0.142657, 1e-6);
}

TEST_F(TileDefinitionTest, WallTopFollowsTheNeighbourMask) {
    // mask -> atlas cell (row, column) of the wall's bordered block at (0, 5).
    const int cells[17][3] = {{0, 1, 8},  {1, 2, 8},  {2, 2, 6},  {3, 3, 6},  {4, 2, 7},  {5, 1, 6},
                              {6, 3, 7},  {7, 0, 6},  {8, 2, 5},  {9, 3, 8},  {10, 1, 5}, {11, 0, 8},
                              {12, 3, 5}, {13, 0, 5}, {14, 0, 7}, {15, 1, 7}, {99, 0, 5}};
    const Tile* wall = Tile::Get(kWall);
    std::map<const orv::UVQuad*, int> seen;
    for (const auto& c : cells) {
        SCOPED_TRACE(c[0]);
        const orv::UVQuad* top = wall->tex->GetTop(nullptr, uint32_t(c[0]));
        const orv::UVQuad want = Tile::atlas.GetCellUVs(c[1], c[2]);
        for (int k = 0; k < 4; ++k) EXPECT_EQ((*top)[k], want[k]);
        // Only masks below 16 are counted: 16 distinct region pointers show each mask has a cell
        // of its own.
        if (c[0] < 16) ++seen[top];
    }
    EXPECT_EQ(seen.size(), 16u);  // every cell reached exactly once
}

TEST_F(TileDefinitionTest, NullSourcePicksTheFirstRegion) {
    const Tile* floor = Tile::Get(kFloor);
    // With no random source, every face of the floor returns its first region, (0, 2), compared by
    // pointer.
    for (const orv::UVQuad* region : {floor->tex->GetTop(nullptr, 0), floor->tex->GetSouth(nullptr),
                                      floor->tex->GetWest(nullptr), floor->tex->GetEast(nullptr)})
        EXPECT_EQ(region, Tile::Cell(0, 2));
    const Tile* wall = Tile::Get(kWall);
    EXPECT_EQ(wall->tex->GetSouth(nullptr), Tile::Cell(0, 0));
    EXPECT_EQ(wall->tex->GetWest(nullptr), Tile::Cell(0, 0));
    EXPECT_EQ(wall->tex->GetEast(nullptr), Tile::Cell(0, 0));
    EXPECT_EQ(Tile::Get(kVoid)->tex->GetSouth(nullptr), Tile::Cell(5, 6));
    EXPECT_EQ(Tile::Get(kSunken)->tex->GetNorth(nullptr), Tile::Cell(4, 0));
    EXPECT_EQ(Tile::Get(kSunkenB)->tex->GetNorth(nullptr), Tile::Cell(4, 1));
}

TEST_F(TileDefinitionTest, FloorShowsItsHeavyCellAboutThreeTimesInNine) {
    orv::Random random(0, 1);
    random.Seed(42);
    const Tile* floor = Tile::Get(kFloor);
    // Three of nine entries are (0, 2), so about a third of the seeded draws should land there:
    // 90000 / 3 = 30000, give or take 1%.
    EXPECT_EQ(floor->tex->top.count, 9u) << "nine entries, (0, 2) three times";
    constexpr int kDraws = 90000;
    int heavy = 0;
    for (int i = 0; i < kDraws; ++i) heavy += floor->tex->GetTop(&random, 0) == Tile::Cell(0, 2);
    EXPECT_NEAR(double(heavy) / kDraws, 3.0 / 9.0, 0.01);
}

TEST_F(TileDefinitionTest, DefinitionsMatchTheirIds) {
    struct Case {
        uint16_t id;
        uint8_t kind, solid;
        float transparency;
    };
    const Case cases[] = {{0, Tile::Void, 0, 1.0f}, {1, Tile::Floor, 0, 1.0f}, {2, Tile::Wall, 1, 0.0f},
                          {3, Tile::Sunken, 0, 1.0f}, {4, Tile::Sunken, 0, 1.0f}};
    ASSERT_EQ(Tile::tileList.size(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Tile* t = Tile::Get(c.id);
        EXPECT_EQ(t->id, c.id);
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->solid, c.solid);
        EXPECT_EQ(t->transparency, c.transparency);
    }
    // Ids without a definition (a tile file, the editor) read as tile 0.
    EXPECT_EQ(Tile::Get(5), Tile::Get(0));
    EXPECT_EQ(Tile::Get(65535), Tile::Get(0));
}

}  // namespace
}  // namespace tq::test
