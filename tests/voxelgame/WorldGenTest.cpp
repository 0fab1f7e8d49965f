// World generation and mesh scheduling on the real worker pool, with the upload step recording
// instead of touching a device: the stone pattern, priorities and their order, the per-frame
// budget, and generation tasks collected as they finish.
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/System.h"
#include "core/Task.h"
#include "tests/voxelgame/VoxelTestSupport.h"

namespace dravmoor::test {
namespace {

std::vector<Chunk*> uploaded;
void RecordUpload(Chunk& chunk) { uploaded.push_back(&chunk); }

class WorldGenTest : public VoxelTest {
protected:
    void SetUp() override {
        VoxelTest::SetUp();
        orv::System::Init();
        InitMeshTaskBudget();
        orv::Task::Init();
        uploaded.clear();
        uploadChunkMesh = &RecordUpload;
    }
    void TearDown() override {
        orv::Task::Shutdown();
        orv::Task::ResetForTests();
        orv::System::ResetForTests();
        VoxelTest::TearDown();
    }

    /// ScheduleMeshing once; the number of chunks it uploaded.
    static size_t Frame() {
        uploaded.clear();
        ScheduleMeshing();
        return uploaded.size();
    }
    /// Waits (bounded) until the task is done.
    static bool WaitDone(int64_t id) {
        for (int i = 0; i < 5000 && !orv::Task::IsDone(id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return orv::Task::IsDone(id);
    }
};

size_t CountStones(const Chunk& chunk) { return size_t(std::count(chunk.blocks, chunk.blocks + chunk.blockCount, 1)); }

TEST_F(WorldGenTest, TheBudgetIsOneWorkerShortOfTheProcessorCount) { EXPECT_EQ(meshTaskBudget, 11); }

TEST_F(WorldGenTest, GenerationLaysOneLayerOfStonesOnTheOddColumnsOfWorldY1) {
    struct Case {
        orv::Vector3Int coords;
        size_t stones;
    };
    const Case cases[] = {{{0, 0, 0}, 256}, {{-1, 0, 0}, 256}, {{0, 1, 0}, 0}, {{0, -1, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coords.x << "," << c.coords.y << "," << c.coords.z);
        Chunk* chunk = GetChunk(c.coords.x, c.coords.y, c.coords.z);
        chunk->Fill(1);  // generation replaces what was there
        WorldGen::GenerateChunk({chunk});
        EXPECT_EQ(CountStones(*chunk), c.stones);
        for (uint32_t x = 0; x < 32; ++x)
            for (uint32_t z = 0; z < 32; ++z) {
                const bool stone = c.coords.y == 0 && ((c.coords.x * 32 + int(x)) & 1) && (int(z) & 1);
                ASSERT_EQ(chunk->GetBlock(x, 1, z), stone ? 1 : 0) << x << "," << z;
            }
    }
    EXPECT_EQ(GetChunk(-1, 0, 0)->GetBlock(31, 1, 31), 1);  // world x -1 is odd
}

TEST_F(WorldGenTest, OtherSizesAreLeftAsTheyWereWithAnError) {
    Chunk chunk(16, 8, 4, 0, 0, 0, false);
    chunk.Fill(3);
    WorldGen::GenerateChunk({&chunk});
    EXPECT_EQ(std::count(chunk.blocks, chunk.blocks + chunk.blockCount, 3), 512);
    EXPECT_EQ(CountErrors("Tried to generate a chunk that does not conform to default chunk dimensions"), 1u);
}

TEST_F(WorldGenTest, NearChunksAreMeshedFirstWithHeightCountingAFifth) {
    meshTaskBudget = 1;
    Chunk* far = GetChunk(3, -2, 1);
    Chunk* side = GetChunk(1, 0, 0);
    Chunk* above = GetChunk(0, 4, 0);
    meshQueue = {far, side, above};
    EXPECT_EQ(Frame(), 1u);
    EXPECT_FLOAT_EQ(far->priority, 4.4f);
    EXPECT_FLOAT_EQ(side->priority, 1.0f);
    EXPECT_FLOAT_EQ(above->priority, 0.8f);
    EXPECT_EQ(uploaded, std::vector<Chunk*>{above});
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(uploaded, std::vector<Chunk*>{side});
    EXPECT_EQ(meshQueue, std::vector<Chunk*>{far});
}

TEST_F(WorldGenTest, TheBudgetSpreadsTheQueueOverFrames) {
    struct Case {
        int32_t budget;
        std::vector<size_t> frames;
    };
    const Case cases[] = {{11, {11, 11, 8}}, {0, {30}}, {-3, {30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        meshTaskBudget = c.budget;
        meshQueue.clear();
        for (int i = 0; i < 30; ++i) meshQueue.push_back(GetChunk(i % 8, 0, i / 8));
        std::vector<size_t> frames;
        while (!meshQueue.empty()) frames.push_back(Frame());
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(WorldGenTest, AGenerationFinishingFirstIsCollectedFirst) {
    Chunk* slow = GetChunk(0, 0, 0);
    Chunk* fast = GetChunk(1, 0, 0);
    slow->dataMutex.lock();  // holds the first task inside GenerateChunk
    StartWorldGen(slow);
    StartWorldGen(fast);
    ASSERT_TRUE(WaitDone(worldGenTasks[1].id));
    CollectWorldGen();
    EXPECT_EQ(meshQueue, std::vector<Chunk*>{fast});
    ASSERT_EQ(worldGenTasks.size(), 1u);
    EXPECT_EQ(worldGenTasks[0].chunk, slow);

    slow->dataMutex.unlock();
    ASSERT_TRUE(WaitDone(worldGenTasks[0].id));
    CollectWorldGen();
    EXPECT_EQ(meshQueue, (std::vector<Chunk*>{fast, slow}));
    EXPECT_TRUE(worldGenTasks.empty());
    EXPECT_EQ(CountStones(*slow), 256u);
}

TEST_F(WorldGenTest, AScheduledChunkIsMeshedWithItsNeighbours) {
    Chunk* chunk = GetChunk(0, 0, 0);
    WorldGen::GenerateChunk({chunk});
    meshQueue = {chunk};
    uploadChunkMesh = &ApplyChunkMesh;  // the fake buffers stand in for the device
    ScheduleMeshing();
    EXPECT_EQ(chunk->GetMesh()->uploadedVertexCount, 256u * 24);
    EXPECT_EQ(chunk->GetMesh()->uploadedIndexCount, 256u * 36);
    EXPECT_FALSE(chunk->GetMesh()->IsEmpty());
    EXPECT_FALSE(chunk->GetMesh()->vertices);  // the CPU copy is dropped once uploaded
}

// Most of the world is air: its chunks are uploaded empty, quietly (no bounds error per chunk),
// beside a chunk with stones whose bounds are computed.
TEST_F(WorldGenTest, AnEmptyChunkIsUploadedWithoutAnError) {
    Chunk* air = GetChunk(0, 1, 0);
    Chunk* ground = GetChunk(0, 0, 0);
    air->GetMesh();  // made, as a slot showing the chunk makes it
    WorldGen::GenerateChunk({air});
    WorldGen::GenerateChunk({ground});
    meshQueue = {air, ground};
    uploadChunkMesh = &ApplyChunkMesh;
    ScheduleMeshing();
    EXPECT_TRUE(air->GetMesh()->IsEmpty());
    EXPECT_EQ(air->GetMesh()->uploadedVertexCount, 0u);
    EXPECT_FALSE(ground->GetMesh()->IsEmpty());
    EXPECT_GT(ground->GetMesh()->GetBounds().size.x, 30.0f);  // stones on odd x from 1 to 31
    EXPECT_EQ(orv::Debug::CopyErrorHistory().Count(), 0u);
}

}  // namespace
}  // namespace dravmoor::test
