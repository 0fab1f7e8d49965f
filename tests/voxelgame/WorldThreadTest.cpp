// Generation and meshing of a block of chunks on the workers, chunks generated while their
// neighbours are meshed: no race (under ThreadSanitizer), no deadlock, and every mesh equal to
// the one built on one thread.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "core/System.h"
#include "core/Task.h"
#include "tests/voxelgame/VoxelTestSupport.h"

namespace dravmoor::test {
namespace {

using Coords = std::tuple<int, int, int>;

std::map<Coords, MeshData> meshed;
int uploads = 0;
void RecordUpload(Chunk& chunk) {
    meshed[{chunk.coords.x, chunk.coords.y, chunk.coords.z}] = MeshDataOf(chunk);
    ++uploads;
}

// 7 x 3 x 7 chunks: the inner 5 x 1 x 5 are generated and meshed, the border stays air.
constexpr int kHalfX = 3, kHalfY = 1, kHalfZ = 3;

void MakeBlock() {
    for (int x = -kHalfX; x <= kHalfX; ++x)
        for (int y = -kHalfY; y <= kHalfY; ++y)
            for (int z = -kHalfZ; z <= kHalfZ; ++z) GetChunk(x, y, z);
}

std::vector<Chunk*> InnerChunks() {
    std::vector<Chunk*> inner;
    for (int x = 1 - kHalfX; x < kHalfX; ++x)
        for (int y = 1 - kHalfY; y < kHalfY; ++y)
            for (int z = 1 - kHalfZ; z < kHalfZ; ++z) inner.push_back(GetChunk(x, y, z));
    return inner;
}

class WorldThreadTest : public VoxelTest {
protected:
    void SetUp() override {
        VoxelTest::SetUp();
        orv::System::Init();
        orv::Task::Init();
        uploadChunkMesh = &RecordUpload;
    }
    void TearDown() override {
        orv::Task::Shutdown();
        orv::Task::ResetForTests();
        orv::System::ResetForTests();
        VoxelTest::TearDown();
    }
};

TEST_F(WorldThreadTest, WorkersBuildTheSameMeshesAsOneThread) {
    MakeBlock();
    std::map<Coords, MeshData> expected;
    for (Chunk* chunk : InnerChunks()) WorldGen::GenerateChunk({chunk});
    for (Chunk* chunk : InnerChunks()) {
        chunk->GenerateMesh(true);
        expected[{chunk->coords.x, chunk->coords.y, chunk->coords.z}] = MeshDataOf(*chunk);
    }

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        FreeRegions();
        meshed.clear();
        uploads = 0;
        MakeBlock();
        meshTaskBudget = round % 2 ? 0 : 11;
        // Two generations start each frame, from the far corner down, so a chunk is generated
        // while the neighbours above it in x and z, which copy its layers at x and z = 31 (where
        // the stones reach the edge), are meshed.
        std::vector<Chunk*> pending = InnerChunks();
        std::reverse(pending.begin(), pending.end());
        size_t next = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (uploads < int(pending.size()) && std::chrono::steady_clock::now() < deadline) {
            for (int i = 0; i < 2 && next < pending.size(); ++i) StartWorldGen(pending[next++]);
            CollectWorldGen();
            if (meshQueue.empty()) std::this_thread::sleep_for(std::chrono::microseconds(100));
            ScheduleMeshing();
        }
        EXPECT_EQ(uploads, int(pending.size()));
        EXPECT_TRUE(worldGenTasks.empty());
        EXPECT_TRUE(meshQueue.empty());
        ASSERT_EQ(meshed.size(), expected.size());
        for (const auto& [coords, mesh] : expected) EXPECT_TRUE(meshed[coords] == mesh);
    }
}

// The chunk lock under contention: increments of a plain counter are neither lost nor racy, and
// try_lock fails while another thread holds the lock.
TEST(ChunkLockTest, ExcludesOtherThreads) {
    ChunkLock lock;
    int counter = 0;
    constexpr int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<ChunkLock> hold(lock);
                ++counter;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, kThreads * kRounds);

    lock.lock();
    bool taken = true;
    std::thread([&] { taken = lock.try_lock(); }).join();
    EXPECT_FALSE(taken);
    lock.unlock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

}  // namespace
}  // namespace dravmoor::test
