// GPU buffers on lavapipe: queued writes reach the GPU at the frame begin, frees and releases
// run in call order, argument errors are fatal, and no validation error occurs.
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "gpu/memory/Buffer.h"
#include "gpu/memory/BufferPool.h"
#include "gpu/memory/EngineBufferPools.h"
#include "gpu/memory/GpuMemory.h"
#include "gpu/memory/UniformBuffer.h"
#include "tests/support/GpuTestContext.h"

namespace {

using GpuMemoryTest = orv::test::GpuWindowContext;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
}

/// The newest logged error, empty when none was logged.
std::string LastError() {
    const auto history = orv::Debug::CopyErrorHistory();
    return history.Count() ? history.At(history.Count() - 1) : std::string();
}

/// The text of the fatal error `call` raises, empty when it raises none.
template <class Call>
std::string FatalText(Call call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

using BufferTypes = GpuMemoryTest;

TEST_F(BufferTypes, WritesOfEveryReadableTypeArriveInCallOrder) {
    // Types with transfer-source usage can be read back: device-local storage, host uniform and
    // device uniform copy sources.
    for (uint8_t type : {Graphics::BufferType_StorageCopySource, Graphics::BufferType_UniformHostCopySource,
                         Graphics::BufferType_UniformDeviceCopySource}) {
        SCOPED_TRACE(int(type));
        vk::Buffer buffer;
        Graphics::CreateBuffer(1000, &buffer, type);
        std::vector<uint8_t> first = Pattern(1000, type);
        Graphics::BufferData(&buffer, 0, 1000, first.data());
        std::vector<uint8_t> second = Pattern(100, 99);
        Graphics::BufferData(&buffer, 450, 100, second.data());  // overlaps the first write
        std::fill(first.begin(), first.end(), 0);                // the caller's memory is free again
        RunFrame();

        std::vector<uint8_t> expected = Pattern(1000, type);
        std::copy(second.begin(), second.end(), expected.begin() + 450);
        EXPECT_EQ(ReadBack(buffer.Handle(), 0, 1000), expected);
        Graphics::FreeBuffer(&buffer);
    }
    RunFrame();
}

TEST_F(GpuMemoryTest, WritesLargerThanTheStagingBufferAreSplit) {
    const uint32_t size = vk::GetStagingSize() + vk::GetStagingSize() / 2 + 12;
    vk::Buffer buffer;
    Graphics::CreateBuffer(size, &buffer, Graphics::BufferType_StorageCopySource);
    const std::vector<uint8_t> bytes = Pattern(size, 3);
    Graphics::BufferData(&buffer, 0, size, bytes.data());
    RunFrame();
    EXPECT_EQ(ReadBack(buffer.Handle(), 0, size), bytes);
    Graphics::FreeBuffer(&buffer);
    RunFrame();
}

TEST_F(GpuMemoryTest, CreateWriteAndFreeInOneFrameLeavesNoBlocksInUse) {
    RunFrame();
    const uint64_t inUse = vk::GetVramInUse();
    vk::Buffer buffer;
    Graphics::CreateBuffer(4096, &buffer, Graphics::BufferType_Vertex);
    EXPECT_NE(buffer.Handle(), VK_NULL_HANDLE);  // created at once
    EXPECT_GT(vk::GetVramInUse(), inUse);
    const std::vector<uint8_t> bytes = Pattern(4096, 1);
    Graphics::BufferData(&buffer, 0, 4096, bytes.data());
    Graphics::FreeBuffer(&buffer);
    EXPECT_TRUE(buffer.IsNull());
    EXPECT_NE(buffer.Handle(), VK_NULL_HANDLE);  // until the frame begin
    RunFrame();
    EXPECT_EQ(buffer.Handle(), VK_NULL_HANDLE);
    EXPECT_EQ(vk::GetVramInUse(), inUse);
}

TEST_F(GpuMemoryTest, FreeThenCreateInOneFrameQueuesTheCreation) {
    vk::Buffer buffer;
    Graphics::CreateBuffer(256, &buffer, Graphics::BufferType_UniformDeviceCopySource);
    RunFrame();
    const VkBuffer old = buffer.Handle();
    Graphics::FreeBuffer(&buffer);
    Graphics::CreateBuffer(512, &buffer, Graphics::BufferType_UniformDeviceCopySource);
    EXPECT_FALSE(buffer.IsNull());
    EXPECT_EQ(buffer.Handle(), old);  // the creation waits behind the release
    const std::vector<uint8_t> bytes = Pattern(512, 5);
    Graphics::BufferData(&buffer, 0, 512, bytes.data());
    RunFrame();
    EXPECT_EQ(ReadBack(buffer.Handle(), 0, 512), bytes);
    Graphics::FreeBuffer(&buffer);
    RunFrame();
}

TEST_F(GpuMemoryTest, HandlesShareOneResourceAndTheLastReleaseFreesTheBlocks) {
    RunFrame();
    const uint64_t inUse = vk::GetVramInUse();
    {
        vk::Buffer first;
        Graphics::CreateBuffer(2048, &first, Graphics::BufferType_Index);
        vk::Buffer second = first;
        EXPECT_TRUE(second == first);
        {
            vk::Buffer third;
            third = second;
            EXPECT_EQ(first.Resource()->refCount, 3u);
        }
        Graphics::FreeBuffer(&second);
        EXPECT_TRUE(first.IsNull());
        Graphics::CreateBuffer(2048, &first, Graphics::BufferType_Index);
    }  // the last handle of a created buffer goes without a free: a Delete is queued
    ASSERT_FALSE(Graphics::bufferCommands.empty());
    EXPECT_EQ(Graphics::bufferCommands.back().operation, Graphics::BufferCommand::Delete);
    RunFrame();
    EXPECT_EQ(vk::GetVramInUse(), inUse);
}

TEST_F(GpuMemoryTest, ArgumentErrorsAreFatal) {
    vk::Buffer buffer;
    EXPECT_EQ(FatalText([&] { Graphics::BufferData(&buffer, 0, 4, "abc"); }),
              "Attempted to write to buffer that was never created!");
    EXPECT_EQ(FatalText([&] { Graphics::CreateBuffer(16, nullptr, 0); }), "Buffer cannot be nullptr!");
    EXPECT_EQ(FatalText([&] { Graphics::CreateBuffer(0, &buffer, 0); }), "Cannot create a buffer with size 0!");
    EXPECT_EQ(FatalText([&] { Graphics::FreeBuffer(&buffer); }), "Tried to delete a buffer that is already null!");

    Graphics::CreateBuffer(16, &buffer, Graphics::BufferType_UniformHost);
    const uint8_t bytes[16]{};
    EXPECT_EQ(FatalText([&] { Graphics::BufferData(&buffer, 10, 6, bytes); }), "");
    EXPECT_EQ(FatalText([&] { Graphics::BufferData(&buffer, 10, 7, bytes); }),
              "Attempted to write too much data to buffer!\nOffset=10  size=7  Buffer size=16");
    // offset + size past 2^32 must not wrap round into range.
    EXPECT_EQ(FatalText([&] { Graphics::BufferData(&buffer, 0xFFFFFFF8u, 16, bytes); }),
              "Attempted to write too much data to buffer!\nOffset=4294967288  size=16  Buffer size=16");
    EXPECT_EQ(FatalText([&] { Graphics::BufferData(&buffer, 0, 0, bytes); }),
              "Attempted to buffer data with a size of 0");
    EXPECT_EQ(FatalText([&] { Graphics::CreateBuffer(16, &buffer, 2); }),
              "Cannot create a buffer that has already been created!");
    Graphics::FreeBuffer(&buffer);
    RunFrame();
}

TEST_F(GpuMemoryTest, ABufferWithoutMemoryIsRefusedAndItsWritesSkipped) {
    vk::Buffer buffer;
    Graphics::CreateBuffer(0x80000001u, &buffer, Graphics::BufferType_Vertex);  // past the 2 GiB limit
    EXPECT_EQ(LastError(), "No GPU memory for a buffer of 2147483649 bytes.");
    EXPECT_EQ(buffer.Handle(), VK_NULL_HANDLE);
    EXPECT_FALSE(buffer.IsNull());  // it still counts as created: writes are accepted and dropped
    const uint8_t bytes[16]{};
    Graphics::BufferData(&buffer, 0, 16, bytes);
    RunFrame();
    Graphics::FreeBuffer(&buffer);
    RunFrame();
    EXPECT_TRUE(buffer.IsNull());
}

TEST_F(GpuMemoryTest, UniformBlocksBuiltBeforeTheDeviceAreCreatedLaterWithTheirValueThen) {
    struct Block {
        float values[4];
    };
    orv::EngineStatus::SetGraphicsReady(false);
    auto early = std::make_unique<orv::UniformBuffer<Block>>();
    auto dropped = std::make_unique<orv::UniformBuffer<Block>>();
    EXPECT_TRUE(early->GetBuffer()->IsNull());
    early->data = {{1, 2, 3, 4}};
    dropped.reset();  // its pending creation goes with it

    Graphics::ConstructPendingUniformBuffers();
    orv::EngineStatus::SetGraphicsReady(true);
    ASSERT_FALSE(early->GetBuffer()->IsNull());
    EXPECT_EQ(early->GetBuffer()->Size(), sizeof(Block));

    // A freed block is created again by its next upload.
    Graphics::FreeBuffer(early->GetBuffer());
    early->Upload();
    EXPECT_FALSE(early->GetBuffer()->IsNull());
    early.reset();
    RunFrame();
}

TEST_F(GpuMemoryTest, SlotPoolsGrowByWholeWords) {
    EXPECT_EQ(Graphics::transformPool.SlotCount(), 512u);
    EXPECT_EQ(Graphics::transformPool.WordCount(), 32u);
    EXPECT_EQ(Graphics::spareMatrixPool.SlotCount(), 16u);
    EXPECT_EQ(Graphics::spareMatrixPool.WordCount(), 1u);

    orv::BufferPool<Graphics::MatrixSlot> pool{Graphics::MatrixSlot::Identity()};
    pool.Init(500, 0);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(pool.Allocate(), i);
    EXPECT_EQ(pool.Allocate(), 512);
    EXPECT_EQ(pool.SlotCount(), 528u);
    EXPECT_EQ(pool.GetEntry(512)->data->values[15], 1.0f);

    pool.Free(17);
    EXPECT_FALSE(pool.IsTaken(17));
    EXPECT_EQ(pool.Allocate(), 17);
    pool.Free(9999);
    EXPECT_EQ(LastError(), "BufferPool::Free(): slot 9999 is outside the pool of 528 slots.");
    pool.Clear();
    RunFrame();
}

TEST_F(GpuMemoryTest, ASecondDeviceInOneProcessClearsItsPoolsCleanly) {
    ResetEngineState();  // the first device goes: releases from here find no device
    ASSERT_TRUE(orv::EngineStatus::IsTerminated());
    GpuWindowContext::SetUp();  // the next test of the same process brings a device up again
    EXPECT_FALSE(orv::EngineStatus::IsTerminated());
    const auto errors = orv::Debug::CopyErrorHistory().Count();
    // Shutdown's order: the pools free their slots' buffers and drop the handles, then the
    // queue runs.
    Graphics::ClearBufferPools();
    RunFrame();
    EXPECT_EQ(orv::Debug::CopyErrorHistory().Count(), errors);
}

}  // namespace
