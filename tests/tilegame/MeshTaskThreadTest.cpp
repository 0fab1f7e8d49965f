// Chunk meshing on the workers while the tiles change every frame: no race (under
// ThreadSanitizer), no stale result overwriting a newer one, dimensions destroyed with tasks in
// flight, and final meshes equal to the ones built on one thread.
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "core/System.h"
#include "core/Task.h"
#include "render/Mesh.h"
#include "tests/tilegame/TileTestSupport.h"

namespace tq::test {
namespace {

// The geometry a chunk's two meshes hold on the CPU.
Chunk::MeshLists ListsOf(const Chunk& chunk) {
    Chunk::MeshLists lists;
    const auto take = [](const orv::Mesh& mesh, std::vector<Chunk::Vertex>& vertices, std::vector<uint32_t>& indices) {
        if (mesh.vertexCount == 0) return;
        const auto* first = reinterpret_cast<const Chunk::Vertex*>(mesh.vertices.Get());
        vertices.assign(first, first + mesh.vertexCount);
        indices.assign(mesh.indices.Get(), mesh.indices.Get() + mesh.indexCount);
    };
    take(*chunk.mesh.Get(), lists.vertices, lists.indices);
    take(*chunk.transparentMesh.Get(), lists.transparentVertices, lists.transparentIndices);
    return lists;
}

class MeshTaskThreadTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        orv::System::Init();
        orv::Task::Init();
    }
    void TearDown() override {
        orv::Task::Shutdown();
        orv::Task::ResetForTests();
        orv::System::ResetForTests();
        TileTest::TearDown();
    }

    static std::unique_ptr<Dimension> MakeWorld(std::mt19937& random) {
        auto world = std::make_unique<Dimension>();
        for (int cx = -1; cx <= 1; ++cx)
            for (int cy = -1; cy <= 1; ++cy) {
                Chunk* chunk = world->CreateChunk(cx, cy);
                // Mostly void, so the lists stay small (large lists make the sanitizers slow)
                // while every kind and every border still meets the others.
                for (int i = 0; i < Chunk::kTiles; ++i)
                    chunk->tiles[i] = random() % 8 ? uint16_t(kVoid) : uint16_t(random() % 5);
            }
        return world;
    }

    // Random writes across the 3 x 3 block, edges included, then the rebuild.
    static void Scribble(Dimension& world, std::mt19937& random) {
        for (int k = 0; k < 6; ++k) {
            const int x = int(random() % 192) - 64, y = int(random() % 192) - 64;
            world.SetTile(x, y, uint16_t(random() % 5));
        }
        world.RebuildDirtyChunks();
    }

    static bool Settled(const Dimension& world) {
        for (const Chunk* chunk : world.chunks)
            if (chunk->meshDirty || chunk->meshTask >= 0) return false;
        return true;
    }
};

TEST_F(MeshTaskThreadTest, WorkersMatchOneThreadWhileTilesChange) {
    std::mt19937 random(11);
    for (int round = 0; round < 12; ++round) {  // rounds 4 and 9 destroy the world mid-flight
        SCOPED_TRACE(round);
        std::unique_ptr<Dimension> world = MakeWorld(random);
        for (int frame = 0; frame < 3; ++frame) {
            Scribble(*world, random);
            StartMeshTasks(world.get());
            CollectMeshTasks();
        }
        if (round % 5 == 4) {
            // Destroyed with tasks in flight: they are collected first, their results dropped.
            Scribble(*world, random);
            StartMeshTasks(world.get());
            world.reset();
            EXPECT_TRUE(meshTasks.empty());
            continue;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Settled(*world) && std::chrono::steady_clock::now() < deadline) {
            StartMeshTasks(world.get());
            CollectMeshTasks();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(Settled(*world));
        EXPECT_TRUE(meshTasks.empty());
        for (Chunk* chunk : world->chunks)
            EXPECT_TRUE(ListsOf(*chunk) == MeshNow(*chunk)) << chunk->position.x << ", " << chunk->position.y;
    }
}

TEST_F(MeshTaskThreadTest, ChangedChunkWaitsForItsPendingTask) {
    std::mt19937 random(5);
    std::unique_ptr<Dimension> world = MakeWorld(random);
    Chunk* chunk = world->chunks[0];
    StartMeshTasks(world.get());
    EXPECT_EQ(meshTasks.size(), 9u);
    chunk->OnTilesChanged();
    StartMeshTasks(world.get());
    EXPECT_EQ(meshTasks.size(), 9u);  // no second task for it
    EXPECT_EQ(chunk->meshDirty, 1);
    while (!meshTasks.empty()) CollectMeshTasks();
    StartMeshTasks(world.get());
    EXPECT_EQ(meshTasks.size(), 1u);
    EXPECT_EQ(chunk->meshDirty, 0);
}

}  // namespace
}  // namespace tq::test
