#include <gtest/gtest.h>

#include <vector>

#include "core/Checkpoints.h"

namespace {

std::vector<uint16_t> Recorded() { return {Orv::checkpoints, Orv::checkpoints + Orv::checkpointCount}; }

class CheckpointTest : public testing::Test {
protected:
    void SetUp() override { Orv::ClearCheckpoints(); }
};

TEST_F(CheckpointTest, KeepsRecordingOrderUntilCleared) {
    for (uint16_t id : {1, 27, 9, 10}) Orv::PushCheckpoint(id);
    EXPECT_EQ(Recorded(), (std::vector<uint16_t>{1, 27, 9, 10}));

    Orv::ClearCheckpoints();
    Orv::PushCheckpoint(24);
    EXPECT_EQ(Recorded(), (std::vector<uint16_t>{24}));
}

TEST_F(CheckpointTest, FullStoreOverwritesLastSlot) {
    for (int i = 0; i < Orv::kMaxCheckpoints; ++i) Orv::PushCheckpoint(static_cast<uint16_t>(i % 28));
    Orv::PushCheckpoint(5);  // the 513th
    Orv::PushCheckpoint(6);  // the 514th
    EXPECT_EQ(Orv::checkpointCount, Orv::kMaxCheckpoints);
    EXPECT_EQ(Orv::checkpoints[Orv::kMaxCheckpoints - 1], 6);
    EXPECT_EQ(Orv::checkpoints[Orv::kMaxCheckpoints - 2], (Orv::kMaxCheckpoints - 2) % 28);
}

TEST(CheckpointNameTest, NamesFollowTheIdTable) {
    struct Case {
        uint16_t id;
        const char* name;
    };
    const Case cases[] = {
        {0, "FAILURE"},        {1, "engineStart"},         {4, "vkRenderPresent_Begin"},
        {9, "System_Init"},    {23, "cbBeforeFirstFrame"}, {24, "flBeginFrame"},
        {27, "Resources_Init"}, {28, "unknown"},           {65535, "unknown"},
    };
    for (const Case& c : cases) EXPECT_STREQ(orv::CheckpointName(c.id), c.name) << "id " << c.id;
}

}  // namespace
