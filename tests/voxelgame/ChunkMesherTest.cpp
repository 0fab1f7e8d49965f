// Chunk meshing: face counts and the first face's exact data, culling between blocks and across
// each of the six chunk borders, empty chunks, ids past the table, outward winding, and the
// plain mesher's output on random chunks among random neighbours.
#include <random>

#include "tests/voxelgame/PlainMesher.h"
#include "tests/voxelgame/VoxelTestSupport.h"

namespace dravmoor::test {
namespace {

using ChunkMesherTest = VoxelTest;

// Rebuilds the chunk's mesh, consulting neighbouring chunks only when withNeighbours is set, and
// returns the data MeshDataOf reads from it.
MeshData Mesh(Chunk& chunk, bool withNeighbours) {
    chunk.GenerateMesh(withNeighbours);
    return MeshDataOf(chunk);
}

// A lone stone shows 6 faces: 6 times 4 corners is 24 vertices, and 6 times 6 indices is 36. The
// first corner, (4.5, 5.5, 4.5), lies half a unit from the block's coordinates on the top (+y)
// side, and face numbers run from 1. Faces 1 and 2 use mirrored index orders so that both wind
// outward. The stride is 24 bytes per vertex.
TEST_F(ChunkMesherTest, OneStoneGivesSixFacesInDirectionOrder) {
    Chunk* chunk = GetChunk(0, 0, 0);
    chunk->SetBlock(5, 5, 5, 1);
    const MeshData mesh = Mesh(*chunk, true);
    ASSERT_EQ(mesh.vertices.size(), 24u);
    ASSERT_EQ(mesh.indices.size(), 36u);
    EXPECT_EQ(mesh.vertices[0].position, orv::Vector3(4.5f, 5.5f, 4.5f));
    EXPECT_EQ(mesh.vertices[0].uv, orv::Vector2(0, 1));
    for (int face = 0; face < 6; ++face)
        for (int corner = 0; corner < 4; ++corner) EXPECT_EQ(mesh.vertices[face * 4 + corner].face, face + 1);
    EXPECT_EQ(std::vector<uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 6),
              (std::vector<uint32_t>{2, 1, 0, 2, 3, 1}));
    EXPECT_EQ(std::vector<uint32_t>(mesh.indices.begin() + 6, mesh.indices.begin() + 12),
              (std::vector<uint32_t>{4, 5, 6, 5, 7, 6}));
    EXPECT_EQ(chunk->GetMesh()->stride, 24);
    EXPECT_EQ(*chunk->GetMesh()->structure, Chunk::vertexLayout);
}

// Two touching stones show 12 faces less the 2 shared ones: 10 faces give 40 vertices and 60
// indices.
TEST_F(ChunkMesherTest, TwoStonesSideBySideHideTheirSharedFaces) {
    Chunk* chunk = GetChunk(0, 0, 0);
    chunk->SetBlock(5, 5, 5, 1);
    chunk->SetBlock(6, 5, 5, 1);
    const MeshData mesh = Mesh(*chunk, true);
    EXPECT_EQ(mesh.vertices.size(), 40u);
    EXPECT_EQ(mesh.indices.size(), 60u);
}

// For each side, a stone on the border faces a stone in the neighbouring chunk. With neighbours
// consulted, that face is culled (5 faces, 20 vertices). Without them it is kept (24 vertices).
// FreeRegions clears the chunks between cases.
TEST_F(ChunkMesherTest, BorderFacesAreCulledByEachNeighbourOnlyWithNeighbours) {
    struct Case {
        const char* side;
        orv::Vector3Int block;      // in chunk (0, 0, 0)
        orv::Vector3Int neighbour;  // chunk holding the facing stone
        orv::Vector3Int facing;     // its local position
    };
    const Case cases[] = {
        {"+y", {4, 31, 9}, {0, 1, 0}, {4, 0, 9}},   {"-y", {4, 0, 9}, {0, -1, 0}, {4, 31, 9}},
        {"-x", {0, 4, 9}, {-1, 0, 0}, {31, 4, 9}},  {"+x", {31, 4, 9}, {1, 0, 0}, {0, 4, 9}},
        {"+z", {4, 9, 31}, {0, 0, 1}, {4, 9, 0}},   {"-z", {4, 9, 0}, {0, 0, -1}, {4, 9, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        FreeRegions();
        Chunk* chunk = GetChunk(0, 0, 0);
        chunk->SetBlock(c.block.x, c.block.y, c.block.z, 1);
        GetChunk(c.neighbour.x, c.neighbour.y, c.neighbour.z)->SetBlock(c.facing.x, c.facing.y, c.facing.z, 1);
        EXPECT_EQ(Mesh(*chunk, true).vertices.size(), 20u);
        EXPECT_EQ(Mesh(*chunk, false).vertices.size(), 24u);
    }
}

// Air and id 7, past the two-entry table, both mesh as nothing. The mesh keeps null arrays and a
// zero count, and only id 7 logs the out-of-range error.
TEST_F(ChunkMesherTest, AirAndIdsPastTheTableGiveAnEmptyMeshWithoutArrays) {
    struct Case {
        const char* what;
        uint16_t id;
        size_t errors;
    };
    const Case cases[] = {{"air", 0, 0}, {"id past the table", 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearErrors();
        FreeRegions();
        Chunk* chunk = GetChunk(0, 0, 0);
        chunk->SetBlock(5, 5, 5, c.id);
        chunk->GenerateMesh(true);
        EXPECT_TRUE(chunk->GetMesh()->IsEmpty());
        EXPECT_FALSE(chunk->GetMesh()->vertices);
        EXPECT_FALSE(chunk->GetMesh()->indices);
        EXPECT_EQ(chunk->GetMesh()->vertexCount, 0u);
        EXPECT_EQ(CountErrors("Requested block out of range! returning air instead."), c.errors);
    }
}

// Model 5 is unknown, so block 2 adds no faces and logs. It also counts as not solid, which keeps
// every face of the stone: 24 vertices, all the stone's.
TEST_F(ChunkMesherTest, UnknownModelsAreSkippedWithAnError) {
    BuildBlockTable({BlockInfo(0, 0, "air"), BlockInfo(1, 1, "stone"), BlockInfo(2, 5, "odd")});
    Chunk* chunk = GetChunk(0, 0, 0);
    chunk->SetBlock(5, 5, 5, 2);
    chunk->SetBlock(6, 5, 5, 1);  // its -x face looks at the odd block, which is not solid
    EXPECT_EQ(Mesh(*chunk, true).vertices.size(), 24u);
    EXPECT_GE(CountErrors("Chunk mesh generator ran into an unrecognized model type."), 1u);
}

// Stone in `percentSolid` percent of the blocks, air elsewhere.
void Scatter(Chunk& chunk, std::mt19937& random, int percentSolid) {
    // Each block draws a number from 0 to 99 independently, so percentSolid 50 makes a block stone
    // with probability one half.
    std::uniform_int_distribution<int> percent(0, 99);
    for (uint32_t i = 0; i < chunk.blockCount; ++i) {
        const orv::Vector3Int p = chunk.Position(i);
        chunk.SetBlock(p.x, p.y, p.z, percent(random) < percentSolid ? 1 : 0);
    }
}

TEST_F(ChunkMesherTest, MatchesThePlainMesherAndEveryTriangleFacesOut) {
    // Id 2 is left as a gap, so it holds the cube filler, and glass at id 3 has model 0.
    BuildBlockTable({BlockInfo(0, 0, "air"), BlockInfo(1, 1, "stone"), BlockInfo(3, 0, "glass")});
    // A fixed seed makes every run mesh the same chunks.
    std::mt19937 random(42);
    for (int percentSolid : {5, 50, 95}) {
        SCOPED_TRACE(percentSolid);
        FreeRegions();
        // The centre chunk and its six face neighbours are all scattered, so culling at every
        // border is checked against random blocks.
        for (auto [x, y, z] : {std::tuple{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}})
            Scatter(*GetChunk(x, y, z), random, percentSolid);
        Chunk* chunk = GetChunk(0, 0, 0);
        chunk->SetBlock(0, 0, 0, 2);  // the filler: a cube
        chunk->SetBlock(1, 0, 0, 3);  // glass: nothing
        chunk->SetBlock(2, 0, 0, 7);  // past the table: air
        const MeshData mesh = Mesh(*chunk, true);
        // The plain mesher gets the same blocks and a border taken from the neighbours. Vertices
        // and indices must match exactly, order included.
        const PlainMesh plain = PlainMesher().Mesh(chunk->blocks, PlainBorderOf(*chunk).data());
        EXPECT_EQ(mesh.vertices, plain.vertices);
        EXPECT_EQ(mesh.indices, plain.indices);

        // Outward normals for faces 1 to 6 in order: +y, -y, -x, +x, +z, -z.
        static constexpr float kNormals[6][3] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const Chunk::Vertex& a = mesh.vertices[mesh.indices[t]];
            const orv::Vector3 u = mesh.vertices[mesh.indices[t + 1]].position - a.position;
            const orv::Vector3 v = mesh.vertices[mesh.indices[t + 2]].position - a.position;
            // The cross product of the triangle's two edges from its first corner. A positive dot
            // product with the face's outward normal means the triangle winds outward.
            const orv::Vector3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
            const float* out = kNormals[a.face - 1];
            ASSERT_GT(n.x * out[0] + n.y * out[1] + n.z * out[2], 0.0f) << "triangle " << t / 3;
        }
    }
}

TEST_F(ChunkMesherTest, OtherSizesAreRefusedWithAnEmptyMesh) {
    // A 16 x 8 x 4 chunk filled with stone is refused. The mesh stays empty and exactly one error
    // is logged.
    Chunk chunk(16, 8, 4, 0, 0, 0, true);
    chunk.Fill(1);
    chunk.GenerateMesh(false);
    EXPECT_TRUE(chunk.GetMesh()->IsEmpty());
    EXPECT_EQ(CountErrors("Chunk mesh generator only meshes chunks of 32 x 32 x 32 blocks."), 1u);
}

}  // namespace
}  // namespace dravmoor::test
