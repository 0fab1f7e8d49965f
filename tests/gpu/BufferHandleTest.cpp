// Buffer handles without a device: sharing, and what the last release does before creation and
// after device teardown.
#include <gtest/gtest.h>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/memory/Buffer.h"

namespace {

class BufferHandle : public testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        Graphics::bufferCommands.clear();
    }
    void TearDown() override { orv::EngineStatus::SetTerminated(false); }
};

TEST_F(BufferHandle, CopiesShareAResourceAndNullAssignmentLeavesNone) {
    vk::Buffer first;
    EXPECT_TRUE(first.IsNull());
    EXPECT_TRUE(first == nullptr);
    vk::Buffer second = first;
    EXPECT_TRUE(second == first);
    EXPECT_EQ(first.Resource()->refCount, 2u);
    second = nullptr;
    EXPECT_EQ(second.Resource(), nullptr);
    EXPECT_TRUE(second.IsNull());
    EXPECT_EQ(first.Resource()->refCount, 1u);
}

TEST_F(BufferHandle, ANeverCreatedBufferGoesWithoutQueueingAnything) {
    { vk::Buffer unused; }
    EXPECT_TRUE(Graphics::bufferCommands.empty());
}

TEST_F(BufferHandle, ACreatedBufferReleasedAfterTeardownIsReported) {
    auto* buffer = new vk::Buffer();
    buffer->Resource()->flags &= static_cast<uint8_t>(~vk::BufferResource::kNull);  // as if created
    orv::EngineStatus::SetTerminated(true);
    delete buffer;
    EXPECT_TRUE(Graphics::bufferCommands.empty());
    auto history = orv::Debug::CopyErrorHistory();
    ASSERT_EQ(history.Count(), 1u);
    EXPECT_EQ(history.At(0), "vk::Buffer | You forgot to delete a buffer before application closed.");
}

TEST_F(BufferHandle, TheLastReleaseAfterTeardownWaitsForCommandsThatNameTheResource) {
    auto* buffer = new vk::Buffer();
    vk::BufferResource* resource = buffer->Resource();
    resource->flags &= static_cast<uint8_t>(~vk::BufferResource::kNull);  // as if created
    Graphics::FreeBuffer(buffer);  // queued, as a pool's Clear does before deleting its entries
    orv::EngineStatus::SetTerminated(true);
    delete buffer;
    ASSERT_EQ(Graphics::bufferCommands.size(), 2u);
    EXPECT_EQ(Graphics::bufferCommands[0].operation, Graphics::BufferCommand::Free);
    EXPECT_EQ(Graphics::bufferCommands[1].operation, Graphics::BufferCommand::Delete);
    EXPECT_EQ(Graphics::bufferCommands[1].resource, resource);
    Graphics::ProcessBufferCommands();  // runs the free on the live record, then deletes it
    EXPECT_TRUE(Graphics::bufferCommands.empty());
}

}  // namespace
