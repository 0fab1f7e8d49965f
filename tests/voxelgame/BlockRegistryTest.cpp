// The block registry: lookups in and past the table, gaps filled by the cube filler, and the
// first of two entries with one id winning.
#include "tests/voxelgame/VoxelTestSupport.h"

namespace dravmoor::test {
namespace {

// Logged for an id at or past the table's size; the lookup then returns the air entry instead of
// null.
constexpr const char* kOutOfRange = "Requested block out of range! returning air instead.";

using BlockRegistryTest = VoxelTest;

// The fixture's table holds two entries, air (id 0, model 0) and stone (id 1, model 1). Ids 2 and
// 65535 lie past it, so each gets the air entry and logs once.
TEST_F(BlockRegistryTest, RegisteredIdsResolveAndOthersLogAndGiveAir) {
    struct Case {
        uint16_t id;
        const char* name;
        uint8_t model;
        bool logged;
    };
    const Case cases[] = {{0, "air", 0, false}, {1, "stone", 1, false}, {2, "air", 0, true}, {65535, "air", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ClearErrors();
        const BlockInfo* info = GetBlockInfo(c.id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->model, c.model);
        EXPECT_EQ(CountErrors(kOutOfRange), c.logged ? 1u : 0u);
    }
    EXPECT_EQ(GetBlockTableSize(), 2u);
    EXPECT_TRUE(GetBlockInfo(1)->IsSolid());
    EXPECT_FALSE(GetBlockInfo(0)->IsSolid());
}

TEST_F(BlockRegistryTest, GapsHoldTheCubeFillerAndTheFirstOfTwoEntriesWins) {
    // The table is sized to the largest id plus one, so id 3 gives 4 entries. Unlisted ids 1 and 2
    // hold the filler, with model 1, id 0 and an empty name whose display name falls back to "(id:
    // 0)". The second id-3 entry is ignored. The mesh-class list reaches one index past the table,
    // and that index holds MeshClass_OutOfRange.
    BuildBlockTable({BlockInfo(0, 0, "air"), BlockInfo(3, 1, "ore"), BlockInfo(3, 0, "later ore")});
    ASSERT_EQ(GetBlockTableSize(), 4u);
    for (uint16_t gap : {1, 2}) {
        SCOPED_TRACE(gap);
        const BlockInfo* filler = GetBlockInfo(gap);
        EXPECT_EQ(filler->model, 1);
        EXPECT_EQ(filler->id, 0);
        EXPECT_EQ(filler->name, "");
        EXPECT_EQ(filler->GetDisplayName(), "(id: 0)");
    }
    EXPECT_EQ(GetBlockInfo(3)->name, "ore");
    EXPECT_EQ(GetBlockInfo(3)->GetDisplayName(), "ore");
    EXPECT_EQ(GetMeshClasses()[3], MeshClass_Cube);
    EXPECT_EQ(GetMeshClasses()[4], MeshClass_OutOfRange);
}

// The largest 16-bit id gives 65536 entries, one more than a uint16_t can count.
TEST_F(BlockRegistryTest, TheLargestIdStillFitsTheTable) {
    BuildBlockTable({BlockInfo(65535, 1, "last")});
    EXPECT_EQ(GetBlockTableSize(), 65536u);
    EXPECT_EQ(GetBlockInfo(65535)->name, "last");
}

}  // namespace
}  // namespace dravmoor::test
