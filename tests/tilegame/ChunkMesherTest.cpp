// Chunk meshing on the calling thread: face counts by tile kind, wall-top masks, edges from the
// neighbours' copied borders, lips and cliffs, and position-only wall textures.
#include <memory>
#include <optional>
#include <random>

#include "render/Mesh.h"
#include "tests/tilegame/TileTestSupport.h"

namespace tq::test {
namespace {

class ChunkMesherTest : public TileTest {};

// The opaque face (four vertices) whose corners average to `centre`, if any.
std::optional<size_t> FaceAt(const std::vector<Chunk::Vertex>& vertices, orv::Vector3 centre) {
    for (size_t f = 0; f + 4 <= vertices.size(); f += 4) {
        orv::Vector3 sum{};
        for (size_t k = 0; k < 4; ++k) sum = sum + vertices[f + k].position;
        if (std::abs(sum.x / 4 - centre.x) < 1e-4f && std::abs(sum.y / 4 - centre.y) < 1e-4f &&
            std::abs(sum.z / 4 - centre.z) < 1e-4f)
            return f;
    }
    return std::nullopt;
}

TEST_F(ChunkMesherTest, FaceCountsFollowTheTileKinds) {
    struct Case {
        const char* label;
        std::vector<std::string> rows;
        size_t opaque, transparent;
    };
    const size_t floors = 4096 * 4;
    const std::vector<Case> cases = {
        {"all floor", {}, floors, 0},
        {"one wall", {"#"}, floors - 4 + 16, 12},
        {"3x3 walls", {"###", "###", "###"}, floors - 9 * 4 + 9 * 4 + 9 * 4, 9 * 4},
        {"two walls side by side", {"##"}, floors - 8 + 2 * 4 + 2 * 4 + 2 * 4, 2 * 4 + 2 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Chunk::MeshLists lists = MeshRows(c.rows);
        EXPECT_EQ(lists.vertices.size(), c.opaque);
        EXPECT_EQ(lists.indices.size(), c.opaque / 4 * 6);
        EXPECT_EQ(lists.transparentVertices.size(), c.transparent);
        EXPECT_EQ(lists.transparentIndices.size(), c.transparent / 4 * 6);
    }
}

TEST_F(ChunkMesherTest, WalledInWallShowsOnlyItsTopOfMaskFifteen) {
    const Chunk::MeshLists lists = MeshRows({"###", "###", "###"});
    const std::optional<size_t> top = FaceAt(lists.vertices, {1, 0.5f, 1});
    ASSERT_TRUE(top);
    // Corner 2 of the template (uv (0, 0)) lands on corner 2 of the mask-15 cell (1, 7).
    EXPECT_EQ(lists.vertices[*top + 2].uv, Tile::atlas.GetCellUVs(1, 7)[2]);
    EXPECT_EQ(lists.vertices[*top].flags, 2);
    // No side of it anywhere: the faces at its edges belong to no one.
    for (orv::Vector3 side : {orv::Vector3{1, 0, 1.5f}, orv::Vector3{0.5f, 0, 1}, orv::Vector3{1.5f, 0, 1}})
        EXPECT_FALSE(FaceAt(lists.vertices, side));
    // A lone wall's top is the mask-0 cell (1, 8).
    const Chunk::MeshLists lone = MeshRows({"", " #"});
    const std::optional<size_t> loneTop = FaceAt(lone.vertices, {1, 0.5f, 1});
    ASSERT_TRUE(loneTop);
    EXPECT_EQ(lone.vertices[*loneTop + 2].uv, Tile::atlas.GetCellUVs(1, 8)[2]);
}

TEST_F(ChunkMesherTest, EdgeTilesReadTheNeighboursAsCopiedOrVoid) {
    Dimension world;
    Chunk* chunk = world.CreateChunk(0, 0);
    chunk->Fill(kFloor);
    chunk->SetTile(0, 5, kWall);
    const orv::Vector3 westSide{-0.5f, 0, 5};
    EXPECT_TRUE(FaceAt(MeshNow(*chunk).vertices, westSide)) << "no neighbour: id 0, not a wall";

    Chunk* west = world.CreateChunk(-1, 0);
    west->Fill(kFloor);
    west->SetTile(63, 5, kWall);
    auto record = std::make_unique<Chunk::task_GenMesh>();
    record->CopyFrom(*chunk);
    west->SetTile(63, 5, kFloor);  // after the copy: the task does not see it
    Chunk::MeshLists lists;
    Chunk::GenMesh(*record, lists);
    EXPECT_FALSE(FaceAt(lists.vertices, westSide)) << "the neighbour's wall as copied";
    EXPECT_TRUE(FaceAt(MeshNow(*chunk).vertices, westSide));

    // Each border range lands where GetTile reads it.
    Chunk* south = world.CreateChunk(0, 1);
    Chunk* north = world.CreateChunk(0, -1);
    Chunk* east = world.CreateChunk(1, 0);
    south->SetTile(7, 0, 11);
    north->SetTile(7, 63, 12);
    east->SetTile(0, 7, 13);
    west->SetTile(63, 7, 14);
    record->CopyFrom(*chunk);
    EXPECT_EQ(record->GetTile(7, 64), 11);
    EXPECT_EQ(record->GetTile(7, -1), 12);
    EXPECT_EQ(record->GetTile(64, 7), 13);
    EXPECT_EQ(record->GetTile(-1, 7), 14);
}

TEST_F(ChunkMesherTest, SunkenTileGetsLipTowardVoidAndCliffFromTheFloor) {
    // Row 4: sunken run; the tile at (5, 4) has floor north, void south, sunken west and east.
    const Chunk::MeshLists lists = MeshRows({"", "", "", "", "....sss", ".....  "});
    const float x = 5, y = 4;
    EXPECT_TRUE(FaceAt(lists.vertices, {x, -0.625f, y + 0.5f})) << "lip south";
    EXPECT_TRUE(FaceAt(lists.vertices, {x, -0.5f, y})) << "floor";
    const std::optional<size_t> cliff = FaceAt(lists.vertices, {x, -1.0f, y - 0.5f});
    ASSERT_TRUE(cliff) << "cliff north";
    for (orv::Vector3 none : {orv::Vector3{x - 0.5f, -0.625f, y}, orv::Vector3{x + 0.5f, -0.625f, y},
                              orv::Vector3{x - 0.5f, -1.0f, y}, orv::Vector3{x + 0.5f, -1.0f, y}})
        EXPECT_FALSE(FaceAt(lists.vertices, none)) << none.x << " " << none.y;
    // The cliff shows the floor's south region as drawn with the tile's own seed.
    orv::Random b(0, 1);
    b.Seed(6767 + uint64_t(x + 64 * y));
    const orv::UVQuad* region = Tile::Get(kFloor)->tex->GetSouth(&b);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(lists.vertices[*cliff + size_t(k)].uv, (*region)[k]);
}

TEST_F(ChunkMesherTest, IdenticalChunksGetIdenticalWallsInAnyOrder) {
    Dimension world;
    std::mt19937 random(3);
    Chunk* a = world.CreateChunk(0, 0);
    Chunk* b = world.CreateChunk(5, 5);
    for (int i = 0; i < Chunk::kTiles; ++i) a->tiles[i] = b->tiles[i] = uint16_t(random() % 5);
    const Chunk::MeshLists firstA = MeshNow(*a);
    const Chunk::MeshLists thenB = MeshNow(*b);
    const Chunk::MeshLists firstB = MeshNow(*b);
    const Chunk::MeshLists thenA = MeshNow(*a);
    EXPECT_TRUE(firstA == thenB);
    EXPECT_TRUE(firstA == thenA);
    EXPECT_TRUE(firstB == thenB);
}

TEST_F(ChunkMesherTest, TakenMeshesReplaceAndClearTheChunksGeometry) {
    Chunk chunk(0, 0);
    chunk.TakeMesh(MeshRows({"#"}));
    EXPECT_EQ(chunk.transparentMesh->vertexCount, 12u);
    EXPECT_EQ(chunk.mesh->vertexCount, 4095u * 4 + 16);
    EXPECT_TRUE(*chunk.mesh->structure == Chunk::vertexLayout);
    chunk.TakeMesh(MeshRows({}));
    EXPECT_TRUE(chunk.transparentMesh->IsEmpty());
    EXPECT_EQ(chunk.transparentMesh->vertexCount, 0u);
    EXPECT_EQ(appliedMeshes, 2);
}

TEST_F(ChunkMesherTest, TemplatesRefuseWrongCounts) {
    Chunk::MeshPart part;
    EXPECT_THROW(part.SetVertices(std::vector<Chunk::Vertex>(3)), std::invalid_argument);
    EXPECT_THROW(part.SetIndices({0, 1, 2}), std::invalid_argument);
}

}  // namespace
}  // namespace tq::test
