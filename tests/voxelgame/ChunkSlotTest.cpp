// The render-slot grid without a device: its fill (border and inner slots, the chunks sent to
// generation), the slot index, and the hand-over of a chunk between slots.
#include <map>

#include "apps/voxelgame/ChunkSlot.h"
#include "core/Task.h"
#include "tests/voxelgame/VoxelTestSupport.h"

namespace dravmoor::test {
namespace {

// What each slot's renderer was last given: true for a chunk's mesh, false for an empty one.
std::map<const ChunkSlot*, const orv::Mesh*> shown;

class ChunkSlotTest : public VoxelTest {
protected:
    void SetUp() override {
        VoxelTest::SetUp();
        saved = ChunkSlot::renderCalls;
        ChunkSlot::renderCalls = {[](ChunkSlot&) {}, [](ChunkSlot& slot, const orv::sptr<orv::Mesh*>& mesh) {
                                      shown[&slot] = mesh.Get();
                                  }};
        shown.clear();
    }
    void TearDown() override {
        for (ChunkSlot& slot : chunkSlots) {
            slot.Reset();
            slot.flags = 0;
        }
        slotList.clear();
        ChunkSlot::renderCalls = saved;
        VoxelTest::TearDown();
        orv::Task::ResetForTests();  // the pool never ran: the generation tasks stay queued
    }
    ChunkSlot::RenderCalls saved{};
};

TEST_F(ChunkSlotTest, TheGridHasInnerSlotsGeneratedAndBorderSlotsLeftAir) {
    InitSlotGrid();
    ASSERT_EQ(slotList.size(), 3249u);
    size_t border = 0;
    for (const ChunkSlot* slot : slotList) {
        ASSERT_NE(slot->chunk, nullptr);
        EXPECT_EQ(slot->chunk->slot, slot);
        EXPECT_EQ(shown[slot], slot->chunk->GetMesh().Get());
        EXPECT_EQ(slot->chunk->needsGeneration, slot->IsBorder());
        border += slot->IsBorder();
    }
    EXPECT_EQ(border, 1226u);
    EXPECT_EQ(worldGenTasks.size(), 2023u);  // 17 x 7 x 17
    // Fill order: x outermost, z innermost.
    EXPECT_EQ(slotList.front(), SlotAt(-9, -4, -9));
    EXPECT_EQ(slotList[1], SlotAt(-9, -4, -8));
    EXPECT_EQ(slotList[19], SlotAt(-9, -3, -9));
    EXPECT_EQ(slotList.back(), SlotAt(9, 4, 9));
}

TEST_F(ChunkSlotTest, SlotAtIndexesTheGridXOutermost) {
    const struct {
        int x, y, z;
        size_t index;
    } cases[] = {{-9, -4, -9, 0}, {-9, -4, -8, 1}, {-9, -3, -9, 19}, {-8, -4, -9, 171}, {0, 0, 0, 1624}, {9, 4, 9, 3248}};
    for (const auto& c : cases)
        EXPECT_EQ(SlotAt(c.x, c.y, c.z), &chunkSlots[c.index]) << c.x << ", " << c.y << ", " << c.z;
}

TEST_F(ChunkSlotTest, AChunkMovesToTheSlotThatAttachesIt) {
    Chunk* a = GetChunk(0, 0, 0);
    Chunk* b = GetChunk(1, 0, 0);
    ChunkSlot& first = *SlotAt(0, 0, 0);
    ChunkSlot& second = *SlotAt(1, 0, 0);
    ChunkSlot& third = *SlotAt(2, 0, 0);
    first.AttachChunk(a);
    second.AttachChunk(a);  // a leaves the first slot, which then draws nothing
    EXPECT_EQ(first.chunk, nullptr);
    EXPECT_EQ(shown[&first], nullptr);
    EXPECT_EQ(second.chunk, a);
    EXPECT_EQ(a->slot, &second);
    EXPECT_EQ(shown[&second], a->GetMesh().Get());

    // b moves from the third slot to the second: the third slot is emptied, and the second
    // slot's old chunk a, which pointed back to it, is unlinked.
    third.AttachChunk(b);
    second.AttachChunk(b);
    EXPECT_EQ(a->slot, nullptr);
    EXPECT_EQ(third.chunk, nullptr);
    EXPECT_EQ(b->slot, &second);

    // A slot whose old chunk has moved elsewhere leaves that link alone.
    first.AttachChunk(a);
    third.chunk = a;  // stale: a is shown by the first slot
    third.AttachChunk(GetChunk(2, 0, 0));
    EXPECT_EQ(a->slot, &first);
    EXPECT_EQ(first.chunk, a);
}

}  // namespace
}  // namespace dravmoor::test
