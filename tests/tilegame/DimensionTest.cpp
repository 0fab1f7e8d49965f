// Dimensions and chunks without a device: coordinates, change marking, render slots, tile
// reads, fills and colliders.
#include <memory>

#include "tests/tilegame/TileTestSupport.h"

namespace tq::test {
namespace {

// Each test gets a fresh Dimension. It is destroyed in TearDown before TileTest's own tear-down
// runs.
class DimensionTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        world = std::make_unique<Dimension>();
    }
    void TearDown() override {
        world.reset();
        TileTest::TearDown();
    }
    std::unique_ptr<Dimension> world;
};

TEST_F(DimensionTest, TilesMapToChunkAndLocalPosition) {
    struct Case {
        int x, y, cx, cy, lx, ly;
    };
    // Chunks are 64 tiles wide and tiles map by floor division. For example, x = -65 is chunk -2,
    // local 63, and y = 130 is chunk 2, local 2. Tile (-1, -1) is the last tile of chunk (-1, -1).
    const Case cases[] = {{-1, -1, -1, -1, 63, 63}, {-64, 0, -1, 0, 0, 0}, {64, 64, 1, 1, 0, 0},
                          {-65, 130, -2, 2, 63, 2}, {10, 10, 0, 0, 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Chunk* chunk = world->CreateChunk(c.cx, c.cy);
        EXPECT_EQ(world->ChunkAtTile(c.x, c.y), chunk);
        EXPECT_EQ(Dimension::ToLocal(c.x, c.y), orv::Vector2Int(c.lx, c.ly));
        EXPECT_EQ(ToChunkLocal(c.x, c.y), orv::Vector2Int(c.lx, c.ly));
        EXPECT_EQ(chunk->ToLocal(c.x, c.y), orv::Vector2Int(c.lx, c.ly));
    }
}

TEST_F(DimensionTest, TileWritesMarkTheChunksAcrossEdgesButNotDiagonals) {
    struct Case {
        int x, y;
        std::vector<orv::Vector2Int> marked;
    };
    // Tile (63, 63) lies on the east and south edges of chunk (0, 0), so chunks (1, 0) and (0, 1)
    // are marked but not the diagonal (1, 1). Tile (64, 10) is local x 0 of chunk (1, 0), so its
    // west neighbour (0, 0) is marked. Tile (0, 0) marks only its own chunk because (-1, 0) and
    // (0, -1) were never created.
    const std::vector<Case> cases = {
        {64, 10, {{0, 0}, {1, 0}}}, {10, 10, {{0, 0}}}, {63, 63, {{0, 0}, {1, 0}, {0, 1}}}, {0, 0, {{0, 0}}}};
    for (int cx = 0; cx <= 1; ++cx)
        for (int cy = 0; cy <= 1; ++cy) world->CreateChunk(cx, cy);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Clear every flag so each case sees only the marks made by its own write.
        for (Chunk* chunk : world->chunks) chunk->changed = 0;
        world->SetTile(c.x, c.y, kWall);
        for (Chunk* chunk : world->chunks) {
            const bool expected = std::find(c.marked.begin(), c.marked.end(), chunk->position) != c.marked.end();
            EXPECT_EQ(chunk->changed, expected) << chunk->position.x << ", " << chunk->position.y;
        }
        EXPECT_EQ(world->GetTile(c.x, c.y)->id, kWall);
    }
}

TEST_F(DimensionTest, ChunksNearTheCentreJoinTheDrawnBlock) {
    Chunk* far = world->CreateChunk(5, 5);
    EXPECT_EQ(far->renderSlot, nullptr);
    for (auto& column : world->slots)
        for (auto& slot : column) EXPECT_EQ(slot.chunk, nullptr);

    // With the centre at chunk (0, 0), chunk (1, -1) is expected in slots[2][0], while chunk (5,
    // 5) above got no slot at all.
    Chunk* near = world->CreateChunk(1, -1);
    EXPECT_EQ(world->slots[2][0].chunk, near);
    EXPECT_EQ(near->renderSlot, &world->slots[2][0]);

    // Moving the centre by a tile inside the centre chunk changes nothing unless forced.
    world->slots[2][0].chunk = nullptr;
    world->SetCentre(10, 10, false);
    EXPECT_EQ(world->slots[2][0].chunk, nullptr);
    world->SetCentre(10, 10, true);
    EXPECT_EQ(world->slots[2][0].chunk, near);
    // Tile (320, 320) is in chunk (5, 5), so the centre moves there and chunk (1, -1) drops out of
    // the drawn block.
    world->SetCentre(5 * 64, 5 * 64, false);
    EXPECT_EQ(world->GetCentreChunk(), far);
    EXPECT_EQ(near->renderSlot, nullptr);
}

