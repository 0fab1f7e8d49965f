// The player's vision on small maps: distance falloff and spread in the open, a wall's straight
// shadow, see-all, corner light across a chunk edge, negative coordinates, and the tile ray
// cast with nothing drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tilegame/GameTestSupport.h"

namespace tq::test {
namespace {

class VisionTest : public GameTest {};

TEST_F(VisionTest, OpenAreaFallsOffWithDistanceAndOnlyTheSpreadReachesTheEdge) {
    FloorChunk(0, 0);
    MakePlayer(20, 20);
    // The vision grid is 21 × 21 = 441 values, which covers the offsets −10..10 on each axis that
    // the cases below reach.
    ASSERT_EQ(player->vision.size(), 441u);
    struct Case {
        int dx, dy;
        float expected;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, 1.0f, "the centre tile: no cast, nothing blocks it"},
        {3, 0, 0.7f, "1 - 0.1 d"},
        {-3, -4, 0.5f, "d = 5 on a diagonal"},
        {0, 10, 0.05f, "distance 10: half its side neighbour's 0.1"},
        {10, 10, 0.0f, "the corner: its neighbours are past distance 10 too"},
    };
    // VisionAt takes absolute tile coordinates, so each offset is added to the player's tile (20,
    // 20).
    for (const Case& c : cases) EXPECT_NEAR(VisionAt(20 + c.dx, 20 + c.dy), c.expected, 1e-5f) << c.why;
    // The check runs over the whole grid, including far tiles whose light comes only from spread,
    // so no NaN may appear anywhere.
    for (float v : player->vision) EXPECT_FALSE(std::isnan(v));
}

TEST_F(VisionTest, AWallTwoTilesNorthShadowsItsColumnAndIsLitOnlyByTheSpread) {
    FloorChunk(0, 0);
    Wall(20, 18);
    MakePlayer(20, 20);
    // (20, 19) is one tile away, so it gets 1 − 0.1 × 1 = 0.9.
    EXPECT_NEAR(VisionAt(20, 19), 0.9f, 1e-5f) << "in front of the wall";
    EXPECT_NEAR(VisionAt(20, 18), 0.45f, 1e-5f) << "the wall: its own ray gives 0, half of (20, 19) spreads";
    EXPECT_LT(VisionAt(20, 17), 0.5f) << "behind the wall: skipped, lit only by spread";
    EXPECT_GT(VisionAt(19, 17), 0.0f) << "beside the shadow: tested with a ray";
    // (20, 14) is six tiles north, four behind the wall, so it gets only what the spread carries.
    EXPECT_LT(VisionAt(20, 14), 0.25f) << "deep in the shadow";
}

TEST_F(VisionTest, SeeAllKeepsTheGridSizeAndLightsEveryDrawnCorner) {
    Chunk* chunk = FloorChunk(0, 0);
    MakePlayer(20, 20);
    player->seeAll = true;
    // Setting seeAll alone is not read back here; Refresh recomputes vision before the size and
    // values are checked.
    player->Refresh();
    ASSERT_EQ(player->vision.size(), 441u);
    for (float v : player->vision) EXPECT_EQ(v, 1.0f);
    // ASSERT stops at the first corner that is not 1, rather than reporting all of them.
    for (float v : chunk->light) ASSERT_EQ(v, 1.0f);
}

TEST_F(VisionTest, ATileOnAChunkEdgeLightsTheNeighboursSharedCorners) {
    Chunk* west = FloorChunk(0, 0);
    Chunk* east = FloorChunk(1, 0);
    MakePlayer(60, 10);
    // (63, 10) is 3 tiles east of the player, so 1 − 0.3 = 0.7.
    const float v63 = VisionAt(63, 10);
    EXPECT_NEAR(v63, 0.7f, 1e-5f);
    // A row holds 65 corner values, so tile 63's east corner is index 64 of its row in the west
    // chunk and index 0 of the same row in the east chunk, which starts at tile 64.
    EXPECT_FLOAT_EQ(west->light[10 * 65 + 64], v63) << "corner 64 of its own chunk";
    EXPECT_FLOAT_EQ(east->light[10 * 65 + 0], v63) << "corner 0 of the east chunk, same row";
    // Corner (40, 40) is about 30 tiles from the player, far beyond the 10-tile reach.
    EXPECT_FLOAT_EQ(west->light[40 * 65 + 40], 0.1f) << "out of sight: the unlit base";
}

TEST_F(VisionTest, NegativeCoordinatesSeeAsPositiveOnes) {
    for (int cx = -1; cx <= 0; ++cx)
        for (int cy = -1; cy <= 0; ++cy) FloorChunk(cx, cy);
    MakePlayer(5, 5);
    // The copy is taken before the move, because SetTilePosition recomputes player->vision in
    // place.
    const std::vector<float> positive = player->vision;
    // The four chunks at −1..0 on both axes are floored, so the area round (−5, −5) matches the
    // one round (5, 5).
    player->SetTilePosition(-5, -5);
    ASSERT_EQ(player->vision.size(), positive.size());
    for (size_t i = 0; i < positive.size(); ++i) EXPECT_NEAR(player->vision[i], positive[i], 1e-5f) << i;
}

TEST_F(VisionTest, TheTileRayCastWithNothingDrawnHitsNothing) {
    std::vector<orv::RayHit> hits;
    // The ray starts at x 0, halfway up, and runs +x for 100 units; with no chunk drawn it reports
    // no hit and leaves hits empty.
    EXPECT_FALSE(Raycast(orv::Ray({0, 0.5f, 0}, {1, 0, 0}, 100.0f, true), &hits, true, world));
    EXPECT_TRUE(hits.empty());
    FloorChunk(0, 0);
    Wall(5, 0);
    // A null last argument still reaches the drawn wall.
    EXPECT_TRUE(Raycast(orv::Ray({0, 0.5f, 0}, {1, 0, 0}, 100.0f, true), &hits, true, nullptr));
    ASSERT_EQ(hits.size(), 1u);
    // A hit 4.5 from the origin puts tile 5's west face at x 4.5.
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4f) << "the wall's west face";
}

}  // namespace
}  // namespace tq::test