TEST_F(DimensionTest, ReadsOutsideEveryChunkGiveVoidAndKeepTheCache) {
    Chunk* chunk = world->CreateChunk(0, 0);
    chunk->Fill(kFloor);
    EXPECT_EQ(world->GetTile(3, 3)->id, kFloor);
    EXPECT_EQ(world->lastFound, chunk);
    // Tile (-1, 3) would be in chunk (-1, 0), which does not exist. The read gives the void tile
    // and leaves the lastFound cache on chunk (0, 0).
    EXPECT_EQ(world->GetTile(-1, 3), Tile::Get(kVoid));
    EXPECT_EQ(world->lastFound, chunk);
    world->SetTile(-1, 3, kWall);  // ignored
    // The ignored write must not create the missing chunk.
    EXPECT_EQ(world->FindChunk(-1, 0), nullptr);
}

TEST_F(DimensionTest, NewChunkStartsEmptyAndFillsAnyId) {
    Chunk chunk(0, 0);
    // 4225 is 65 x 65 light values, one more than the 64 tiles per side.
    EXPECT_EQ(chunk.light.size(), 4225u);
    EXPECT_EQ(chunk.meshDirty, 1);
    EXPECT_EQ(chunk.changed, 0);
    // 0x0202 has equal bytes and 0x0102 unequal ones, so a fill that wrote single bytes could pass
    // the first case but not the second.
    for (uint16_t id : {uint16_t(0x0202), uint16_t(0x0102)}) {
        chunk.Fill(id);
        EXPECT_EQ(std::count(chunk.tiles.get(), chunk.tiles.get() + Chunk::kTiles, id), Chunk::kTiles);
    }
    chunk.SetTile(63, 63, 7);
    EXPECT_EQ(chunk.GetTile(63, 63), 7);
    // Reads outside 0..63 on a bare chunk give id 0.
    EXPECT_EQ(chunk.GetTile(-1, 0), 0);
    EXPECT_EQ(chunk.GetTile(64, 0), 0);
    EXPECT_EQ(Chunk::CellOf(9, 17), orv::Vector2Int(1, 2));
}

TEST_F(DimensionTest, SolidTilesGetBoxesInTheirCell) {
    Chunk* chunk = world->CreateChunk(-1, 0);
    chunk->Fill(kFloor);
    chunk->SetTile(0, 0, kWall);
    chunk->SetTile(9, 17, kWall);
    chunk->SetTile(8, 17, kWall);
    chunk->OnTilesChanged();
    const auto expectBox = [](const orv::AABB& box, orv::Vector3 min, orv::Vector3 max) {
        EXPECT_EQ(box.min, min);
        EXPECT_EQ(box.max, max);
    };
    ASSERT_EQ(chunk->colliders[0][0].size(), 1u);
    // Chunk (-1, 0) starts at world x -64. Its tile (0, 0) therefore gets a one-tile box centred
    // on x -64, z 0, spanning y 0 to 1.
    expectBox(chunk->colliders[0][0][0], {-64.5f, 0, -0.5f}, {-63.5f, 1, 0.5f});
    ASSERT_EQ(chunk->colliders[1][2].size(), 2u);
    expectBox(chunk->colliders[1][2][0], {-64.5f + 8, 0, 16.5f}, {-63.5f + 8, 1, 17.5f});  // x = 8 first
    // The bounds cover the whole chunk flat at y 0: from x -64.5 to -0.5 and z -0.5 to 63.5.
    expectBox(chunk->bounds, {-64.5f, 0, -0.5f}, {-0.5f, 0, 63.5f});
    size_t boxes = 0;
    for (auto& column : chunk->colliders)
        for (auto& cell : column) boxes += cell.size();
    EXPECT_EQ(boxes, 3u);
    EXPECT_EQ(chunk->meshDirty, 1);
}

TEST_F(DimensionTest, RebuildRunsOnlyOnChangedChunks) {
    Chunk* a = world->CreateChunk(0, 0);
    Chunk* b = world->CreateChunk(1, 0);
    // Clearing both dirty flags means only the rebuild can set them again.
    a->meshDirty = b->meshDirty = 0;
    // Tile (5, 5) is away from every edge of chunk (0, 0), so only `a` is marked changed. The
    // rebuild gives it colliders, sets its meshDirty and clears changed, and leaves `b` untouched.
    world->SetTile(5, 5, kWall);
    world->RebuildDirtyChunks();
    EXPECT_EQ(a->meshDirty, 1);
    EXPECT_EQ(a->changed, 0);
    EXPECT_EQ(b->meshDirty, 0);
    EXPECT_EQ(a->colliders[0][0].size(), 1u);
}

}  // namespace
}  // namespace tq::test
